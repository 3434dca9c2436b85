// A download's end told through the desktop's notifications while the window is elsewhere, against a
// fake notification service on a private session bus.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/service/cms/DownloadNotices.h"
#include "core/db/VelkDBHelper.h"
#include "platform/desktop/SessionBus.h"
#include "platform/ui/application/Application.h"
#include "tests/app/service/cms/DownloadFixture.h"
#include "tests/support/FakeSessionServices.h"

namespace app {

namespace download_test {
namespace {

using pf_test::FakeSessionServices;

class DownloadNoticesPrivateBusTest : public DownloadFixture {
 protected:
  void SetUp() override {
    if (!pf_test::PrivateBus::present()) GTEST_SKIP() << "runs on a private session bus only";
    pf::SessionBus::setEnabled(true);
    DownloadFixture::SetUp();
    service->getDownloadInfos();
  }
  void TearDown() override {
    pf::SessionBus::setEnabled(false);
    pf::Application::sharedApplication().setFrontmost(true);
    if (pf_test::PrivateBus::present()) DownloadFixture::TearDown();
  }
  // A unit the learner's courses hold, so its title is known.
  std::shared_ptr<CourseSco> storedUnit(const std::string& scoId, const std::string& title, const std::string& path) {
    auto sco = unit(scoId, path);
    sco->scoName = title;
    VelkDBHelper::instance()->insertObject(sco);
    return sco;
  }
};

// Faults caught: no word of a download that ended while the learner looked elsewhere, a notification
// without the unit's name, a failure told as a success, a notification while the window is in front.
TEST_F(DownloadNoticesPrivateBusTest, AnEndWhileTheWindowIsElsewhereIsToldWithTheUnitsName) {
  FakeSessionServices desktop;
  ASSERT_TRUE(desktop.running());
  auto& application = pf::Application::sharedApplication();
  struct Case {
    const char* scoId;
    const char* title;
    const char* path;
    bool frontmost;
    const char* summary;
  };
  const Case cases[] = {
      {"S1", "1.1 有效沟通", "/norange/a.mp4", false, DownloadNotices::kFinishedSummary},
      {"S2", "1.2 倾听的技巧", "/error/b.mp4", false, DownloadNotices::kFailedSummary},
      {"S3", "1.3 反馈", "/norange/c.mp4", true, nullptr},
      // Told after the one before would have been, on the same bus: a notice of that one comes first.
      {"S4", "1.4 总结", "/norange/d.mp4", false, DownloadNotices::kFinishedSummary},
  };
  size_t told = 0;
  for (const Case& c : cases) {
    application.setFrontmost(c.frontmost);
    ASSERT_TRUE(service->startDownloadingSco(storedUnit(c.scoId, c.title, c.path)));
    ASSERT_TRUE(runUntil([&] {
      const auto failed = observer->of("failed");
      return finished(c.scoId) || std::find(failed.begin(), failed.end(), c.scoId) != failed.end();
    })) << c.scoId;
    if (!c.summary) continue;
    ++told;
    ASSERT_TRUE(desktop.waitFor([&](FakeSessionServices& s) { return s.notifications.size() >= told; })) << c.scoId;
    const auto& notice = desktop.notifications[told - 1];
    EXPECT_EQ(notice.summary, c.summary) << c.scoId;
    EXPECT_NE(notice.body.find(c.title), std::string::npos) << c.scoId << ": " << notice.body;
  }
  EXPECT_EQ(desktop.notifications.size(), told) << "told while the window was in front";
}

}  // namespace
}  // namespace download_test

}  // namespace app
