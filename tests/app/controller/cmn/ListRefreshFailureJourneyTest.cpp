// A list whose load throws on its worker ends the refresh as a failed call does: the spinner stops,
// the rows go, the empty-list view shows and the box says "加载失败"; what was thrown is in the log.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/controller/cmn/NodataBgView.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/ems/EmsAllTableViewController.h"
#include "app/controller/ems/EmsAllViewController.h"
#include "app/controller/ems/EmsViewClasses.h"
#include "app/controller/qsm/QsmAllTableViewController.h"
#include "app/controller/qsm/QsmAllViewController.h"
#include "app/controller/qsm/QsmViewClasses.h"
#include "app/service/ems/ExamService.h"
#include "app/service/qsm/QsmService.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/RefreshControl.h"
#include "tests/app/controller/lgn/SignInJourneyTest.h"

namespace app {
namespace list_refresh_failure_test {

// Raised by both throwing services; the test looks for it in the log after the type name
// "std::runtime_error: ".
constexpr char kThrown[] = "the store went away";

// Made with the replaced service's delegate, so the list still gets its callbacks while every
// survey load throws.
class ThrowingQsmService : public QsmService {
 public:
  using QsmService::QsmService;
  std::optional<Surveys> listAllSurveys() override { throw std::runtime_error(kThrown); }
};

class ThrowingExamService : public ExamService {
 public:
  using ExamService::ExamService;
  std::optional<std::vector<std::shared_ptr<EmsExam>>> listAllExams() override {
    throw std::runtime_error(kThrown);
  }
};

// A module root whose list loads in one call, and how to make that call throw.
struct FailingList {
  std::string name;
  // Class name the module root is built from through its nib.
  std::string rootClass;
  // Finds the root's list; the exams root holds it weakly, so this may answer null.
  std::function<std::shared_ptr<BaseTableViewController>(pf::ViewController& root)> listOf;
  // Swaps the list's service for a throwing one over the same delegate.
  std::function<void(BaseTableViewController& list)> breakService;
};

class ListRefreshFailureJourneyTest : public SignInJourneyTest, public ::testing::WithParamInterface<FailingList> {
 protected:
  // Registers both modules' classes and signs in the demo learner, whose stored surveys and exams
  // fill the lists.
  void SetUp() override {
    SignInJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    registerQsmViewClasses();
    registerEmsViewClasses();
    openSession();
    becomeCurrentUser("U0001");
  }

  std::shared_ptr<BaseTableViewController> openList() {
    auto moduleRoot =
        std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(GetParam().rootClass));
    // An unknown class or a controller of another type gives null, which the test's first
    // assertion then reports.
    if (!moduleRoot) return nullptr;
    root = std::make_shared<pf::NavigationController>(moduleRoot);
    window->setRootViewController(root);
    // Lets the navigation root appear and its list begin the first load.
    JourneyDriver::settle(0.2);
    auto list = GetParam().listOf(*moduleRoot);
    // The first load must end before the test, so the refresh it starts does not overlap the load
    // that filled the list.
    if (list) EXPECT_TRUE(waitForList(*list)) << "the list never ended its load";
    return list;
  }
};

TEST_P(ListRefreshFailureJourneyTest, AThrowingLoadStopsTheSpinnerAndShowsTheFailure) {
  auto list = openList();
  ASSERT_TRUE(list);
  // The list holds rows first, so the zero rows afterwards show the failed refresh cleared them.
  ASSERT_GT(list->tableView()->numberOfRowsInSection(0), 0);
  GetParam().breakService(*list);

  // Captured before the refresh, since the throw happens on the worker.
  const pf::Log::Capture log;
  list->willBeginRefreshData();
  // A pull taken answers true; one refused while a load runs would answer false.
  ASSERT_TRUE(list->refreshData());
  EXPECT_TRUE(list->refreshControl()->isRefreshing());
  // Waits for the failure to end the refresh, however long the worker takes.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !list->isRefreshing(); }, 120));

  EXPECT_FALSE(list->isRefreshing());
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(list->nodataBgView()->isHidden());
  EXPECT_EQ(boxText(), ScreenErrors::kLoadFailed) << "the learner's words, not the exception's";
  EXPECT_TRUE(log.contains(std::string("std::runtime_error: ") + kThrown));
  // The next pull is taken.
  EXPECT_TRUE(list->refreshData());
  ASSERT_TRUE(loop->runUntilTrue([&] { return !list->isRefreshing(); }, 120));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListRefreshFailureJourneyTest,
    ::testing::Values(
        FailingList{"Surveys", QsmAllViewController::kClassName,
                    [](pf::ViewController& root) -> std::shared_ptr<BaseTableViewController> {
                      // The survey root holds its list directly, so no lock is needed here.
                      return dynamic_cast<QsmAllViewController&>(root).allTableViewController;
                    },
                    [](BaseTableViewController& list) {
                      auto& surveys = dynamic_cast<QsmAllTableViewController&>(list);
                      surveys.qsmService = std::make_shared<ThrowingQsmService>(surveys.qsmService->delegate());
                    }},
        FailingList{"Exams", EmsAllViewController::kClassName,
                    [](pf::ViewController& root) -> std::shared_ptr<BaseTableViewController> {
                      // Locked here while the root, kept alive by the navigation controller, still
                      // owns the list.
                      return dynamic_cast<EmsAllViewController&>(root).allExamTableViewController.lock();
                    },
                    [](BaseTableViewController& list) {
                      auto& exams = dynamic_cast<EmsAllTableViewController&>(list);
                      // Keeps the old service's delegate, so the failure is reported to the same
                      // exam list.
                      exams.examService = std::make_shared<ThrowingExamService>(exams.examService->delegate());
                    }}),
    [](const ::testing::TestParamInfo<FailingList>& info) { return info.param.name; });

}  // namespace list_refresh_failure_test
}  // namespace app
