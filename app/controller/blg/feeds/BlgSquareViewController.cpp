/*
 * Builds the square when its view loads: two list controllers created in code and embedded as
 * children below the segment buttons, only one of them visible at a time. setCurrentBtnIndex
 * switches segments: it records the segment, enables the other button, shows the matching list and
 * reruns the field's search on it. A search reaches a list as setSearchStr followed by
 * refreshData, started from the return key or the search button; the keyboard bar only clears. Row
 * taps lock menu dragging through the delegate and viewWillAppear unlocks it again.
 */
#include "app/controller/blg/feeds/BlgSquareViewController.h"

#include <algorithm>

#include "app/controller/blg/feeds/BlgSquareViewControllerDelegate.h"
#include "app/controller/blg/feeds/SearchBlogViewController.h"
#include "app/controller/blg/feeds/SearchPeopleViewController.h"
#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Toolbar.h"
#include "ui/extension/ColorExpanded.h"

namespace app {

BlgSquareViewController::BlgSquareViewController() = default;
BlgSquareViewController::BlgSquareViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}
BlgSquareViewController::~BlgSquareViewController() = default;

void BlgSquareViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setShowBackBtn(false);
  setNavgationItemTitle(kTitle);
  auto self = sharedAs<BaseTableViewControllerdelegate>();
  blogList_ = std::make_shared<SearchBlogViewController>();
  // blogList_ and peopleList_ own the lists; the public weak fields set below point to the same
  // two controllers.
  CmnEmbeddedChild::embed(*this, blogList_, nullptr);
  placeList(*blogList_->view());
  blogList_->baseTableViewDelegate = self;
  // The lists get this screen's parentController as it is when the view loads.
  blogList_->parentController = parentController;
  peopleList_ = std::make_shared<SearchPeopleViewController>();
  CmnEmbeddedChild::embed(*this, peopleList_, nullptr);
  placeList(*peopleList_->view());
  peopleList_->baseTableViewDelegate = self;
  peopleList_->parentController = parentController;
  searchBlgTableViewController = blogList_;
  searchPeopleTableViewController = peopleList_;
  // Segment buttons are styled only when their outlets are alive.
  for (const auto& button : {leftBtn.lock(), rightBtn.lock()})
    if (button) styleSegment(*button);
  if (auto field = searchTextField.lock()) {
    field->setDelegate(sharedAs<pf::TextFieldDelegate>());
    // The keyboard bar is installed only when the device is not a Pad.
    if (pf::Device::currentDevice().userInterfaceIdiom() != pf::Device::Idiom::Pad) installKeyboardBar(*field);
  }
  // Segment 0 is selected first and the blog list loads at once; the people list waits until its
  // segment first shows.
  setCurrentBtnIndex(0);
  blogList_->willBeginRefreshData();
  blogList_->refreshData();
}

// The lists fill the screen below the segment buttons, as far below them as the segments are below
// the field, and keep that place as the screen resizes.
void BlgSquareViewController::placeList(pf::View& list) {
  const double top = listTop();
  const pf::Rect bounds = view()->bounds();
  list.setFrame(pf::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
  list.setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
}

double BlgSquareViewController::listTop() const {
  auto segment = leftBtn.lock();
  if (!segment) return 0;
  auto field = searchTextField.lock();
  // The list sits as far below the segments as the segments sit below the field: with the field
  // ending at 40 and the segment spanning 48 to 78, the gap is 8 and the list starts at 86;
  // without a field or with overlap the gap is 0, and without a segment the list starts at 0.
  const double gap = field ? std::max(0.0, segment->frame().minY() - field->frame().maxY()) : 0;
  return segment->frame().maxY() + gap;
}

void BlgSquareViewController::styleSegment(pf::Button& button) {
  const double scale = pf::Screen::mainScreen().scale();
  button.setBackgroundImage(pf::Image::named("BLG_BPLA_tab_button_n.png", scale), pf::Control::kNormal);
  button.setBackgroundImage(pf::Image::named("BLG_BPLA_tab_button_p.png", scale), pf::Control::kHighlighted);
  // The chosen segment is the disabled button, so the disabled state uses the pressed background
  // and the chosen title color.
  button.setBackgroundImage(pf::Image::named("BLG_BPLA_tab_button_p.png", scale), pf::Control::kDisabled);
  const pf::Color chosen = ColorExpanded::colorWithRGBHex(kChosenTitleRGB);
  button.setTitleColor(chosen, pf::Control::kHighlighted);
  button.setTitleColor(chosen, pf::Control::kDisabled);
}

void BlgSquareViewController::installKeyboardBar(pf::TextField& field) {
  // The bar is 30 high and as wide as the main screen.
  auto bar = std::make_shared<pf::Toolbar>(pf::Rect(0, 0, pf::Screen::mainScreen().bounds().width(), 30));
  bar->setBarStyle(pf::Toolbar::BarStyle::BlackTranslucent);
  // The flexible space pushes the Done button to the right edge.
  auto space = std::make_shared<pf::BarButtonItem>(pf::BarButtonItem::SystemItem::FlexibleSpace, std::weak_ptr<void>(),
                                                   pf::BarButtonItem::Action());
  // The Done action holds the controller weakly, so the bar does not keep it alive, and a tap does
  // nothing once it is gone.
  std::weak_ptr<BlgSquareViewController> weak = sharedAs<BlgSquareViewController>();
  auto done = std::make_shared<pf::BarButtonItem>(std::string(kHideKeyboardTitle), pf::BarButtonItem::Style::Done, weak,
                                                  [weak](pf::BarButtonItem&) {
                                                    if (auto self = weak.lock()) self->editDone();
                                                  });
  bar->setItems({space, done});
  field.setInputAccessoryView(bar);
}

void BlgSquareViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  if (auto delegate = blgSquareDelegate.lock()) delegate->blgSquareViewEnableAppNavigator();
}

