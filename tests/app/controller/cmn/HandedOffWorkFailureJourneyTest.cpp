// Screens whose work off the main thread throws end it as a failed call: the overlay or spinner goes,
// the box says it in the screen's words (what was thrown goes to the log), and the next try, the
// service mended, works.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/controller/blg/detail/BlgDetailViewClasses.h"
#include "app/controller/blg/detail/BlgDetailViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/stg/SettingViewController.h"
#include "app/controller/stg/StgViewClasses.h"
#include "app/model/blg/Blog.h"
#include "app/service/blg/BlgService.h"
#include "platform/foundation/Log.h"
#include "tests/app/controller/cms/detail/CmsDetailJourneyTest.h"

namespace app {
namespace handed_off_work_failure_test {

// Raised by each throwing service below; the test looks for it in the log after the type name
// "std::runtime_error: ".
constexpr char kThrown[] = "the store went away";
// Server path whose recorded calls syncsSent counts, so the settings case can tell whether a sync
// reached the server.
constexpr char kStudySyncPath[] = "/v1/els/phonecoursestudyrecord/sync";

// Throws at once, before anything is sent, so a broken sync leaves the server's call count
// unchanged.
class ThrowingSyncService : public CourseSyncService {
 public:
  using CourseSyncService::CourseSyncService;
  void syncCourseInfoAndStudyRecord() override { throw std::runtime_error(kThrown); }
};

// Both the unit list and the brief reads throw, so the study tab and brief tab cases share this
// one service.
class ThrowingUnitsService : public CourseService {
 public:
  using CourseService::CourseService;
  std::optional<ScoViews> synScoInfoWithCourseViewInfo(const std::shared_ptr<CourseViewInfo>&, bool) override {
    throw std::runtime_error(kThrown);
  }
  std::optional<std::string> courseBriefOfCourse(const std::optional<std::string>&) override {
    throw std::runtime_error(kThrown);
  }
};

// Throws in place of loading the post, so the post case's blog keeps the object it was opened
// with.
class ThrowingBlogService : public BlgService {
 public:
  using BlgService::BlgService;
  std::shared_ptr<Blog> getBlogWithBlogID(const Text&) override { throw std::runtime_error(kThrown); }
};

// Declared ahead because the case's function members take the fixture by reference, while the
// fixture needs the complete case type as its parameter.
class HandedOffWorkFailureJourneyTest;

// One screen's work that throws: how to reach it, break or mend its service, start the work, and see
// it under way and see it done.
struct HandedOffScreen {
  std::string name;
  std::function<void(HandedOffWorkFailureJourneyTest&)> open;
  // With broken true it swaps in the throwing service, with false a plain one built on the same
  // delegate.
  std::function<void(HandedOffWorkFailureJourneyTest&, bool broken)> service;
  std::function<void(HandedOffWorkFailureJourneyTest&)> start;
  // True while the screen shows its work under way; the post case always answers false, since its
  // load shows nothing.
  std::function<bool(HandedOffWorkFailureJourneyTest&)> busy;
  // True once the work's effect has arrived: one more sync sent, units listed, a brief read, or a
  // fresh post.
  std::function<bool(HandedOffWorkFailureJourneyTest&)> worked;
  // What the box says of the failure; none where the screen fails silently.
  std::optional<std::string> words;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const HandedOffScreen& screen, std::ostream* out) {
  *out << screen.name;
}

class HandedOffWorkFailureJourneyTest : public CmsDetailJourneyTest,
                                        public ::testing::WithParamInterface<HandedOffScreen> {
 public:
  // Adds the settings and blog detail classes to those the course detail fixture registers, so
  // pushScreen can build them from their nibs; nothing more is done after a fatal failure in the
  // base setup.
  void SetUp() override {
    CmsDetailJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    registerStgViewClasses();
    registerBlgDetailViewClasses();
  }

  template <typename Screen>
  std::shared_ptr<Screen> pushScreen() {
    auto screen = std::dynamic_pointer_cast<Screen>(ViewUtil::viewControllerFromNibOfClass(Screen::kClassName));
    // Answers null, pushing nothing, when the nib's controller is not of the asked type.
    if (!screen) return nullptr;
    root->pushViewController(screen, true);
    // Lets the animated push finish before a case drives the screen.
    settleDetail();
    return screen;
  }
  std::shared_ptr<CmsDetailViewController> openCourse(const std::string& courseId) { return openDetail(courseId); }
  void pickCourseTab(size_t index) { pickTab(*course, index); }
  std::size_t syncsSent() const { return server->calls(kStudySyncPath).size(); }
  // The sync overlay counts as up while a HUD is attached to the navigation root's view.
  bool overlayOnScreen() const { return ProgressHUD::HUDForView(*root->view()) != nullptr; }

  // State the stateless case lambdas share through the fixture: the screens they opened, the post
  // first shown, and the sync count taken at the last service swap.
  std::shared_ptr<SettingViewController> settings;
  std::shared_ptr<CmsDetailViewController> course;
  std::shared_ptr<BlgDetailViewController> post;
  std::shared_ptr<Blog> postShown;
  std::size_t syncsBefore = 0;

 protected:
  // Runs the loop until the box says the text, or 10 s of waiting for it pass.
  bool waitForBox(const std::string& text) {
    return loop->runUntilTrue([&] { return boxText() == text; }, 120);
  }
  // Asserts the box is gone, so a box from opening the screen or from the failed try is not taken
  // for the next try's.
  void waitForNoBox() { ASSERT_TRUE(loop->runUntilTrue([&] { return !boxText(); }, 120)); }
};

// Faults caught: the sync overlay left up for good ("同步中" over the screen), the study tab's spinner
// never stopping, the brief's answer dropped without a word, the program ended by the throw, the
// exception's English words in the learner's box, the log without them or their type; and, after any
// of them, a screen that takes no further try.
TEST_P(HandedOffWorkFailureJourneyTest, WorkThatThrowsEndsAsAFailedCallAndTheNextTryWorks) {
  const HandedOffScreen& screen = GetParam();
  screen.open(*this);
  ASSERT_FALSE(HasFatalFailure());
  waitForNoBox();
  screen.service(*this, true);
  // The capture starts before the work, so the message logged from the worker thread is caught.
  const pf::Log::Capture log;
  screen.start(*this);
  if (screen.words) {
    EXPECT_TRUE(waitForBox(*screen.words))
        << "the failure is told in the screen's words, not " << boxText().value_or("no box");
  }
  // Waits for both the screen to stop looking busy and the message to be logged; for the post,
  // never busy, this waits on the log alone.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !screen.busy(*this) && log.contains(kThrown); }, 120));
  EXPECT_FALSE(screen.busy(*this)) << "the overlay or spinner went with the failure";
  // For the settings case the broken service threw before sending, so syncsSent still equals
  // syncsBefore.
  EXPECT_FALSE(screen.worked(*this));
  EXPECT_TRUE(log.contains(std::string("std::runtime_error: ") + kThrown))
      << "what was thrown and its type are logged";
  // Only the post case has no words, and its failure must put up no box at all.
  if (!screen.words) EXPECT_FALSE(boxText()) << "a failed load of the post is silent";

  waitForNoBox();
  // Mending also retakes syncsBefore, so the second try is counted from here: with 3 syncs before,
  // worked needs 4.
  screen.service(*this, false);
  screen.start(*this);
  EXPECT_TRUE(loop->runUntilTrue([&] { return !screen.busy(*this) && screen.worked(*this); }, 120))
      << "the next try works";
  EXPECT_FALSE(boxText());
}

// Each case becomes one test named by its name, for example the suffix "SettingsSync".
INSTANTIATE_TEST_SUITE_P(
    Screens, HandedOffWorkFailureJourneyTest,
    ::testing::Values(
        HandedOffScreen{
            "SettingsSync", [](HandedOffWorkFailureJourneyTest& t) { t.settings = t.pushScreen<SettingViewController>(); },
            [](HandedOffWorkFailureJourneyTest& t, bool broken) {
              // The new service keeps the old one's delegate, so its results still reach the same
              // screen.
              const auto delegate = t.settings->courseSyncService->delegate();
              t.settings->courseSyncService = broken ? std::make_shared<ThrowingSyncService>(delegate)
                                                     : std::make_shared<CourseSyncService>(delegate);
              t.syncsBefore = t.syncsSent();
            },
            [](HandedOffWorkFailureJourneyTest& t) { t.settings->pressedTheBtnWithTag(SettingViewController::kSync); },
            [](HandedOffWorkFailureJourneyTest& t) { return t.overlayOnScreen(); },
            [](HandedOffWorkFailureJourneyTest& t) { return t.syncsSent() == t.syncsBefore + 1; },
            SettingViewController::kSyncFailed},
        HandedOffScreen{
            "StudyTab", [](HandedOffWorkFailureJourneyTest& t) { t.course = t.openCourse("CRS-001"); },
            [](HandedOffWorkFailureJourneyTest& t, bool broken) {
              auto study = t.course->studyTab();
              const auto delegate = study->courseServer->delegate();
              study->courseServer =
                  broken ? std::make_shared<ThrowingUnitsService>(delegate) : std::make_shared<CourseService>(delegate);
              // Emptied so that worked turns true only if this refresh fills the list again.
              study->courseViewInfo()->scoInfoList.clear();
            },
            [](HandedOffWorkFailureJourneyTest& t) {
              // The refresh state is begun before the reload, as a pull would, so isRefreshing
              // reports the load until it ends.
              t.course->studyTab()->willBeginRefreshData();
              t.course->studyTab()->refreshData();
            },
            [](HandedOffWorkFailureJourneyTest& t) { return t.course->studyTab()->isRefreshing(); },
            [](HandedOffWorkFailureJourneyTest& t) {
              return !t.course->studyTab()->courseViewInfo()->scoInfoList.empty();
            },
            ScreenErrors::kLoadFailed},
        HandedOffScreen{
            "BriefTab",
            [](HandedOffWorkFailureJourneyTest& t) {
              t.course = t.openCourse("CRS-002");
              t.pickCourseTab(1);
            },
            [](HandedOffWorkFailureJourneyTest& t, bool broken) {
              auto brief = t.course->briefTab();
              const auto delegate = brief->courseServer->delegate();
              brief->courseServer =
                  broken ? std::make_shared<ThrowingUnitsService>(delegate) : std::make_shared<CourseService>(delegate);
              // Dropped so that worked turns true only when a new read supplies a brief.
              brief->brief.reset();
            },
            [](HandedOffWorkFailureJourneyTest& t) {
              // Setting the tab's own course again starts a fresh brief read, counted by
              // pendingBriefReads until it ends.
              t.course->briefTab()->setCourseViewInfo(t.course->briefTab()->courseViewInfo());
            },
            [](HandedOffWorkFailureJourneyTest& t) { return t.course->briefTab()->pendingBriefReads() != 0; },
            [](HandedOffWorkFailureJourneyTest& t) { return t.course->briefTab()->brief.has_value(); },
            ScreenErrors::kLoadFailed},
        HandedOffScreen{"Post",
                        [](HandedOffWorkFailureJourneyTest& t) {
                          t.post = t.pushScreen<BlgDetailViewController>();
                          // Loaded here through a plain service before any swap, and kept as
                          // postShown for worked to compare against.
                          t.post->blog = BlgService().getBlogWithBlogID("WB-004");
                          t.postShown = t.post->blog;
                        },
                        [](HandedOffWorkFailureJourneyTest& t, bool broken) {
                          const auto delegate = t.post->blogService->delegate();
                          t.post->blogService = broken ? std::make_shared<ThrowingBlogService>(delegate)
                                                       : std::make_shared<BlgService>(delegate);
                        },
                        [](HandedOffWorkFailureJourneyTest& t) { t.post->loadDataOnline(); },
                        [](HandedOffWorkFailureJourneyTest&) { return false; },
                        [](HandedOffWorkFailureJourneyTest& t) {
                          // The object must differ from the one first shown yet carry the same id,
                          // so only a completed reload counts; a failed load leaves the pointer
                          // equal to postShown.
                          return t.post->blog && t.post->blog != t.postShown &&
                                 t.post->blog->blogId == std::string("WB-004");
                        },
                        std::nullopt}),
    [](const ::testing::TestParamInfo<HandedOffScreen>& info) { return info.param.name; });

}  // namespace handed_off_work_failure_test
}  // namespace app
