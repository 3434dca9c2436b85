// Selection and removal call the server off the main queue and change the screen only on it; the
// brief of the newest course whatever order the descriptions' reads end in; the featured courses'
// carousel and its offline view. Run under TSan to catch a change made from the global queue.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cms/detail/CmsRecommandViewController.h"
#include "app/model/cms/PopularizeResource.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/app/controller/cms/detail/CmsDetailJourneyTest.h"

namespace app {

namespace cms_detail_concurrency_test {

// A study tab that notes the queue every course change comes from.
class QueueNotingStudyTab : public CmsStudyViewController {
 public:
  void setCourseViewInfo(std::shared_ptr<CourseViewInfo> info) override {
    if (!pf::DispatchQueue::main()->isCurrent()) offMain.fetch_add(1);
    ++changes;
    CmsStudyViewController::setCourseViewInfo(std::move(info));
  }
  std::atomic<int> offMain{0};
  int changes = 0;
};

// Holds each course's description until the test lets it go.
class HeldBriefService : public CourseService {
 public:
  using CourseService::CourseService;
  std::optional<std::string> courseBriefOfCourse(const std::optional<std::string>& courseId) override {
    const std::string id = courseId.value_or("");
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return all_ || answered_.contains(id); });
    return "brief of " + id;
  }
  void answer(const std::string& courseId) {
    std::lock_guard lock(mutex_);
    answered_.insert(courseId);
    released_.notify_all();
  }
  void answerAll() {
    std::lock_guard lock(mutex_);
    all_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::string> answered_;
  bool all_ = false;
};

// Lets every held read go, however the test ends.
struct AnswersAllAtEnd {
  ~AnswersAllAtEnd() { service->answerAll(); }
  std::shared_ptr<HeldBriefService> service;
};

}  // namespace cms_detail_concurrency_test

using namespace cms_detail_concurrency_test;

class CmsDetailConcurrencyTest : public CmsDetailJourneyTest {};

// Faults caught: the selection's answer stored from the global queue; the removal blocking the main
// queue on the server or changing the course from another queue; a nil answer dropping the course.
TEST_F(CmsDetailConcurrencyTest, SelectionAndRemovalChangeTheTabOnlyOnTheMainQueue) {
  auto tab = std::make_shared<QueueNotingStudyTab>();
  root->pushViewController(tab, false);
  settleDetail(0.3);
  tab->setCourseViewInfo(courseNamed("CRS-002"));
  const auto course = tab->courseViewInfo();
  tab->rightBtnPressed();
  EXPECT_TRUE(tab->isRequestingEditSelectingCourse);
  EXPECT_EQ(tab->courseViewInfo(), course) << "nothing changes before the answer comes back to main";
  ASSERT_TRUE(loop->runUntilTrue([&] { return tab->courseHasSelected; }, 120));
  EXPECT_TRUE(tab->courseHasSelected);
  settleDetail(0.5);
  tab->isRequestingEditSelectingCourse = false;  // the shell's relay, absent here
  alertAnswer = 0;
  tab->rightBtnPressed();
  ASSERT_TRUE(loop->runUntilTrue([&] { return !tab->courseHasSelected; }, 120));
  settleDetail(0.5);
  EXPECT_FALSE(tab->courseHasSelected);
  EXPECT_EQ(tab->offMain.load(), 0);
  EXPECT_GE(tab->changes, 3);

  auto orphan = std::make_shared<CourseViewInfo>();
  tab->isRequestingEditSelectingCourse = false;
  tab->setCourseViewInfo(orphan);
  tab->rightBtnPressed();
  ASSERT_TRUE(loop->runUntilTrue([&] { return tab->progressHUD->alpha() < 0.05; }, 120));
  settleDetail(0.5);
  EXPECT_EQ(tab->courseViewInfo(), orphan) << "a course without id stays as it was";
}