void BlgSquareViewController::setCurrentBtnIndex(int index) {
  currentBtnIndex_ = index;
  auto left = leftBtn.lock();
  auto right = rightBtn.lock();
  // Index 1 enables the left button, disables the chosen right one and shows the people list;
  // index 0 does the opposite.
  if (index == 1) {
    if (left) left->setEnabled(true);
    if (right) right->setEnabled(false);
    blogList_->view()->setHidden(true);
    peopleList_->view()->setHidden(false);
    // A null users array means the people list has never loaded.
    if (!peopleList_->usersArr) {
      // The first load of the people list is already the search: a second refresh would be refused.
      auto field = searchTextField.lock();
      if (field && !field->text().empty()) peopleList_->setSearchStr(field->text());
      peopleList_->willBeginRefreshData();
      peopleList_->refreshData();
      return;
    }
  } else if (index == 0) {
    if (left) left->setEnabled(false);
    if (right) right->setEnabled(true);
    blogList_->view()->setHidden(false);
    peopleList_->view()->setHidden(true);
  } else {
    // Any other index is stored but changes nothing shown, and searchBtnPressed ignores it.
    return;
  }
  loadResourceWithButtonIndex();
}

void BlgSquareViewController::loadResourceWithButtonIndex() {
  auto field = searchTextField.lock();
  // With an empty field nothing runs, and the shown list keeps its current filter.
  if (field && !field->text().empty()) searchBtnPressed();
}

void BlgSquareViewController::searchBlogBtnPressed() { setCurrentBtnIndex(0); }

void BlgSquareViewController::searchPeopleBtnPressed() { setCurrentBtnIndex(1); }

void BlgSquareViewController::searchBtnPressed() {
  auto field = searchTextField.lock();
  if (!field) return;
  field->resignFirstResponder();
  // Empty text becomes no filter, so searching with an empty field clears the search.
  const std::optional<std::string> text =
      field->text().empty() ? std::nullopt : std::optional<std::string>(field->text());
  // Only the shown list is refreshed; the other keeps its old filter until its segment is chosen,
  // which reruns the search when the field has text.
  if (currentBtnIndex_ == 0) {
    blogList_->setSearchStr(text);
    blogList_->refreshData();
  } else if (currentBtnIndex_ == 1) {
    peopleList_->setSearchStr(text);
    peopleList_->refreshData();
  }
}

bool BlgSquareViewController::textFieldShouldReturn(pf::TextField& field) {
  field.resignFirstResponder();
  searchBtnPressed();
  return true;
}

void BlgSquareViewController::editDone() {
  if (auto field = searchTextField.lock()) {
    field->resignFirstResponder();
    field->setText(std::nullopt);
  }
  // Both filters are cleared without a refresh, so the lists keep their rows until they next
  // refresh.
  blogList_->setSearchStr(std::nullopt);
  peopleList_->setSearchStr(std::nullopt);
}

void BlgSquareViewController::tableViewDidSelectRow(const pf::IndexPath&) {
  // Tapping a row locks dragging the menu open; viewWillAppear unlocks it when this screen shows
  // again.
  if (auto delegate = blgSquareDelegate.lock()) delegate->blgSquareViewDisableAppNavigator();
}

}  // namespace app
