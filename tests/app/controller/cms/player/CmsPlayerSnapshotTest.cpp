// Pictures of the study screens on the phone and the tablet, for a person to look at
// (MARLUNE_SNAPSHOT_DIR), checked by sampled pixels: the video player with its bars, the lecture
// player, the download manager's three views and edit mode, and the course download tab.

#include <gtest/gtest.h>

#include "app/controller/cms/detail/CmsDetailViewClasses.h"
#include "app/controller/cms/player/CmsDownloadCourseViewController.h"
#include "app/controller/cms/player/CmsDownloadDeleteBar.h"
#include "app/controller/cms/player/CmsDownloadSwitchBar.h"
#include "app/controller/cms/player/CmsDownloadViewCotnroller.h"
#include "app/controller/cms/player/CmsMediaPlayerVolumeView.h"
#include "app/model/cms/DownloadInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/controllers/TabBarController.h"
#include "tests/app/controller/cms/player/CmsPlayerJourneyTest.h"
#include "tests/app/support/DownloadManagerTabs.h"
#include "tools/devserver/Answers.h"

namespace app {

namespace cms_player_snapshot_test {

class CmsPlayerSnapshotTest : public CmsPlayerJourneyTest, public testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  CmsPlayerSnapshotTest() : CmsPlayerJourneyTest(GetParam()) {}
  void SetUp() override {
    CmsPlayerJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    registerCmsDetailViewClasses();
    registerCmsPlayerViewClasses();
  }
  std::string suffix() const { return GetParam() == pf::Screen::Profile::Phone ? "_phone.png" : "_tablet.png"; }
  static pf::Rect inWindow(const std::shared_ptr<pf::View>& view) {
    return view->convertRectToView(view->bounds(), nullptr);
  }
  static bool dark(const pf::Pixel& pixel) { return pixel.red < 80 && pixel.green < 80 && pixel.blue < 80; }
};

// Faults caught: an overlay interface file that does not load on a profile, bars not turned into
// landscape, a lecture page not drawn, a manager list or delete bar missing.
TEST_P(CmsPlayerSnapshotTest, TheStudyScreensShowTheirContent) {
  pf::HeadlessHost host(window);
  auto course = courseNamed("CRS-001");
  auto unit = unitOf(*course, "SCO-001-03");
  auto video = videoOf(*openUnit(course, unit, 0));
  ASSERT_TRUE(video);
  runFor(5);
  video->hiddenToolBar(false);
  host.render();
  writeSnapshot(host, "cms_player" + suffix());
  const pf::Rect bottom = inWindow(video->bottomView);
  const pf::Rect header = inWindow(video->headerView);
  EXPECT_LT(bottom.width(), bottom.height()) << "the bottom bar is not turned into landscape";
  EXPECT_GT(header.minX(), pf::Screen::mainScreen().bounds().width() / 2) << "the header is not on the landscape top";
  EXPECT_TRUE(dark(host.pixelAt({bottom.midX(), bottom.maxY() - 3}))) << "the bottom bar's backdrop";
  video->lectureButtonPressedWithLectureButtonState(LectureButtonState::LectureHidden);
  runFor(0.5);
  host.render();
  writeSnapshot(host, "cms_player_lecture" + suffix());
  // Most of a drawn page is its near-white background (the video has none); any one point may fall on
  // a glyph.
  const pf::Rect page = inWindow(video->webView);
  int light = 0;
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 5; ++j) {
      const pf::Pixel pixel =
          host.pixelAt({page.minX() + page.width() * i / 6, page.minY() + page.height() * j / 6});
      if (pixel.red > 200 && pixel.green > 200 && pixel.blue > 200) ++light;
    }
  }
  EXPECT_GT(light, 12) << "the lecture page shows over the video";
  tapBack(*video);
  runFor(1);

  auto documents = courseNamed("CRS-006");
  ASSERT_FALSE(documents->scoInfoList.empty());
  auto lecture = lectureOf(*openUnit(documents, documents->scoInfoList.front(), 0));
  ASSERT_TRUE(lecture);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !lecture->webView->isLoading(); }, 120));
  runFor(0.5);
  host.render();
  writeSnapshot(host, "cms_lecture" + suffix());
  EXPECT_FALSE(lecture->webView->pageText().empty());
  tapBack(lecture->headerView);
  runFor(1);

  auto manager = DownloadManagerTabs::show(*window).manager;
  runFor(0.5);
  auto service = DownloadService::instance();
  for (const char* id : {"SCO-001-02", "SCO-001-03"}) service->startDownloadingSco(unitOf(*course, id));
  ASSERT_TRUE(loop->runUntilTrue([&] { return service->downloadingScos().empty(); }, 120));
  auto held = unitOf(*course, "SCO-001-05");
  server->route("/held/snapshot.mp4", devserver::answers::stall(600));  // until the stand-in stops
  held->videoUrl = server->url("/held/snapshot.mp4");
  service->startDownloadingSco(held);
  auto missing = unitOf(*courseNamed("CRS-004"), "SCO-004-01");
  missing->videoUrl = server->url("/media/cms/video/SCO-GONE.mp4");
  service->startDownloadingSco(missing);
  // The held transfer keeps the virtual clock still while it runs, so this waits for the missing unit's
  // answer rather than for time.
  ASSERT_TRUE(loop->runUntilTrue([&] {
    const auto record = service->sdiWithScoId("SCO-004-01");
    return record && (record->downloadState == DownloadInfo::kFailed || record->downloadState == DownloadInfo::kNotFound);
  }, 120));
  manager->setDownType(CmsDownloadCourseViewController::kDownloading);
  manager->refreshCounts();
  host.render();
  writeSnapshot(host, "cms_downloads_0" + suffix());
  ASSERT_EQ(manager->editableItems->size(), 2u);
  EXPECT_TRUE(manager->noDownloadInfoPromptView.lock()->isHidden());
  service->pauseDownloadingSco(std::string("SCO-001-05"));  // lets the clock move for the screens after

  manager->downloadSwitchBar->downloadedBtnClick();
  runFor(0.5);
  host.render();
  writeSnapshot(host, "cms_downloads_2" + suffix());
  ASSERT_EQ(manager->editableItems->size(), 1u);
  manager->didSelectRowAtIndexPath(*manager->downloadContentView.lock(), pf::IndexPath::forRow(0, 0));
  runFor(0.5);
  host.render();
  writeSnapshot(host, "cms_downloads_4" + suffix());
  EXPECT_EQ(manager->downType(), CmsDownloadCourseViewController::kDownloadedUnits);
  manager->edit();
  manager->deleteBar->selectAllBtnClick();
  runFor(1);
  host.render();
  writeSnapshot(host, "cms_downloads_edit" + suffix());
  const pf::Rect bar = inWindow(manager->deleteBar);
  EXPECT_NEAR(bar.maxY(), pf::Screen::mainScreen().bounds().height(), 1) << "the delete bar lies over the tab bar";
  EXPECT_TRUE(dark(host.pixelAt({bar.minX() + 4, bar.midY()}))) << "the delete bar is drawn";
  manager->edit();

  auto tab = std::make_shared<CmsDownloadViewCotnroller>();
  tab->fromViewType = CmsDownloadViewCotnroller::kFromManager;
  tab->setCourseViewInfo(course);
  manager->navigationController()->pushViewController(tab, false);
  runFor(0.8);
  host.render();
  writeSnapshot(host, "cms_download_tab" + suffix());
  EXPECT_EQ(tab->tableView()->numberOfRowsInSection(0), static_cast<long>(course->scoInfoList.size()) + 1);
}

