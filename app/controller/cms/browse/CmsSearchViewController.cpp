/*
 * Places a search history table, with this screen as its data source and delegate, over an
 * embedded results list, and `showHistory` switches between the two. A search comes either from
 * the bar's search button or from a tap on a history row. Both paths go through
 * `updateTableResourceWithText`, which records the text in the history service, shows the results
 * and starts their refresh with that text. Frames below the bar are recomputed on each appearance,
 * and the history is reread from the service whenever it may be shown.
 */
#include "app/controller/cms/browse/CmsSearchViewController.h"

#include <algorithm>

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cms/browse/CmsSearchResultTableViewController.h"
#include "app/controller/cms/browse/CmsSearchViewDelegate.h"
#include "app/model/cms/CmsSearchInfo.h"
#include "app/service/cms/CmsSearchService.h"
#include "app/util/ViewUtil.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/Label.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

CmsSearchViewController::CmsSearchViewController() = default;
CmsSearchViewController::CmsSearchViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
CmsSearchViewController::~CmsSearchViewController() = default;

void CmsSearchViewController::initService() {
  searchService = std::make_shared<CmsSearchService>(sharedAs<ServiceDelegate>());
}

void CmsSearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  setShowBackBtn(false);
  auto self = sharedAs<CmsSearchViewController>();
  auto results = std::make_shared<CmsSearchResultTableViewController>();
  CmnEmbeddedChild::embed(*this, results, resultContainer.lock());
  // A course opened from the results reaches `tableViewDidSelectItem`, which locks the side menu.
  results->courseDelegate = std::weak_ptr<CmsCourseTableViewDelegate>(self);
  searchResultTableViewController = results;
  if (auto history = tableView.lock()) {
    history->setDataSource(std::weak_ptr<pf::TableViewDataSource>(self));
    history->setDelegate(std::weak_ptr<pf::TableViewDelegate>(self));
    history->setBackgroundColor(pf::Color::clear());
  }
  // The screen starts on the history, with the results and their container hidden.
  showHistory(true);
  auto bar = mainSearchBar.lock();
  if (!bar) return;
  bar->setDelegate(std::weak_ptr<pf::SearchBarDelegate>(self));
  bar->setTintColor(ColorExpanded::colorWithRGBHex(kSearchBarTint));
  // On a pad no keyboard-hide button is added.
  if (pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad) return;
  std::weak_ptr<CmsSearchViewController> weak = self;
  bar->textField();  // the bar lays its field in lazily
  // Every text field among the bar's subviews gets a keyboard button that resigns the bar through
  // `editDone`. The closure holds only a weak reference to this screen.
  for (const auto& subview : bar->subviews()) {
    if (!std::dynamic_pointer_cast<pf::TextField>(subview)) continue;
    ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(subview, true, weak, [weak] {
      if (auto screen = weak.lock()) screen->editDone();
    });
  }
}

void CmsSearchViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto bar = mainSearchBar.lock()) {
    // Each appearance drops the keyboard and clears the text left from the last search.
    bar->resignFirstResponder();
    bar->setText(std::string());
  }
  layoutBelowSearchBar();
  reloadHistory();
  if (auto root = searchDelegate.lock()) root->enableAppNavigator();
}

void CmsSearchViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // The layout runs again once the view is on screen, so the frames follow the bounds it has then.
  layoutBelowSearchBar();
}

void CmsSearchViewController::layoutBelowSearchBar() {
  auto bar = mainSearchBar.lock();
  if (!bar) return;
  const pf::Rect bounds = view()->bounds();
  // With the bar ending at y 44 in a 480-high view, the results take y 44 and height 436. The
  // caption moves to y 50; if it is 20 high, the history starts at y 74 with height 406. `max`
  // keeps heights at zero or more when the bar ends below the bounds.
  const double top = bar->frame().maxY();
  auto below = [&](const std::shared_ptr<pf::View>& part, double y) {
    if (part) part->setFrame(pf::Rect(part->frame().minX(), y, part->frame().width(), std::max(0.0, bounds.height() - y)));
  };
  below(resultContainer.lock(), top);
  double historyTop = top;
  if (auto caption = searchLabel.lock()) {
    caption->setFrame(pf::Rect(caption->frame().minX(), top + 6, caption->frame().width(), caption->frame().height()));
    historyTop = caption->frame().maxY() + 4;
  }
  below(tableView.lock(), historyTop);
}

