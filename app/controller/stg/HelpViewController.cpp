/*
 * Builds the help pages in code at load: one full-screen-width image per page, laid side by side
 * across the scroll view's content, with a clear button over the last page. Tapping the button
 * calls enterAppView, which pops the help and, when the help is the window root's top, pushes the
 * login screen and removes the help from the bottom of the stack.
 */
#include "app/controller/stg/HelpViewController.h"

#include "app/util/ViewUtil.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ScrollView.h"

namespace app {

HelpViewController::HelpViewController() = default;
HelpViewController::HelpViewController(std::string nibName) : pf::ViewController(std::move(nibName)) {}
HelpViewController::~HelpViewController() = default;

void HelpViewController::viewWillAppear(bool animated) {
  pf::ViewController::viewWillAppear(animated);
  // The bar is hidden on every appearance, not only the first.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}

void HelpViewController::viewDidLoad() {
  pf::ViewController::viewDidLoad();
  auto pages = scrollView.lock();
  if (!pages) return;
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const double width = screen.width();
  const double height = screen.height();
  // Pages fill the screen below the status bar. Content width is six screen widths; for example,
  // 320 wide gives 1920.
  const double pageHeight = height - pf::Application::sharedApplication().statusBarFrame().height();
  pages->setContentSize({width * kPageCount, pageHeight});
  for (int i = 0; i < kPageCount; ++i) {
    auto page = std::make_shared<pf::ImageView>(pf::Rect(width * i, 0, width, pageHeight));
    page->setBackgroundColor(pf::Color::clear());
    page->setImage(
        pf::Image::namedUnkept(pf::format("STG_HELP_%d.png", i + 1), pf::Screen::mainScreen().scale()));
    pages->addSubview(page);
  }
  enterButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
  enterButton_->setBackgroundColor(pf::Color::clear());
  // The frame is scaled from a 320×480 layout. On such a screen the button sits at x = 5×320 + 150
  // = 1750, y = 140, with size 120×60; other screens scale each value in proportion.
  enterButton_->setFrame(pf::Rect(width * (kPageCount - 1) + width / 320 * 150, height / 480 * 140, width / 320 * 120,
                                  height / 480 * 60));
  // The target is held weakly, so the button does not keep the screen alive.
  enterButton_->addTarget(weak_from_this(), "enterAppView", [this](pf::Control&, unsigned) { enterAppView(); },
                          pf::Control::kTouchUpInside);
  pages->addSubview(enterButton_);
}

// Opened from settings the pop returns there; at launch the help is the root, so the login screen is
// pushed and the help taken off the stack below it.
void HelpViewController::enterAppView() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
  auto root = std::dynamic_pointer_cast<pf::NavigationController>(ViewUtil::getWindowRootViewController());
  // Opened from settings, the pop has already returned there and the top is no longer the help, so
  // nothing else happens.
  if (!root || !std::dynamic_pointer_cast<HelpViewController>(root->topViewController())) return;
  auto login = std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(kLoginScreenClass));
  if (!login) return;
  root->pushViewController(login, true);
  auto stack = root->viewControllers();
  // Index 0 is the help at the bottom of the stack; it is removed only when the login screen sits
  // above it.
  if (stack.size() > 1) {
    stack.erase(stack.begin());
    root->setViewControllers(stack, false);
  }
}

}  // namespace app