// The course is handed over again before its description's read ends, and the reads end in any order:
// the brief is the newest course's, never an older one's that ended last.
TEST_F(CmsDetailConcurrencyTest, TheBriefIsTheNewestCoursesWhateverOrderTheReadsEndIn) {
  struct Step {
    bool show;  // else: the read of the course shown ends
    const char* course;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the older read ends last",
       {{true, "CRS-002"}, {true, "CRS-003"}, {false, "CRS-003"}, {false, "CRS-002"}}},
      {"the older read ends first",
       {{true, "CRS-002"}, {true, "CRS-003"}, {false, "CRS-002"}, {false, "CRS-003"}}},
      {"an older read ends while a third course waits",
       {{true, "CRS-002"},
        {true, "CRS-003"},
        {false, "CRS-003"},
        {true, "CRS-005"},
        {false, "CRS-002"},
        {false, "CRS-005"}}},
  };
  auto detail = openDetail("CRS-002");
  pickTab(*detail, 1);
  const auto tab = detail->briefTab();
  ASSERT_TRUE(loop->runUntilTrue([&] { return tab->pendingBriefReads() == 0; }, 120));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto service = std::make_shared<HeldBriefService>(tab->courseServer->delegate());
    const AnswersAllAtEnd letGo{service};
    tab->courseServer = service;
    int unanswered = 0;
    std::string newest;
    for (const Step& step : c.steps) {
      if (step.show) {
        tab->setCourseViewInfo(courseNamed(step.course));
        newest = step.course;
        ++unanswered;
      } else {
        service->answer(step.course);
        --unanswered;
      }
      ASSERT_TRUE(loop->runUntilTrue([&] { return tab->pendingBriefReads() == unanswered; }, 120))
          << "after " << (step.show ? "showing " : "the read of ") << step.course;
    }
    EXPECT_EQ(tab->courseViewInfo()->id, newest);
    EXPECT_EQ(tab->brief, "brief of " + newest);
  }
}

// Faults caught: a page control that does not follow the carousel; a request sent while offline
// instead of the no-data view.
TEST_F(CmsDetailConcurrencyTest, TheFeaturedCarouselFollowsItsPagesAndShowsNoDataOffline) {
  auto featured = std::dynamic_pointer_cast<CmsRecommandViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsRecommandViewController::kClassName));
  ASSERT_TRUE(featured);
  root->pushViewController(featured, false);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !featured->resourceArr.empty(); }, 120));
  settleDetail();
  ASSERT_GE(featured->resourceArr.size(), 2u);
  auto scroll = featured->scrollView.lock();
  scroll->setContentOffset({scroll->bounds().width() * 1.2, 0});
  EXPECT_EQ(featured->pageControl.lock()->currentPage(), 1);
  EXPECT_TRUE(featured->nodataBgView->isHidden());

  featured->pressedBtnWithTag(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return root->topViewController() != featured; }, 120));
  settleDetail();
  auto opened = std::dynamic_pointer_cast<CmsDetailViewController>(root->topViewController());
  ASSERT_TRUE(opened) << "a page's button opens its course";
  EXPECT_EQ(opened->courseViewInfo()->id, featured->resourceArr.front()->courseId);
  root->popViewControllerAnimated(false);
  settleDetail(0.5);

  root->popViewControllerAnimated(false);
  setOnline(false);
  auto offline = std::dynamic_pointer_cast<CmsRecommandViewController>(
      ViewUtil::viewControllerFromNibOfClass(CmsRecommandViewController::kClassName));
  const size_t calls = callsTo(CmsRecommandViewController::kPromotionsPath);
  root->pushViewController(offline, false);
  settleDetail();
  EXPECT_FALSE(offline->nodataBgView->isHidden());
  EXPECT_EQ(callsTo(CmsRecommandViewController::kPromotionsPath), calls);
  EXPECT_TRUE(offline->pageControl.lock()->isHidden());
}

}  // namespace app
