// The exam with pictures against the demo stand-in: pictures on a question and on an option that
// zoom when tapped, eleven questions without an idle limit, the pass score that rounds, and the
// result and the sheet on the phone and the tablet.

#include <gtest/gtest.h>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/controller/ems/EmsQuestionItemCell.h"
#include "app/controller/ems/EmsQuestionTitleCell.h"
#include "app/controller/ems/EmsQuestionViewController.h"
#include "app/controller/ems/EmsShowAllQuesViewController.h"
#include "app/controller/ems/EmsSubmitResultViewController.h"
#include "app/service/ems/ExamService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/ems/EmsJourneyTest.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace ems_picture_and_sheet_test {

constexpr char kInfosec[] = "信息安全意识";

class EmsPictureAndSheetTest : public EmsJourneyTest,
                               public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  EmsPictureAndSheetTest() : EmsJourneyTest(GetParam()) {}

  std::string suffix() const {
    return GetParam() == pf::Screen::Profile::Phone ? "_phone.png" : "_tablet.png";
  }
  static pf::Rect inWindow(const std::shared_ptr<pf::View>& view) {
    return view->convertRectToView(view->bounds(), nullptr);
  }
  std::shared_ptr<pf::TableViewCell> row(EmsProcessViewController& process, long index) {
    auto table = process.questionViewController->tableView();
    table->scrollToRowAtIndexPath(pf::IndexPath::forRow(index, 0), pf::TableView::ScrollPosition::Middle,
                                  false);
    JourneyDriver::settle(0.1);
    return table->cellForRowAtIndexPath(pf::IndexPath::forRow(index, 0));
  }
};

// Faults caught: pictures that do not open when tapped, an option picture missing, the demo's
// eleven-question exam cut short, an idle limit of 0 that fires.
TEST_P(EmsPictureAndSheetTest, QuestionAndOptionPicturesZoom) {
  openExamList();
  auto desc = openDescription(kInfosec);
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->passScoreLabel.lock()->text(), "60") << "59.5 reads as the rounded score";
  auto process = enterExam(kInfosec, 0);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->examProcessLabel.lock()->text(), "考试进度：1/11");
  auto title = std::dynamic_pointer_cast<EmsQuestionTitleCell>(row(*process, 0));
  ASSERT_TRUE(title);
  ASSERT_EQ(title->imageViews().size(), 3u);
  EXPECT_TRUE(waitForPictures()) << "the question's pictures arrive";
  pf::HeadlessHost host(window);
  host.render();
  writeSnapshot(host, "ems_pictures" + suffix());
  tapView(title->imageViews()[1]);
  auto& zoom = *process->questionViewController->focusManager;
  ASSERT_TRUE(waitFor([&] { return zoom.focusViewController != nullptr; })) << "the question's picture zooms";
  host.render();
  writeSnapshot(host, "ems_picture_zoomed" + suffix());
  zoom.handleDefocusGesture();
  EXPECT_TRUE(waitFor([&] { return !zoom.focusViewController; })) << "the zoomed picture goes";

  tapView(process->nextQuesBtn.lock());
  auto option = std::dynamic_pointer_cast<EmsQuestionItemCell>(row(*process, 1));
  ASSERT_TRUE(option);
  ASSERT_EQ(option->imageViews().size(), 1u) << "the first option's picture";
  tapView(option->imageViews().front());
  EXPECT_TRUE(waitFor([&] { return zoom.focusViewController != nullptr; })) << "the option's picture zooms";
  zoom.handleDefocusGesture();
  EXPECT_TRUE(waitFor([&] { return !zoom.focusViewController; })) << "the zoomed picture goes";

  // Two minutes pass, however long work elsewhere holds the clock: a wait that gave up early would
  // see no alert for a time that never passed.
  ASSERT_TRUE(settleUntil(entryTime + 120));
  EXPECT_TRUE(alerts.empty()) << "no idle limit";
}

// Faults caught: a result or sheet that does not lay out on the tablet; the eleventh question's
// row missing from the sheet; the sheet opening under the exam's empty lower part, the exam's own
// bar (its name, 返回, 答题卡) gone from the screen.
TEST_P(EmsPictureAndSheetTest, TheResultAndTheSheetShowTheirContent) {
  openExamList();
  auto process = enterExam(kInfosec, 0);
  ASSERT_TRUE(process);
  pf::HeadlessHost host(window);
  host.render();
  const pf::Rect name = inWindow(process->examNameLabel.lock());
  const pf::Point onBar{name.minX() + 2, name.minY() + 2};
  const pf::Rect sheetButton = inWindow(process->viewAllBtn.lock());
  const pf::Point onSheetButton{sheetButton.minX() + 2, sheetButton.midY()};
  const pf::Pixel barBefore = host.pixelAt(onBar), buttonBefore = host.pixelAt(onSheetButton);
  tapView(process->viewAllBtn.lock());
  auto sheet = process->showAllQuesViewController;
  ASSERT_TRUE(waitFor([&] { return sheet && process->presentedViewController() == sheet; }))
      << "the sheet is presented";
  settle();
  EXPECT_EQ(sheet->quesTableView.lock()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(sheet->processLabel.lock()->text(), "您还有 11 个未答问题");
  host.render();
  writeSnapshot(host, "ems_sheet" + suffix());
  EXPECT_EQ(inWindow(process->examNameLabel.lock()), name) << "the exam stays in place above the sheet";
  EXPECT_EQ(host.pixelAt(onBar), barBefore) << "the exam's bar shows over the sheet";
  EXPECT_EQ(host.pixelAt(onSheetButton), buttonBefore) << "and its 答题卡 button";
  EXPECT_GT(inWindow(sheet->processLabel.lock()).minY(), inWindow(process->examProcessLabel.lock()).maxY())
      << "the sheet's content below the exam's top";
  const pf::Rect summary = inWindow(sheet->processLabel.lock());
  EXPECT_GT(summary.minY(), 0);
  EXPECT_LT(summary.maxY(), window->bounds().height()) << "the summary lies on the screen";
  sheet->backBtnClick();
  ASSERT_TRUE(waitFor([&] { return !process->presentedViewController(); })) << "the sheet goes";

  for (unsigned i = 0; i + 1 < process->exam->paper->questions.size(); ++i)
    process->showQuestionWithQuesIndex(i + 1);
  tapView(process->nextQuesBtn.lock());
  EXPECT_TRUE(waitFor([&] { return resultShown(); }));
  auto result = std::dynamic_pointer_cast<EmsSubmitResultViewController>(root->topViewController());
  ASSERT_TRUE(result);
  host.render();
  writeSnapshot(host, "ems_result" + suffix());
  const pf::Rect face = inWindow(result->emotionImageView.lock());
  const pf::Pixel mood = host.pixelAt({face.midX(), face.midY() + face.height() * 0.3});
  EXPECT_NE(mood, host.pixelAt({2, window->bounds().height() - 2})) << "the emotion picture is drawn";
  EXPECT_EQ(result->resultContentLabel.lock()->text(), EmsSubmitResultViewController::kUnpassedText);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EmsPictureAndSheetTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace ems_picture_and_sheet_test

}  // namespace app
