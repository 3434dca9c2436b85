/*
 * Shows the sheet of all questions as rows of numbered buttons, both while taking the exam and
 * while viewing answers. On each appearance the summary is redrawn and the table reloaded. The
 * summary shows the unanswered count while taking, and the score with right and wrong counts when
 * viewing. Each button carries its question's 1-based position. showQuesWithNo dismisses the
 * sheet, then asks the exam screen to show that question.
 */
#include "app/controller/ems/EmsShowAllQuesViewController.h"

#include <algorithm>

#include "app/controller/ems/EmsProcessViewController.h"
#include "app/controller/ems/EmsShowQuesBtnView.h"
#include "app/controller/ems/EmsShowQuesCell.h"
#include "app/model/ems/EmsExam.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> sheetPicture(const char* name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

EmsShowAllQuesViewController::EmsShowAllQuesViewController() = default;
EmsShowAllQuesViewController::~EmsShowAllQuesViewController() = default;

// The table's data source and delegate are this controller taken as a shared pointer, so the
// controller must already be shared-owned when its view loads.
void EmsShowAllQuesViewController::loadView() {
  setView(ViewUtil::viewFromNib(kClassName, shared_from_this()));
  if (auto table = quesTableView.lock()) {
    table->setDataSource(sharedAs<pf::TableViewDataSource>());
    table->setDelegate(sharedAs<pf::TableViewDelegate>());
    table->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
  }
}

void EmsShowAllQuesViewController::viewWillAppear(bool animated) {
  pf::ViewController::viewWillAppear(animated);
  showSummary();
  if (auto table = quesTableView.lock()) table->reloadData();
}

void EmsShowAllQuesViewController::showSummary() {
  for (const auto& label : {scorePreffixLabel, scoreLabel, scoreSuffixLabel})
    if (auto shown = label.lock()) shown->setHidden(!viewAnswerMode);
  if (auto label = leftTimeLabel.lock()) label->setHidden(viewAnswerMode);
  const int n = static_cast<int>(questions.size());
  auto process = processLabel.lock();
  if (viewAnswerMode) {
    if (auto label = scoreLabel.lock()) label->setText(pf::format("%1.0f", exam ? exam->displayUserScore() : 0.0f));
    // Null entries count as wrong. With 10 questions of which 7 passed, the text reads 共 10 题，您答对
    // 7 题，答错 3 题.
    const int passed = static_cast<int>(std::count_if(questions.begin(), questions.end(),
                                                      [](const auto& q) { return q && q->passed; }));
    if (process) process->setText(pf::format("共 %d 题，您答对 %d 题，答错 %d 题", n, passed, n - passed));
  } else {
    const int answered = static_cast<int>(std::count_if(questions.begin(), questions.end(),
                                                        [](const auto& q) { return q && q->isAnswered(); }));
    // Null entries count as unanswered.
    if (process) process->setText(pf::format("您还有 %d 个未答问题", n - answered));
  }
}

void EmsShowAllQuesViewController::showQuesWithNo(int number) {
  // The exam screen is held weakly and read only after the dismissal ends. Number 0, as on a
  // hidden button, or a screen already gone does nothing; number 1 shows index 0.
  std::weak_ptr<EmsProcessViewController> process = processViewController;
  dismissViewControllerAnimated(true, [process, number] {
    if (auto screen = process.lock(); screen && number > 0) screen->showQuestionWithQuesIndex(number - 1);
  });
}

void EmsShowAllQuesViewController::backBtnClick() { dismissViewControllerAnimated(true); }

long EmsShowAllQuesViewController::numberOfRowsInSection(pf::TableView&, long) {
  // Rounds up so a part-filled last row is kept: with n buttons per row, n + 1 questions need 2
  // rows.
  return static_cast<long>((questions.size() + EmsShowQuesCell::kButtonsPerRow - 1) / EmsShowQuesCell::kButtonsPerRow);
}

std::optional<double> EmsShowAllQuesViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // A 60-point row on a 480-high screen, scaled with the screen's height; 960 high gives 120.
  return pf::Screen::mainScreen().bounds().height() / 480 * 60;
}

std::shared_ptr<pf::TableViewCell> EmsShowAllQuesViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                        const pf::IndexPath& indexPath) {
  // Reused cells keep the buttons and delegate they already had; only new cells get them.
  auto cell = std::dynamic_pointer_cast<EmsShowQuesCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<EmsShowQuesCell>(pf::TableViewCell::CellStyle::Default, kReuseIdentifier);
    cell->initBtnViews(sharedAs<ShowQuesBtnDelegate>());
  }
  initCellWithQuestions(indexPath.row, *cell);
  return cell;
}

void EmsShowAllQuesViewController::initCellWithQuestions(long row, EmsShowQuesCell& cell) {
  for (size_t j = 0; j < cell.btnViews.size(); ++j) {
    const auto& button = cell.btnViews[j];
    // Button j of row r shows question r × kButtonsPerRow + j. Past the end, or for a null entry,
    // the button is hidden with position 0, which showQuesWithNo ignores.
    const size_t index = static_cast<size_t>(row) * EmsShowQuesCell::kButtonsPerRow + j;
    if (index >= questions.size() || !questions[index]) {
      button->setHidden(true);
      button->position = 0;
      continue;
    }
    const auto& question = *questions[index];
    button->setHidden(false);
    button->position = static_cast<int>(index) + 1;
    // The label shows the question's showOrder, while the position passed on a tap is its index
    // plus one.
    if (auto label = button->quesNoLabel.lock()) label->setText(pf::format("%d", question.showOrder));
    auto mark = button->resultImageView.lock();
    if (mark) mark->setHidden(!viewAnswerMode);
    // When viewing, nothing counts as finished, so every button is grey on the normal background.
    // While taking, answered questions are green on the finished background and unanswered ones
    // red.
    const bool finished = viewAnswerMode ? false : question.isAnswered();
    const std::uint32_t colour = viewAnswerMode ? 0x777777 : (finished ? 0x608C03 : 0xFE0000);
    // The number sits on its own label over the button, so it takes the button's title colour too.
    if (auto label = button->quesNoLabel.lock()) label->setTextColor(ColorExpanded::colorWithRGBHex(colour));
    if (auto background = button->bgBtn.lock()) {
      background->setTitleColor(ColorExpanded::colorWithRGBHex(colour), pf::Control::kNormal);
      background->setBackgroundImage(
          sheetPicture(finished ? "EMS_VQUE_cell_bg_finish.png" : "EMS_VQUE_cell_bg_normal.png"), pf::Control::kNormal);
    }
    // The right-or-wrong picture is set only when viewing, the only time it is shown.
    if (mark && viewAnswerMode)
      mark->setImage(sheetPicture(question.passed ? "EMS_VQUE_result_correct.png" : "EMS_VQUE_result_wrong.png"));
  }
}

void EmsShowAllQuesViewController::willDisplayCell(pf::TableView&, pf::TableViewCell& cell, const pf::IndexPath&) {
  // Rows are cleared so the sheet's own background shows through.
  cell.setBackgroundColor(pf::Color::clear());
}

}  // namespace app
