/*
 * Shows one exam or survey question as a table, with the options in the rows after the title row.
 * A row's height is computed from its text and picture count, and this step records where the
 * row's pictures begin, which filling the row then reads back. The options reported by
 * optionSelected are selected again in the table after every reload. The marking helpers keep each
 * option cell's own mark in step with the choice. Pictures in title and option rows are hooked to
 * a zoom manager, which asks this controller for the image and the controller to present from.
 */
#include "app/controller/ems/BaseQuestionViewController.h"

#include <limits>

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/controller/ems/EmsQuestionItemCell.h"
#include "app/controller/ems/EmsQuestionTextViewCell.h"
#include "app/controller/ems/EmsQuestionTitleCell.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Color.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/base/BaseTextView.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

namespace {

std::string baseQuestionRowKey(long row) {
  // Keys are the decimal row number, so row 3 is stored under "3".
  return pf::format("%d", static_cast<int>(row));
}

}  // namespace

BaseQuestionViewController::BaseQuestionViewController() = default;
BaseQuestionViewController::~BaseQuestionViewController() = default;

void BaseQuestionViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  // The selected rows are the options chosen: back from the sheet of all questions they stay.
  setClearsSelectionOnViewWillAppear(false);
  // Created when the view loads; zoomPicturesOf skips every row while it is still null.
  focusManager = std::make_shared<PhotoZoomManager>();
  focusManager->setDelegate(sharedAs<PhotoZoomDelegate>());
  // The table allows several selected rows only when the question takes several options.
  tableView()->setAllowsMultipleSelection(choosesMany());
}

// Ending the edit first stores the text into the question it was typed for.
void BaseQuestionViewController::changeQuestion(const std::function<void()>& replace) {
  // The guard keeps a question change made before the view exists from touching the view.
  if (isViewLoaded()) view()->endEditing(true);
  replace();
  // The stored picture origins belong to the old question's rows; they are rebuilt when the new
  // rows are measured.
  cellImageOriginDic.clear();
  // The new question may differ in whether it takes one option or several.
  if (isViewLoaded()) tableView()->setAllowsMultipleSelection(choosesMany());
}

bool BaseQuestionViewController::refreshData() {
  // A failed base refresh leaves the table, its selection and the completion hook untouched.
  if (!BaseTableViewController::refreshData()) return false;
  tableView()->reloadData();
  // Reloading drops the table's selection, so the chosen options are selected again, without
  // animation.
  mirrorSelectionInTable();
  refreshDataComplete();
  return true;
}

void BaseQuestionViewController::mirrorSelectionInTable() {
  for (long option = 0; option < optionCount(); ++option)
    if (optionSelected(option))
      tableView()->selectRowAtIndexPath(optionPath(option), false, pf::TableView::ScrollPosition::None);
}

pf::IndexPath BaseQuestionViewController::optionPath(long option) {
  // Option 0 is row 1, since row 0 holds the title.
  return pf::IndexPath::forRow(option + 1, 0);
}

// Row heights.

double BaseQuestionViewController::widthScale() {
  // The ratio to a 320-point-wide reference screen, for example 2 on a 640-wide screen.
  return pf::Screen::mainScreen().bounds().width() / 320;
}

double BaseQuestionViewController::heightScale() {
  return pf::Screen::mainScreen().bounds().height() / 480;
}

double BaseQuestionViewController::textHeight(const std::optional<std::string>& text, double fontSize,
                                              double width) {
  // Measures with the system font at that size, wrapping by character within the width and with no
  // height limit; missing text measures as empty.
  return pf::StringDrawing::sizeOfText(text.value_or(std::string()), *pf::Font::systemFont(fontSize),
                                       {width, std::numeric_limits<double>::infinity()}, pf::LineBreakMode::charWrap)
      .height;
}

std::optional<double> BaseQuestionViewController::heightForRowAtIndexPath(pf::TableView&,
                                                                          const pf::IndexPath& indexPath) {
  return rowHeight(indexPath.row);
}

double BaseQuestionViewController::rowOverPictures(long row, double text, size_t pictures) {
  const double w = widthScale(), h = heightScale();
  // Records where this row's pictures start: 20 points in and 20 below the text, both scaled.
  // Filling reads this back through imageOrigin, so it relies on the height being asked before the
  // row is filled.
  cellImageOriginDic[baseQuestionRowKey(row)] = pf::Point(w * 20, text + h * 20);
  // At scale 1, text 40 high with two pictures gives 40 + 70 × 2 + 10 = 190.
  return text + (w * 10 + h * 60) * static_cast<double>(pictures) + w * 10;
}

double BaseQuestionViewController::titleRowHeight(long row, const std::optional<std::string>& text,
                                                  size_t pictures) {
  const double w = widthScale();
  return rowOverPictures(row, textHeight(text, w * 18, w * 280), pictures);
}

