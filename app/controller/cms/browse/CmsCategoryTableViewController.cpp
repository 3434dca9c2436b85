/*
 * Shared base of the category lists. categoryArr holds the categories shown and is refilled from
 * parentCategory's children on each appearance, and categoryAt gives bounds-checked access to it
 * for the row builders. categoryCell picks the row kind by whether a category has children, and
 * plainCell builds the single-name row. Both reuse dequeued cells and give new ones an optional
 * selected-row picture. Row height is fixed on phones and scaled with screen height on pads.
 */
#include "app/controller/cms/browse/CmsCategoryTableViewController.h"

#include "app/controller/cms/browse/CmsCategoryCell.h"
#include "app/controller/cms/browse/CmsCategoryTableViewCell.h"
#include "app/model/cms/Category.h"
#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

void cmsCategoryGiveSelectedPicture(pf::TableViewCell& cell) {
  // The image fills the background view and grows with it, so it keeps covering the cell if the
  // cell's size changes.
  auto background = std::make_shared<pf::View>(cell.frame());
  auto picture = std::make_shared<pf::ImageView>(pf::Rect(0, 0, cell.frame().width(), cell.frame().height()));
  // The image is looked up at the main screen's scale.
  picture->setImage(pf::Image::named(CmsCategoryTableViewController::kCellBackground, pf::Screen::mainScreen().scale()));
  picture->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  background->addSubview(picture);
  cell.setSelectedBackgroundView(background);
}

}  // namespace

void CmsCategoryTableViewController::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Without a parentCategory, categoryArr and the table are left as they are.
  if (!parentCategory) return;
  // A copy of the child list, taken on each appearance, so a panel handed a different category
  // shows it.
  categoryArr = parentCategory->childCategories;
  tableView()->reloadData();
}

long CmsCategoryTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(categoryArr.size());
}

std::shared_ptr<Category> CmsCategoryTableViewController::categoryAt(long index) const {
  // Negative or past-the-end indexes return null, which the callers turn into an empty cell or no
  // action.
  if (index < 0 || static_cast<size_t>(index) >= categoryArr.size()) return nullptr;
  return categoryArr[index];
}

std::shared_ptr<pf::TableViewCell> CmsCategoryTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                        const pf::IndexPath& indexPath) {
  auto category = categoryAt(indexPath.row);
  if (!category) return std::make_shared<pf::TableViewCell>();
  return categoryCell(tableView, *category, false);
}

std::shared_ptr<pf::TableViewCell> CmsCategoryTableViewController::categoryCell(pf::TableView& tableView,
                                                                               const Category& category,
                                                                               bool selectedPicture) {
  // A category with no children becomes a plain name row. One with children shows its name and its
  // sub-category count; for example, 4 children show "4".
  if (category.childCategories.empty())
    return plainCell(tableView, CmsCategoryTableViewCell::kReuseIdentifier, category.categoryName.value_or(""),
                     selectedPicture);
  auto cell = std::dynamic_pointer_cast<CmsCategoryCell>(
      tableView.dequeueReusableCellWithIdentifier(CmsCategoryCell::kReuseIdentifier));
  if (!cell) {
    cell = ViewUtil::view<CmsCategoryCell>();
    cell->setReuseIdentifier(std::string(CmsCategoryCell::kReuseIdentifier));
    // The picture is added only when a cell is first made, so a reused cell keeps whatever
    // background it already had.
    if (selectedPicture) cmsCategoryGiveSelectedPicture(*cell);
  }
  // Outlets that did not load leave that part of the cell unfilled.
  if (auto title = cell->titleLabel.lock()) title->setText(category.categoryName.value_or(""));
  if (auto count = cell->subCategoryNum.lock())
    count->setText(pf::format("%i", static_cast<int>(category.childCategories.size())));
  return cell;
}

std::shared_ptr<pf::TableViewCell> CmsCategoryTableViewController::plainCell(pf::TableView& tableView,
                                                                            const std::string& identifier,
                                                                            const std::string& name,
                                                                            bool selectedPicture) {
  // identifier is "Cell" for category rows and "RootCell" for the 全部课程 row, so the two kinds are
  // reused separately.
  auto cell = std::dynamic_pointer_cast<CmsCategoryTableViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    cell = ViewUtil::view<CmsCategoryTableViewCell>();
    cell->setReuseIdentifier(identifier);
    if (selectedPicture) cmsCategoryGiveSelectedPicture(*cell);
  }
  if (auto title = cell->titleLabel.lock()) title->setText(name);
  return cell;
}

std::optional<double> CmsCategoryTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // On a pad, kRowHeight is scaled by screen height over 480: a 1024-point-high screen gives 1024
  // / 480, about 2.13 times kRowHeight.
  if (pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad)
    return pf::Screen::mainScreen().bounds().height() / 480 * kRowHeight;
  return kRowHeight;
}

// Selection does nothing in the base; the menu and panel lists override it.
void CmsCategoryTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {}

}  // namespace app
