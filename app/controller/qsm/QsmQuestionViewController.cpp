/*
 * Shows one QsmQuestion as a table: row 0 is the title, then one row per option, then a last row
 * for typed text when the question takes it. Taps write the choice straight into the option
 * objects and, where an "other" text row exists, open or close that row depending on whether the
 * last option is chosen. The text view callbacks store typed text only while editingQuestion_
 * still points at the shown question, so an edit begun on one question never lands in another.
 */
#include "app/controller/qsm/QsmQuestionViewController.h"

#include <algorithm>
#include <vector>

#include "app/controller/ems/EmsQuestionItemCell.h"
#include "app/controller/ems/EmsQuestionTextViewCell.h"
#include "app/controller/ems/EmsQuestionTitleCell.h"
#include "app/model/qsm/QsmQuestion.h"
#include "core/util/StringUtil.h"

namespace app {

namespace {

// Yields zero or one picture URL; the title and option rows are sized and filled from the count
// and contents of this list.
std::vector<std::string> qsmPictureUrls(const std::optional<std::string>& fileUrl) {
  if (StringUtil::isNullOrEmpty(fileUrl)) return {};
  return {*fileUrl};
}

}  // namespace

QsmQuestionViewController::QsmQuestionViewController() = default;
QsmQuestionViewController::~QsmQuestionViewController() = default;

// Dropping editingQuestion_ together with the swap makes a late end-of-editing from the old text
// row fail the match in storeTypedText, so it writes nothing.
void QsmQuestionViewController::setQuestion(std::shared_ptr<QsmQuestion> question) {
  changeQuestion([&] {
    editingQuestion_.reset();
    question_ = std::move(question);
  });
}

bool QsmQuestionViewController::choosesMany() const {
  return question_ && question_->questionType == QsmQuestion::kMultipleSelect;
}

// Zero when there is no question or it has no item list, which lets rowKind, hasOtherOption and
// the row count handle a question without options.
long QsmQuestionViewController::optionCount() const {
  return question_ && question_->items ? static_cast<long>(question_->items->size()) : 0;
}

// Expects a question with items and option within 0 to optionCount()-1; the index is not checked
// here.
bool QsmQuestionViewController::optionSelected(long option) const {
  const auto& item = (*question_->items)[static_cast<size_t>(option)];
  return item && item->selected;
}

bool QsmQuestionViewController::hasOtherOption() const {
  return optionCount() > 0 && question_->canInputText();
}

// With 3 options, row 0 is Title, rows 1 to 3 are Item and row 4 is Text.
QsmQuestionViewController::RowKind QsmQuestionViewController::rowKind(long row) const {
  if (row == 0) return RowKind::Title;
  return row <= optionCount() ? RowKind::Item : RowKind::Text;
}

std::string QsmQuestionViewController::cellIdentifier(long row) const {
  switch (rowKind(row)) {
    case RowKind::Title: return EmsQuestionTitleCell::kClassName;
    case RowKind::Item: return EmsQuestionItemCell::kClassName;
    case RowKind::Text: return EmsQuestionTextViewCell::kClassName;
  }
  return EmsQuestionTitleCell::kClassName;
}

// For example, 3 options plus text input give 1 + 3 + 1 = 5 rows; a null question gives an empty
// table.
long QsmQuestionViewController::numberOfRowsInSection(pf::TableView&, long) {
  if (!question_) return 0;
  return 1 + optionCount() + (question_->canInputText() ? 1 : 0);
}

// Option rows sit one below the title, so row r reads items[r-1]; at() throws if the row has no
// option.
double QsmQuestionViewController::rowHeight(long row) {
  switch (rowKind(row)) {
    case RowKind::Title:
      return titleRowHeight(row, question_->content, qsmPictureUrls(question_->fileUrl).size());
    case RowKind::Item: {
      const auto& option = (*question_->items).at(row - 1);
      return optionRowHeight(row, option->content, qsmPictureUrls(option->fileUrl).size());
    }
    case RowKind::Text:
      return textRowHeight();
  }
  return 0;
}

void QsmQuestionViewController::fillCell(pf::TableViewCell& cell, long row) {
  if (auto* title = dynamic_cast<EmsQuestionTitleCell*>(&cell)) {
    fillTitle(*title, row, question_->content, qsmPictureUrls(question_->fileUrl));
  } else if (auto* option = dynamic_cast<EmsQuestionItemCell*>(&cell)) {
    const auto& item = (*question_->items).at(row - 1);
    fillOption(*option, row, item->content, false, item->selected, qsmPictureUrls(item->fileUrl));
  } else if (auto* text = dynamic_cast<EmsQuestionTextViewCell*>(&cell)) {
    // Each redraw enforces the "other" rule from the model: with options present and the last one
    // not chosen, stored text is wiped and the row drawn locked. A question with a text row and no
    // options keeps it writable.
    bool locked = false;
    if (optionCount() > 0 && !question_->lastOptionSelected()) {
      question_->inputText = "";
      locked = true;
    }
    fillTextRow(*text, question_->inputText, locked);
  }
}

// A linear search over the cells on screen only; callers skip their work when it finds none.
std::shared_ptr<EmsQuestionTextViewCell> QsmQuestionViewController::visibleTextCell() {
  for (const auto& cell : tableView()->visibleCells())
    if (auto text = std::dynamic_pointer_cast<EmsQuestionTextViewCell>(cell)) return text;
  return nullptr;
}

void QsmQuestionViewController::lockTextRow(bool locked) {
  auto cell = visibleTextCell();
  if (!cell) return;
  // An edit in progress is ended before the row turns read-only.
  if (locked) cell->endEditing(true);
  cell->setReadonly(locked);
}

// Clears the model and, if on screen, the cell; an off-screen row is drawn empty by fillCell when
// it next appears.
void QsmQuestionViewController::clearTypedText() {
  question_->inputText = "";
  if (auto cell = visibleTextCell()) cell->clearText();
}

void QsmQuestionViewController::didSelectRowAtIndexPath(pf::TableView& tableView,
                                                        const pf::IndexPath& indexPath) {
  if (!question_ || rowKind(indexPath.row) != RowKind::Item) return;
  const auto& items = *question_->items;
  const long option = indexPath.row - 1;
  const auto item = items.at(option);
  const bool single = question_->questionType == QsmQuestion::kSingleSelect;
  const auto prev = question_->firstOrDefaultSelectedItem();
  std::optional<long> previous;
  // Only for single choice, and only when the tapped option is not already chosen and a different
  // option (by optionId) is. Example: options A, B, C with B chosen; tapping C (row 3) clears B,
  // previous becomes 1 and option is 2, so both rows are redrawn.
  if (single && !item->selected && prev && prev->optionId != item->optionId) {
    prev->selected = false;
    // The index is found by pointer identity within items.
    previous = std::find(items.begin(), items.end(), prev) - items.begin();
  }
  markChoice(tableView, option, previous);
  item->selected = true;
  if (!hasOtherOption()) return;
  // Choosing the last option opens the text row, and choosing any other option locks it. In a
  // single-choice question that also empties the text, since "other" is no longer chosen.
  const bool last = indexPath.row == optionCount();
  lockTextRow(!last);
  if (single && !last) clearTypedText();
}

void QsmQuestionViewController::didDeselectRowAtIndexPath(pf::TableView& tableView,
                                                          const pf::IndexPath& indexPath) {
  if (!question_ || rowKind(indexPath.row) != RowKind::Item) return;
  unmarkChoice(tableView, indexPath.row - 1);
  (*question_->items).at(indexPath.row - 1)->selected = false;
  // Only multiple-choice questions change the text row on deselect: deselecting the last option
  // locks and empties it, while deselecting any other option sets it writable.
  if (!hasOtherOption() || question_->questionType != QsmQuestion::kMultipleSelect) return;
  const bool last = indexPath.row == optionCount();
  lockTextRow(last);
  if (last) clearTypedText();
}

void QsmQuestionViewController::textViewDidBeginEditing(pf::TextView&) {
  editingQuestion_ = question_;
}

void QsmQuestionViewController::textViewDidChange(pf::TextView& view) {
  // Covers a change that arrives without a preceding begin-editing callback.
  if (!editingQuestion_) editingQuestion_ = question_;
  storeTypedText(view.text());
}

void QsmQuestionViewController::textViewDidEndEditing(pf::TextView& view) {
  storeTypedText(view.text());
  // Stores the final text before the marker is dropped; the order matters, since storeTypedText
  // ignores input once the marker is gone.
  editingQuestion_.reset();
}

// Blank or empty text too: clearing the row clears the answer.
void QsmQuestionViewController::storeTypedText(const std::string& text) {
  if (!editingQuestion_ || editingQuestion_ != question_) return;
  question_->inputText = text;
}

}  // namespace app