double BaseQuestionViewController::optionRowHeight(long row, const std::optional<std::string>& text,
                                                   size_t pictures) {
  const double w = widthScale();
  // Options are measured with a smaller font and a narrower width than the title, both scaled by
  // screen width.
  return rowOverPictures(row, textHeight(text, w * 16, w * 235), pictures);
}

double BaseQuestionViewController::textRowHeight() {
  // The text row has a fixed height: at scale 1 it is 120 + 10 = 130.
  return heightScale() * 120 + widthScale() * 10;
}

pf::Point BaseQuestionViewController::imageOrigin(long row) const {
  const auto found = cellImageOriginDic.find(baseQuestionRowKey(row));
  // A row that was never measured gets its pictures at the cell's top left.
  return found == cellImageOriginDic.end() ? pf::Point(0, 0) : found->second;
}

// Rows.

std::shared_ptr<pf::TableViewCell> BaseQuestionViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                     const pf::IndexPath& indexPath) {
  const std::string identifier = cellIdentifier(indexPath.row);
  // The identifier doubles as the nib name, so a new cell is loaded from the nib of the same name.
  auto cell = tableView.dequeueReusableCellWithIdentifier(identifier);
  if (!cell) {
    cell = ViewUtil::viewWithNibName<pf::TableViewCell>(identifier);
    cell->setReuseIdentifier(identifier);
  }
  fillCell(*cell, indexPath.row);
  return cell;
}

void BaseQuestionViewController::fillTitle(EmsQuestionTitleCell& cell, long row, const std::optional<std::string>& text,
                                           const std::vector<std::string>& pictures) {
  if (auto label = cell.contentLabel.lock()) label->setText(text.value_or(""));
  // Title rows are never read-only.
  cell.setReadonly(false);
  cell.initAndAddImageViews(pictures, imageOrigin(row));
  zoomPicturesOf(cell);
}

void BaseQuestionViewController::fillOption(EmsQuestionItemCell& cell, long row, const std::optional<std::string>& text,
                                            bool readonly, bool selected, const std::vector<std::string>& pictures) {
  if (auto label = cell.contentLabel.lock()) label->setText(text.value_or(""));
  cell.setReadonly(readonly);
  // The choice is shown by the cell's own radio or check mark, not by the table's highlight.
  cell.setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
  cell.cellType = choosesMany() ? EmsQuestionItemCell::kCheckBox : EmsQuestionItemCell::kRadio;
  cell.setOptionSeleted(selected);
  cell.refreshSelectionImageView();
  cell.initAndAddImageViews(pictures, imageOrigin(row));
  zoomPicturesOf(cell);
}

void BaseQuestionViewController::fillTextRow(EmsQuestionTextViewCell& cell, const std::optional<std::string>& text,
                                             bool readonly) {
  if (auto field = cell.contentTextView.lock()) {
    field->layer()->setBorderWidth(1);
    field->layer()->setBorderColor(pf::Color::lightGray());
    field->setText(text.value_or(""));
    // The controller becomes the text view's delegate, so edits in this row reach it.
    field->setDelegate(sharedAs<pf::TextViewDelegate>());
  }
  cell.setReadonly(readonly);
}

void BaseQuestionViewController::markChoice(pf::TableView& tableView, long option, std::optional<long> previous) {
  // A different option chosen before is unmarked and deselected first; choosing the same option
  // again, or having none before, leaves other rows alone.
  if (previous && *previous != option) {
    unmarkChoice(tableView, *previous);
    tableView.deselectRowAtIndexPath(optionPath(*previous), false);
  }
  // Only rows on screen have a cell here; an option off screen gets its mark from fillOption when
  // its row is filled.
  if (auto cell = std::dynamic_pointer_cast<EmsQuestionItemCell>(tableView.cellForRowAtIndexPath(optionPath(option))))
    cell->setOptionSeleted(true);
}

void BaseQuestionViewController::unmarkChoice(pf::TableView& tableView, long option) {
  if (auto cell = std::dynamic_pointer_cast<EmsQuestionItemCell>(tableView.cellForRowAtIndexPath(optionPath(option))))
    cell->setOptionSeleted(false);
}

// Pictures.

void BaseQuestionViewController::zoomPicturesOf(BaseQuestionCell& cell) {
  if (!focusManager) return;
  for (const auto& picture : cell.imageViews()) focusManager->installOnView(picture);
}

std::shared_ptr<const pf::Image> BaseQuestionViewController::photoZoomManagerImageForView(PhotoZoomManager&,
                                                                                        pf::View& view) {
  auto* picture = dynamic_cast<pf::ImageView*>(&view);
  // Views other than image views give no image.
  return picture ? picture->image() : nullptr;
}

std::shared_ptr<pf::ViewController> BaseQuestionViewController::parentViewControllerForPhotoZoomManager(
    PhotoZoomManager&) {
  // The zoom is presented from parentController; the result is null once that controller is gone.
  return parentController.lock();
}

}  // namespace app
