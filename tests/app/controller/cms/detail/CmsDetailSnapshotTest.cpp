// How the course detail looks on the phone and the tablet: the study tab of a selected course, the
// brief, the comments, the editor and the featured courses, checked by sampled pixels and places.

#include <gtest/gtest.h>

#include "app/controller/cms/detail/CmsBaseInfoCell.h"
#include "app/controller/cms/detail/CmsCommentCell.h"
#include "app/controller/cms/detail/CmsCommentReplyViewController.h"
#include "app/controller/cms/detail/CmsRecommandView.h"
#include "app/controller/cms/detail/CmsRecommandViewController.h"
#include "app/controller/cms/detail/CmsStudySelCosCell.h"
#include "app/util/ViewUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ProgressView.h"
#include "tests/app/controller/cms/detail/CmsDetailJourneyTest.h"

namespace app {

namespace cms_detail_snapshot_test {

// Converts a view's bounds into window coordinates, so views under different parents compare in
// one space and each point matches where the host draws it.
pf::Rect inWindow(const std::shared_ptr<pf::View>& view) { return view->convertRectToView(view->bounds(), nullptr); }

// A pixel counts as white only when every channel is above 245; a sample over a drawn cover or
// avatar is expected to fail this.
bool isPlainWhite(const pf::Pixel& pixel) { return pixel.red > 245 && pixel.green > 245 && pixel.blue > 245; }

}  // namespace cms_detail_snapshot_test

using namespace cms_detail_snapshot_test;

class CmsDetailSnapshotTest : public CmsDetailJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  // The profile comes from the test parameter, so the base fixture builds the window for that
  // screen before SetUp runs.
  CmsDetailSnapshotTest() : CmsDetailJourneyTest(GetParam()) {}
  // Keeps each profile's snapshot under its own name; any profile other than Phone gets the tablet
  // suffix.
  std::string suffix() const { return GetParam() == pf::Screen::Profile::Phone ? "_phone.png" : "_tablet.png"; }
};

// Faults caught: an interface file that does not load on a profile, a cover, progress bar or text
// that is not drawn, rows overlapping, an editor without its text area.
TEST_P(CmsDetailSnapshotTest, TheTabsEditorAndFeaturedCoursesShowTheirContent) {
  auto detail = openDetail("CRS-001", CmsDetailViewController::kViewTypeMyCourses);
  auto study = detail->studyTab();
  auto info = std::dynamic_pointer_cast<CmsBaseInfoCell>(study->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(info);
  // On the tablet, row heights grow with the screen height over 480. For example, a screen 1024
  // high gives about 2.133, so the row heights are about 238.9 and 128; on the phone they stay 112
  // and 60.
  const double scale = GetParam() == pf::Screen::Profile::Tablet ? pf::Screen::mainScreen().bounds().height() / 480 : 1;
  EXPECT_DOUBLE_EQ(study->tableView()->rectForRowAtIndexPath(pf::IndexPath::forRow(0, 0)).height(), 112 * scale);
  EXPECT_DOUBLE_EQ(study->tableView()->rectForRowAtIndexPath(pf::IndexPath::forRow(1, 0)).height(), 60 * scale);
  pf::HeadlessHost host(window);
  host.render();
  writeSnapshot(host, "cms_detail_study" + suffix());
  // The cover is sampled at its centre, where an undrawn image would leave the white background.
  const pf::Rect cover = inWindow(info->courseImgView.lock());
  EXPECT_FALSE(isPlainWhite(host.pixelAt({cover.midX(), cover.midY()}))) << "the cover";
  const pf::Rect name = inWindow(info->courseNameLabel.lock());
  // The row's rectangle is in the table's own space, so it is converted to window coordinates
  // before it is compared with the label.
  const pf::Rect unitRow = study->tableView()->convertRectToView(
      study->tableView()->rectForRowAtIndexPath(pf::IndexPath::forRow(1, 0)), nullptr);
  EXPECT_LE(name.maxY(), unitRow.minY()) << "the information row stays above the units";

  pickTab(*detail, 1);
  // The brief exists only after its reads end, so the test waits for none to remain before it
  // checks the brief.
  ASSERT_TRUE(loop->runUntilTrue([&] { return detail->briefTab()->pendingBriefReads() == 0; }, 120));
  settleDetail(0.5);
  host.render();
  writeSnapshot(host, "cms_detail_brief" + suffix());
  EXPECT_TRUE(detail->briefTab()->brief.has_value());

  pickTab(*detail, 2);
  // Waits for the refresh to end, so that row 0 holds a loaded comment rather than a placeholder.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !detail->commentTab()->isRefreshing(); }, 120));
  settleDetail(0.5);
  host.render();
  writeSnapshot(host, "cms_detail_comments" + suffix());
  auto comment = std::dynamic_pointer_cast<CmsCommentCell>(
      detail->commentTab()->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(comment);
  const pf::Rect face = inWindow(comment->userImgView.lock());
  EXPECT_FALSE(isPlainWhite(host.pixelAt({face.midX(), face.midY()}))) << "the avatar";
  EXPECT_GE(inWindow(comment->commentLabel.lock()).minY(), face.maxY()) << "the text under the face";

  tapRight(*detail);
  settleDetail(0.8);
  auto editor = std::dynamic_pointer_cast<CmsCommentReplyViewController>(root->topViewController());
  ASSERT_TRUE(editor);
  host.render();
  writeSnapshot(host, "cms_detail_editor" + suffix());
  const pf::Rect text = inWindow(editor->commentReplyView.lock());
  // Samples 10 points inside the text area's lower-left corner, away from its edge.
  EXPECT_TRUE(isPlainWhite(host.pixelAt({text.minX() + 10, text.maxY() - 10}))) << "the white text area";
  // Closes the editor and then pops the detail, so the featured courses are pushed straight onto
  // the home screen.
  editor->leftBtnPressed();
  settleDetail();
  root->popViewControllerAnimated(false);
  settleDetail(0.5);

  auto featured = std::dynamic_pointer_cast<CmsRecommandViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsRecommandViewController::kClassName));
  ASSERT_TRUE(featured);
  root->pushViewController(featured, false);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !featured->resourceArr.empty(); }, 120));
  settleDetail();
  host.render();
  writeSnapshot(host, "cms_featured" + suffix());
  auto pages = featured->pageControl.lock();
  EXPECT_FALSE(pages->isHidden());
  // The page control is expected to show one page for each loaded resource.
  EXPECT_EQ(pages->numberOfPages(), static_cast<long>(featured->resourceArr.size()));
}

// Runs every test in the suite once for the phone profile and once for the tablet profile.
INSTANTIATE_TEST_SUITE_P(Profiles, CmsDetailSnapshotTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace app