// Fault caught: a talk of sound alone left the player black, its bars gone after three seconds and
// nothing saying what plays. Its name shows in the middle of the player, in light letters.
TEST_P(CmsPlayerSnapshotTest, ATalkWithoutPicturesShowsItsName) {
  pf::HeadlessHost host(window);
  auto course = courseNamed("CRS-022");
  auto video = videoOf(*openUnit(course, unitOf(*course, "SCO-022-03"), 0));
  ASSERT_TRUE(video && video->moviePlayerController);
  runFor(5);
  host.render();
  writeSnapshot(host, "cms_player_talk" + suffix());
  const pf::Rect player = inWindow(video->moviePlayerController->view());
  int light = 0;
  for (double x = player.minX() + player.width() * 0.3; x < player.maxX() - player.width() * 0.3; x += 2)
    for (double y = player.minY() + player.height() * 0.3; y < player.maxY() - player.height() * 0.3; y += 2) {
      const pf::Pixel p = host.pixelAt({x, y});
      light += p.red > 180 && p.green > 180 && p.blue > 180;
    }
  EXPECT_GT(light, 20) << "no name drawn in the middle of the player";
}

INSTANTIATE_TEST_SUITE_P(Profiles, CmsPlayerSnapshotTest,
                         testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet),
                         [](const testing::TestParamInfo<pf::Screen::Profile>& info) {
                           return info.param == pf::Screen::Profile::Phone ? "Phone" : "Tablet";
                         });

}  // namespace cms_player_snapshot_test

}  // namespace app
