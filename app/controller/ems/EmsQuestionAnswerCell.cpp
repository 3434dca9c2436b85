/*
 * Lays out the answer cell. The answer label grows to its text's height, and the analysis title
 * drops below it. The analysis label also grows to its text and takes the title's top.
 */
#include "app/controller/ems/EmsQuestionAnswerCell.h"

#include <algorithm>
#include <limits>

#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// The text is measured wrapping at any character within the given width, with no height limit.
// Only the height of the measured size is used.
double answerCellTextHeight(const std::string& text, const pf::Font& font, double width) {
  return pf::StringDrawing::sizeOfText(text, font, {width, std::numeric_limits<double>::infinity()},
                                       pf::LineBreakMode::charWrap)
      .height;
}

void fitLabelHeight(pf::Label& label) {
  pf::Rect frame = label.frame();
  frame.size.height = answerCellTextHeight(label.text().value_or(std::string()), *label.font(), frame.width());
  label.setFrame(frame);
}

}  // namespace

void EmsQuestionAnswerCell::layoutSubviews() {
  BaseQuestionCell::layoutSubviews();
  auto answerLabel = answer.lock();
  auto title = analysisTitle.lock();
  auto analysisLabel = analysis.lock();
  if (!answerLabel || !title || !analysisLabel) return;
  // One point of a 320-wide screen. On a 640-wide screen this is 2, so the word 答案 is measured in
  // a 560-point width.
  const double width = pf::Screen::mainScreen().bounds().width() / 320;
  const double wordHeight = answerCellTextHeight(kAnswerWord, *answerLabel->font(), width * 280);
  fitLabelHeight(*answerLabel);
  pf::Rect titleFrame = title->frame();
  // The title starts 10 below the taller of the answer text and the word 答案, so an empty answer
  // still leaves room for the word's height.
  titleFrame.origin = pf::Point(0, std::max(answerLabel->frame().height(), wordHeight) + 10);
  title->setFrame(titleFrame);
  fitLabelHeight(*analysisLabel);
  pf::Rect analysisFrame = analysisLabel->frame();
  // The analysis shares the title's top, so the two sit on one line.
  analysisFrame.origin.y = titleFrame.origin.y;
  analysisLabel->setFrame(analysisFrame);
}

}  // namespace app
