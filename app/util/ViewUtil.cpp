/*
 * Screens and the navigation controller are made by factories registered by name in one
 * process-wide registry guarded by a mutex. Lookups copy a factory out under the lock and call it
 * after unlocking. Nib names gain a tablet suffix on a tablet, and an edition prefix when that
 * file exists in the main bundle. Other helpers set up table views, keyboard bars and tab items,
 * and measure text.
 */
#include "app/util/ViewUtil.h"

#include <limits>
#include <map>
#include <mutex>

#include "core/util/FileTool.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/foundation/Utf16.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"

namespace app {

namespace {

// A single static instance holds both the factory map and the navigation factory, and the one
// mutex guards both.
struct ScreenRegistry {
  std::mutex mutex;
  std::map<std::string, ViewUtil::ScreenFactory> factories;
  ViewUtil::NavigationFactory navigation;
};

ScreenRegistry& screenRegistry() {
  static ScreenRegistry instance;
  return instance;
}

bool onTablet() {
  return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
}

// The class or file name with the tablet suffix where the idiom asks for it.
std::string forIdiom(const std::string& name) {
  return onTablet() ? name + ViewUtil::kTabletSuffix : name;
}

// Instantiates the nib with the owner and takes its first top-level object. An empty nib, or a
// first object that is not a view, throws ContractViolation naming the nib's path.
std::shared_ptr<pf::View> firstViewOf(const std::string& nibName, const pf::ObjectPtr& owner) {
  const auto nib = pf::Nib::nibWithNibName(nibName);
  const auto objects = nib->instantiateWithOwner(owner);
  auto view = objects.empty() ? nullptr : std::dynamic_pointer_cast<pf::View>(objects.front());
  if (!view) throw pf::ContractViolation("The interface file " + nib->path() + " begins with no view");
  return view;
}

}  // namespace

void ViewUtil::registerScreenClass(const std::string& className, ScreenFactory factory) {
  std::lock_guard lock(screenRegistry().mutex);
  // Registering a name again replaces its factory.
  screenRegistry().factories[className] = std::move(factory);
}

bool ViewUtil::isScreenClassRegistered(const std::string& className) {
  std::lock_guard lock(screenRegistry().mutex);
  return screenRegistry().factories.contains(className);
}

// Clears the screen factories and the navigation factory together, so later lookups throw until
// something registers again.
void ViewUtil::resetScreenClasses() {
  std::lock_guard lock(screenRegistry().mutex);
  screenRegistry().factories.clear();
  screenRegistry().navigation = nullptr;
}

void ViewUtil::registerNavigationController(NavigationFactory factory) {
  std::lock_guard lock(screenRegistry().mutex);
  screenRegistry().navigation = std::move(factory);
}

pf::ObjectPtr ViewUtil::navigationControllerWithRoot(const pf::ObjectPtr& rootViewController) {
  // The factory is copied under the lock and called outside it. A factory that itself registers or
  // looks up screens therefore does not block on the non-recursive mutex.
  NavigationFactory factory;
  {
    std::lock_guard lock(screenRegistry().mutex);
    factory = screenRegistry().navigation;
  }
  if (!factory) throw pf::ContractViolation("No navigation controller class is registered");
  return factory(rootViewController);
}

// First tries the edition-prefixed form of the idiom-adjusted name. That form is used only when a
// file with the nib extension exists at the top of the main bundle; otherwise the idiom-adjusted
// name is returned.
std::string ViewUtil::nibNameOfClass(const std::string& className) {
  const std::string base = forIdiom(className);
  const std::string edition = kEditionPrefix + base;
  const std::string editionFile = pf::Bundle::mainBundle()->bundlePath() + "/" + edition + "." + pf::Nib::kExtension;
  return FileTool::fileExistAtPath(editionFile) ? edition : base;
}

pf::ObjectPtr ViewUtil::viewControllerFromNibOfClass(const std::string& className) {
  return viewControllerOfClass(className, nibNameOfClass(className));
}

pf::ObjectPtr ViewUtil::viewControllerOfClass(const std::string& className, const std::string& nibName) {
  ScreenFactory factory;
  {
    std::lock_guard lock(screenRegistry().mutex);
    const auto it = screenRegistry().factories.find(className);
    if (it == screenRegistry().factories.end()) {
      // The exception is thrown while the lock is held, and lock_guard releases the lock as the
      // stack unwinds.
      throw pf::ContractViolation("No screen class named " + className + " is registered");
    }
    factory = it->second;
  }
  return factory(nibName);
}

std::shared_ptr<pf::View> ViewUtil::viewFromNib(const std::string& className, const pf::ObjectPtr& owner) {
  return firstViewOf(nibNameOfClass(className), owner);
}

std::shared_ptr<pf::View> ViewUtil::viewFromNibOfClass(const std::string& className) {
  return viewFromNib(className, nullptr);
}

// Unlike viewFromNib, this name gets the tablet suffix but never the edition prefix.
std::shared_ptr<pf::View> ViewUtil::viewFromNibWithNibName(const std::string& nibName, const pf::ObjectPtr& owner) {
  return firstViewOf(forIdiom(nibName), owner);
}

// If the first dequeue yields nothing, the idiom-adjusted nib is registered under the class name
// as the reuse identifier, and the dequeue is tried again.
std::shared_ptr<pf::TableViewCell> ViewUtil::tableViewCellWithClass(const std::string& className,
                                                                    pf::TableView& tableView) {
  if (auto cell = tableView.dequeueReusableCellWithIdentifier(className)) return cell;
  tableView.registerNib(pf::Nib::nibWithNibName(forIdiom(className)), className);
  return tableView.dequeueReusableCellWithIdentifier(className);
}

// Only builds the message and throws. Judging that the cell is of the wrong class is left to the
// caller.
void ViewUtil::throwNotACellOf(const std::string& className) {
  throw pf::ContractViolation("the interface file of cell class '" + className + "' makes no " + className);
}

void ViewUtil::throwNotAViewOf(const std::string& className, const pf::View& made, const std::string& file) {
  throw pf::ContractViolation("the interface file '" + file + "' makes a " + made.className() + ", not a " +
                              className);
}

// Delegate and data source are passed on as weak references, so something else must keep them
// alive. The backdrop image is loaded at the main screen's scale.
void ViewUtil::configForTableView(pf::TableView& tableView, std::weak_ptr<pf::TableViewDelegate> delegate,
                                  std::weak_ptr<pf::TableViewDataSource> dataSource) {
  tableView.setDelegate(std::move(delegate));
  tableView.setDataSource(std::move(dataSource));
  tableView.setSeparatorStyle(pf::TableView::SeparatorStyle::SingleLine);
  tableView.setBackgroundColor(pf::Color::clear());
  auto backdrop = std::make_shared<pf::ImageView>();
  backdrop->setImage(pf::Image::named("CMN_BASE_bg.png", pf::Screen::mainScreen().scale()));
  tableView.setBackgroundView(backdrop);
}

void ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(const std::shared_ptr<pf::View>& field, bool shouldShow,
                                                         std::weak_ptr<void> target,
                                                         std::function<void()> hideKeyBoard) {
  // With shouldShow false nothing is touched, so a bar set earlier stays in place.
  if (!shouldShow) return;
  // The bar is 30 points high and as wide as the main screen. The flexible space pushes the "隐藏键盘"
  // button to the right end.
  auto bar = std::make_shared<pf::Toolbar>(pf::Rect(0, 0, pf::Screen::mainScreen().bounds().width(), 30));
  bar->setBarStyle(pf::Toolbar::BarStyle::BlackTranslucent);
  auto space = std::make_shared<pf::BarButtonItem>(pf::BarButtonItem::SystemItem::FlexibleSpace, std::weak_ptr<void>(),
                                                   pf::BarButtonItem::Action());
  auto hide = std::make_shared<pf::BarButtonItem>(
      std::optional<std::string>("隐藏键盘"), pf::BarButtonItem::Style::Done, std::move(target),
      [hideKeyBoard = std::move(hideKeyBoard)](pf::BarButtonItem&) {
        // An empty hideKeyBoard makes the button do nothing.
        if (hideKeyBoard) hideKeyBoard();
      });
  bar->setItems({space, hide});
  // Only a text view or a text field gets the bar; any other view is left as it is.
  if (auto textView = std::dynamic_pointer_cast<pf::TextView>(field)) textView->setInputAccessoryView(bar);
  if (auto textField = std::dynamic_pointer_cast<pf::TextField>(field)) textField->setInputAccessoryView(bar);
}

// Normal titles use the 15-point system font with no colour, and highlighted titles use blue with
// no font. The title is shifted by 7 horizontally and -14 vertically.
void ViewUtil::configTabBarItemSelectionImage(std::shared_ptr<const pf::Image> image, int top, int left, int bottom,
                                              int right, pf::TabBarItem& item) {
  item.setImage(std::move(image));
  item.setTitleTextAttributes({pf::Font::systemFont(15), std::nullopt}, pf::Control::kNormal);
  item.setTitlePositionAdjustment({7, -14});
  item.setImageInsets(pf::EdgeInsets{double(top), double(left), double(bottom), double(right)});
  item.setTitleTextAttributes({nullptr, pf::Color::blue()}, pf::Control::kHighlighted);
}

std::shared_ptr<pf::ViewController> ViewUtil::getWindowRootViewController() {
  // Uses the root of the first window rather than the key window's, and answers null when there is
  // no window.
  const auto windows = pf::Application::sharedApplication().windows();
  return windows.empty() ? nullptr : windows.front()->rootViewController();
}

std::shared_ptr<pf::Window> ViewUtil::getKeyWindow() {
  return pf::Application::sharedApplication().keyWindow();
}

bool ViewUtil::checkTopicInput(const std::optional<std::string>& text, unsigned maxTopics,
                               unsigned maxTopicLength) {
  // Null, empty or whitespace-only input passes. Full-width commas become ASCII ones before
  // splitting, so "a，b,c" is three topics. Having more pieces than maxTopics fails, and so does
  // any trimmed piece longer than maxTopicLength UTF-16 units. Empty pieces count toward the limit
  // but skip the length check.
  if (!text || pf::text::trimWhitespaceAndNewlines(*text).empty()) return true;
  const auto pieces = pf::text::split(pf::text::replaceAll(*text, "，", ","), ",");
  if (pieces.size() > maxTopics) return false;
  for (const auto& piece : pieces) {
    const std::string trimmed = pf::text::trimWhitespaceAndNewlines(piece);
    if (!trimmed.empty() && pf::utf16::length(trimmed) > maxTopicLength) return false;
  }
  return true;
}

std::shared_ptr<pf::ViewController> ViewUtil::controllerOfView(const pf::View& view) {
  // Starts from the superview, so the view's own next responder is never checked. The first
  // ancestor whose next responder is a view controller wins.
  for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (auto controller = std::dynamic_pointer_cast<pf::ViewController>(ancestor->nextResponder()))
      return controller;
  }
  return nullptr;
}

double ViewUtil::caculateLabelHeightForContent(const std::string& content, double fontSize,
                                               pf::LineBreakMode mode) {
  // Measures as if the text were as wide as the main screen, with no height limit, and answers
  // only the height.
  const double width = pf::Screen::mainScreen().bounds().width();
  return pf::StringDrawing::sizeOfText(content, *pf::Font::systemFont(fontSize),
                                       {width, std::numeric_limits<double>::infinity()}, mode)
      .height;
}

}  // namespace app
