/*
 * Loads its entries once and builds a paged grid under the header, serving as the grid's data
 * source and action delegate. It also registers as the deck's delegate so it hears when the menu
 * closes. Sizes are scaled from a 320 by 480 base screen. Opening the menu and the grid's
 * scrolling share one switch: showAppNavigatorView turns grid scrolling off, GridViewDidScroll
 * reads it so each pull opens the menu only once, and didCloseViewSide turns it back on. Each
 * reused grid cell is rebuilt from its entry in fillItem.
 */
#include "app/controller/cmn/AppPlazaViewController.h"

#include <cmath>

#include "app/controller/cmn/ModuleScreens.h"
#include "app/controller/cmn/OtherApplications.h"
#include "app/model/cmn/MobileApp.h"
#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cmn/UserMobileAppService.h"
#include "core/util/CommonUtil.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"
#include "ui/extension/AlertViewKivExtension.h"
#include "ui/grid/GridView.h"
#include "ui/grid/GridViewCell.h"
#include "ui/grid/GridViewLayoutStrategyFactory.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

constexpr long kPagedLeftToRightLayout = 2;
constexpr long kSwapStyle = 1;

// Both scales compare the screen with the 320 by 480 base: a 375-point-wide screen gives a width
// scale of 1.171875.
double plazaWidthScale() { return pf::Screen::mainScreen().bounds().width() / 320; }
double plazaHeightScale() { return pf::Screen::mainScreen().bounds().height() / 480; }

std::shared_ptr<pf::Image> plazaPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

AppPlazaViewController::AppPlazaViewController() = default;
AppPlazaViewController::AppPlazaViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
AppPlazaViewController::~AppPlazaViewController() = default;

// Pages of six counted as reals: seven entries need a second page.
long AppPlazaViewController::pageCount(size_t entries) {
  // Adding 0.49 before rounding counts any part page as a whole page while exact multiples stay: 6
  // entries give 1.49, rounded to 1; 7 give 1.1667 + 0.49 = 1.6567, rounded to 2; none give 0.49,
  // rounded to 0.
  return std::lround(static_cast<double>(entries) / kItemsPerPage + 0.49);
}

std::optional<std::string> AppPlazaViewController::badgeText(int reminder) {
  // For example, 0 or less gives no badge, 5 gives "5", 99 gives "99" and 100 gives "99+".
  if (reminder < 1) return std::nullopt;
  return reminder > kBadgeLimit ? std::string("99+") : std::to_string(reminder);
}

void AppPlazaViewController::initService() {
  appService_ = std::make_shared<UserMobileAppService>();
  commonService_ = std::make_shared<CommonService>();
}

void AppPlazaViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Also called from viewWillAppear, since the deck may not hold the square yet at load time.
  becomeDeckDelegate();
  resourceArr_ = appService_->getSquareApps();
  const auto header = imgView.lock();
  // Without the header, the grid starts at the top and takes the whole height.
  const double top = header ? header->frame().maxY() : 0;
  const double headerHeight = header ? header->frame().height() : 0;
  const pf::Rect bounds = view()->bounds();
  // The grid fills the space below the header: a 150-high header at the top of a 480-high view
  // leaves a grid at y 150 that is 330 high.
  gridView_ = std::make_shared<GridView>(pf::Rect(0, top, bounds.width(), bounds.height() - headerHeight));
  gridView_->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  gridView_->setBackgroundColor(pf::Color::clear());
  gridView_->setStyle(kSwapStyle);
  // Rounded down to whole points and used both between items and as every edge inset: on a
  // 568-point-high screen, 568 / 480 * 20 = 23.67 gives 23.
  const double spacing = std::floor(plazaHeightScale() * 20);
  gridView_->setItemSpacing(static_cast<long>(spacing));
  gridView_->setMinEdgeInsets(pf::EdgeInsets{spacing, spacing, spacing, spacing});
  gridView_->setCenterGrid(true);
  // A single page still gives under the finger, so pulling it right can open the menu.
  gridView_->setAlwaysBounceHorizontal(true);
  gridView_->setActionDelegate(sharedAs<GridViewActionDelegate>());
  gridView_->setDataSource(sharedAs<GridViewDataSource>());
  gridView_->setLayoutStrategy(GridViewLayoutStrategyFactory::strategyFromType(kPagedLeftToRightLayout));
  view()->addSubview(gridView_);
  if (auto pages = pageControl.lock()) {
    pages->setNumberOfPages(pageCount(resourceArr_.size()));
    pages->setCurrentPage(0);
    pages->setPageIndicatorTintColor(pf::Color::fromWhite(0.75));
    pages->setCurrentPageIndicatorTintColor(pf::Color::fromRgba(0x2F / 255.0, 0x6F / 255.0, 0xB7 / 255.0));
    // The grid was added after the page control, so the control is raised to stay visible over it.
    view()->bringSubviewToFront(pages.get());
  }
  const auto user = commonService_->getCurrentUser();
  if (userName) userName->setText(user ? user->userName : std::nullopt);
  if (currentDate) currentDate->setText(CommonUtil::getCurrentDate() + " " + CommonUtil::getCurrentWeek());
}