void CmsSearchViewController::reloadHistory() {
  // Reread from the service each time, so a search just made appears in the list.
  searchArr = searchService->findAllCourseSearchInfo();
  if (auto history = tableView.lock()) history->reloadData();
}

void CmsSearchViewController::showHistory(bool show) {
  if (auto history = tableView.lock()) history->setHidden(!show);
  if (auto caption = searchLabel.lock()) caption->setHidden(!show);
  // The results table is hidden exactly when the history is shown, and the reverse.
  if (auto results = searchResultTableViewController.lock()) results->tableView()->setHidden(show);
  // The results' container lies over the history: hidden with them, or it takes the history's touches.
  if (auto container = resultContainer.lock()) container->setHidden(show);
}

bool CmsSearchViewController::showsResults() const {
  auto results = searchResultTableViewController.lock();
  // False when the results list is gone or its table is hidden.
  return results && !results->tableView()->isHidden();
}

void CmsSearchViewController::searchBarTextDidBeginEditing(pf::SearchBar&) {
  showHistory(true);
  reloadHistory();
}

void CmsSearchViewController::searchBarSearchButtonClicked(pf::SearchBar& bar) {
  updateTableResourceWithText(bar.text());
}

void CmsSearchViewController::editDone() {
  if (auto bar = mainSearchBar.lock()) bar->resignFirstResponder();
}

void CmsSearchViewController::updateTableResourceWithText(const std::string& text) {
  auto bar = mainSearchBar.lock();
  if (bar) bar->resignFirstResponder();
  // The text is stored in the history before the search starts, so it shows up the next time the
  // history is shown.
  searchService->updateCourseSearchTableWithSearchStr(text);
  showHistory(false);
  auto results = searchResultTableViewController.lock();
  if (!results) return;
  // The bar's text wins. For a history tap it is the same text, because the bar was set just
  // before.
  results->searchKey = bar ? bar->text() : text;
  // If the results list is still loading an earlier search, it runs this one after that one
  // answers.
  results->willBeginRefreshData();
  results->refreshData();
}

long CmsSearchViewController::numberOfRowsInSection(pf::TableView&, long) {
  return static_cast<long>(searchArr.size());
}

std::shared_ptr<pf::TableViewCell> CmsSearchViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                 const pf::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier(kHistoryCellIdentifier);
  // A new cell is made only when none can be reused.
  if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCell::CellStyle::Default, std::string(kHistoryCellIdentifier));
  const auto& info = searchArr.at(indexPath.row);
  cell->textLabel()->setText(info->title.value_or(""));
  // Font size scales with screen width: 16 at 320 points wide, 18.75 at 375.
  cell->textLabel()->setFont(pf::Font::systemFont(pf::Screen::mainScreen().bounds().width() / 320 * 16));
  return cell;
}

std::optional<double> CmsSearchViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  // Row height scales with screen height: 50 at 480 points high, about 69.5 at 667.
  return pf::Screen::mainScreen().bounds().height() / 480 * 50;
}

void CmsSearchViewController::willDisplayCell(pf::TableView&, pf::TableViewCell& cell, const pf::IndexPath&) {
  cell.setBackgroundColor(pf::Color::clear());
}

void CmsSearchViewController::didSelectRowAtIndexPath(pf::TableView& table, const pf::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  // Rows outside the history list are ignored.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= searchArr.size()) return;
  const std::string text = searchArr[indexPath.row]->title.value_or("");
  if (auto bar = mainSearchBar.lock()) bar->setText(text);
  updateTableResourceWithText(text);
}

void CmsSearchViewController::tableViewDidSelectItem() {
  // Choosing a course in the results locks the side menu; it is enabled again in `viewWillAppear`.
  if (auto root = searchDelegate.lock()) root->disableAppNavigator();
}

}  // namespace app