// The square can be made before it is placed in the deck; it becomes the delegate once it is there.
void AppPlazaViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  becomeDeckDelegate();
}

void AppPlazaViewController::becomeDeckDelegate() {
  if (auto deck = panelDeckController(*this)) {
    deck->setDelegate(sharedAs<PanelDeckControllerDelegate>());
  }
}

bool AppPlazaViewController::showAppNavigatorView() {
  if (gridView_) {
    // While the menu is open the grid cannot scroll, and GridViewDidScroll reads this so it does
    // not open the menu again.
    gridView_->setScrollEnabled(false);
  }
  if (auto deck = panelDeckController(*this)) {
    // Lets the deck pan again; GridViewDidScroll turns panning off once the grid scrolls normally.
    deck->setPanningMode(DeckPanningFullView);
    deck->toggleLeftView();
  }
  // Always reports true, with or without a deck.
  return true;
}

void AppPlazaViewController::leftTopBtnPressed() { showAppNavigatorView(); }

long AppPlazaViewController::numberOfItemsInGridView(GridView&) { return static_cast<long>(resourceArr_.size()); }

pf::Size AppPlazaViewController::itemSize() const {
  // The base item is 70 by 100 points on the 320 by 480 screen, scaled on each axis.
  return pf::Size(plazaWidthScale() * 70, plazaHeightScale() * 100);
}

pf::Size AppPlazaViewController::sizeForItemsInInterfaceOrientation(GridView&, pf::Application::InterfaceOrientation) {
  return itemSize();
}

std::shared_ptr<GridViewCell> AppPlazaViewController::cellForItemAtIndex(GridView& grid, long index) {
  const pf::Size size = itemSize();
  auto cell = grid.dequeueReusableCell();
  // Only a newly made cell gets a content view, sized to one item; reused cells keep theirs and
  // are refilled below.
  if (!cell) {
    cell = std::make_shared<GridViewCell>();
    auto content = std::make_shared<pf::View>(pf::Rect(0, 0, size.width, size.height));
    content->setBackgroundColor(pf::Color::clear());
    cell->setContentView(content);
  }
  fillItem(cell->contentView(), *resourceArr_.at(index));
  return cell;
}

// A reused cell is emptied first: it shows only the views of the entry it is given now.
void AppPlazaViewController::fillItem(const std::shared_ptr<pf::View>& content, const MobileApp& app) const {
  // The subviews are copied into a new vector because removing a view changes the list being
  // walked.
  for (const auto& old : std::vector(content->subviews())) {
    // A pending web image load is cancelled so it does not keep running for a picture that is
    // being thrown away.
    if (auto picture = std::dynamic_pointer_cast<pf::ImageView>(old)) ImageViewWebCache::cancelCurrentImageLoad(*picture);
    old->removeFromSuperview();
  }
  const double w = plazaWidthScale();
  const double h = plazaHeightScale();
  // The icon is square and as wide as the item, and the name sits 7 points below it.
  const double side = itemSize().width;
  auto icon = std::make_shared<pf::ImageView>(pf::Rect(0, 0, side, side));
  icon->setBackgroundColor(pf::Color::clear());
  // Modules use a bundled picture named from their app code. Other applications load their icon
  // from its URL, showing a default picture until it arrives or when the URL is missing or does
  // not parse.
  if (ModuleScreens::isModule(app)) {
    icon->setImage(plazaPicture(UserMobileAppService::normalImageWithAppCode(app.appCode)));
  } else {
    const std::optional<pf::Url> url = app.appIcon ? pf::Url::parse(*app.appIcon) : std::nullopt;
    ImageViewWebCache::setImageWithURL(icon, url, plazaPicture("CMN_NAVI_default_n.png"));
  }
  content->addSubview(icon);

  auto name = std::make_shared<pf::Label>(pf::Rect(0, side + 7, side, h * 20));
  name->setText(app.appName);
  name->setFont(pf::Font::systemFont(w * 16));
  name->setTextAlignment(pf::TextAlignment::center);
  name->setBackgroundColor(pf::Color::clear());
  name->setTextColor(pf::Color::black());
  name->setHighlightedTextColor(pf::Color::fromRgba(0x08 / 255.0, 0x9D / 255.0, 0xB9 / 255.0));
  content->addSubview(name);

  const std::optional<std::string> badge = badgeText(app.reminder);
  // The badge starts at side - 15 and is 25 wide, so it reaches 10 scaled points past the icon's
  // right edge: with a scale of 1 it spans x 55 to 80 over a 70-wide icon.
  auto badgeBackground = std::make_shared<pf::ImageView>(pf::Rect(side - w * 15, 0, w * 25, h * 25));
  badgeBackground->setImage(plazaPicture("CMN_PLAZ_notify_bg.png"));
  // The badge views are always added but hidden when badgeText gives none, so every cell holds the
  // same set of views.
  badgeBackground->setHidden(!badge);
  content->addSubview(badgeBackground);
  auto number = std::make_shared<pf::Label>(
      pf::Rect(badgeBackground->frame().minX(), badgeBackground->frame().minY(), badgeBackground->frame().width(), h * 21));
  number->setTextColor(pf::Color::white());
  number->setBackgroundColor(pf::Color::clear());
  number->setFont(pf::Font::systemFont(w * 13));
  number->setTextAlignment(pf::TextAlignment::center);
  number->setText(badge.value_or(""));
  number->setHidden(!badge);
  content->addSubview(number);
}

void AppPlazaViewController::didTapOnItemAtIndex(GridView&, long index) {
  // Taps outside the entries are ignored.
  if (index < 0 || static_cast<size_t>(index) >= resourceArr_.size()) return;
  const auto app = resourceArr_[index];
  if (!ModuleScreens::isModule(*app)) return openOtherApplication(*app);
  auto screen = ModuleScreens::screenWithAppCode(*appService_, app->appCode);
  // A module without a screen, or a missing deck, leaves the square as it is.
  if (auto deck = panelDeckController(*this); screen && deck) deck->setCenterController(screen);
}

void AppPlazaViewController::openOtherApplication(const MobileApp& app) {
  if (OtherApplications::launch(app)) return;
  // Blocks until the alert is answered; only kInstallButtonIndex opens the store page.
  const auto alert = AlertViewKivExtension::initWithMsg(OtherApplications::kNotInstalledMessage, 2, {});
  if (AlertViewKivExtension::showModal(alert) == kInstallButtonIndex) OtherApplications::openStorePage(app.iosAppId);
}

// Pulling the first page right opens the menu once; any other scroll pages the grid, not the deck.
void AppPlazaViewController::GridViewDidScroll(GridView& grid) {
  auto deck = panelDeckController(*this);
  // A negative x offset means the first page was pulled past its left edge.
  if (grid.contentOffset().x < 0) {
    // Opens the menu only while the grid can scroll and the left side is closed, so one pull opens
    // it once even as scroll events keep coming.
    if (grid.isScrollEnabled() && deck && deck->isSideClosed(DeckSide::Left)) showAppNavigatorView();
  } else if (deck) {
    // Any ordinary scroll stops the deck from panning, so drags page the grid instead.
    deck->setPanningMode(DeckPanningNone);
  }
  const double width = grid.bounds().width();
  // A zero width is skipped so the page is never divided by it.
  if (auto pages = pageControl.lock(); pages && width > 0) {
    // The zero-based page is the offset divided by the page width, rounded down and never below 0:
    // an offset of 640 on a 320-wide grid gives page 2.
    pages->setCurrentPage(static_cast<long>(std::max(0.0, grid.contentOffset().x) / width));
  }
}

void AppPlazaViewController::didCloseViewSide(PanelDeckController&, DeckSide, bool) {
  // Ends the hold set in showAppNavigatorView, whichever side closes.
  if (gridView_) gridView_->setScrollEnabled(true);
}

}  // namespace app
