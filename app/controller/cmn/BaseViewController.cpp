/*
 * Gives every non-list screen its shared frame. On load it lays a full-screen backdrop under every
 * other subview, puts up the back button, lets the subclass make its services in initService and
 * then logs the screen. Bar buttons all come from one helper with normal and highlighted
 * backgrounds, and their taps go to the virtual leftBtnPressed and rightBtnPressed. An error first
 * goes to handleSessionError, which may start the way back to login; only when that answers false
 * is a self-hiding box shown. Failures of work run off the main thread are shown in words the
 * screen chose, through showFailure or the weakly held callback from failureTold.
 */
#include "app/controller/cmn/BaseViewController.h"

#include "app/controller/cmn/ScreenErrors.h"
#include "app/service/cmn/SystemLogRecordSevice.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/deck/PanelDeckController.h"
#include "ui/deck/PanelDeckItem.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> basePicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

// Every bar button is kButtonHeight (31) points high; only its width varies. A title set later
// shows in the 14-point system font.
std::shared_ptr<pf::Button> barButton(double width, const std::string& normal, const std::string& highlighted) {
  auto button = std::make_shared<pf::Button>(pf::Rect(0, 0, width, BaseViewController::kButtonHeight));
  button->titleLabel()->setFont(pf::Font::systemFont(14));
  button->setBackgroundColor(pf::Color::clear());
  button->setBackgroundImage(basePicture(normal), pf::Control::kNormal);
  button->setBackgroundImage(basePicture(highlighted), pf::Control::kHighlighted);
  return button;
}

}  // namespace

// Publishes viewName as a computed property read from the virtual viewName(); a screen without a
// name gives an empty value.
void BaseViewController::declareProperties(pf::ClassBuilder<BaseViewController>& b) {
  b.computed("viewName", "NSString", [](const BaseViewController& screen) {
    const auto name = screen.viewName();
    return name ? pf::Value(*name) : pf::Value();
  });
}

void BaseViewController::viewDidLoad() {
  // The base load runs first so view() already holds the interface file's subviews; the backdrop
  // is then added on top of them and sent to the back.
  pf::ViewController::viewDidLoad();
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  bgImageView = std::make_shared<pf::ImageView>(pf::Rect(0, 0, screen.width(), screen.height()));
  bgImageView->setImage(basePicture("CMN_BASE_bg.png"));
  view()->addSubview(bgImageView);
  view()->sendSubviewToBack(bgImageView.get());
  // Each screen starts with the back button; a screen that wants the menu button calls
  // setShowBackBtn(false) after this base method returns.
  setShowBackBtn(true);
  initService();
  SystemLogRecordSevice::takeALogForViewController(shared_from_this());
}

void BaseViewController::setShowBackBtn(bool show) {
  showBackBtn_ = show;
  if (show) {
    setLeftBtnWithImageN("CMN_BASE_btn_n.png", "CMN_BASE_btn_p.png", "返回");
  } else {
    setLeftBtnWithImageN("CMN_BASE_menu_n.png", "CMN_BASE_menu_p.png", std::nullopt);
  }
}

void BaseViewController::setLeftBtnWithImageN(const std::string& normal, const std::string& highlighted,
                                              const std::optional<std::string>& title) {
  auto button = barButton(kLeftButtonWidth, normal, highlighted);
  if (title) button->setTitle(*title, pf::Control::kNormal);
  button->addTarget(weak_from_this(), "leftBtnPressed",
                    [this](pf::Control&, unsigned) { leftBtnPressed(); }, pf::Control::kTouchUpInside);
  navigationItem()->setLeftBarButtonItem(std::make_shared<pf::BarButtonItem>(button));
}

void BaseViewController::setRightBtnWithBgImageN(const std::string& normal, const std::string& highlighted,
                                                 const std::optional<std::string>& title,
                                                 const std::optional<std::string>& image) {
  // The button starts 31 points square. A title alone widens it to 42; a title with an image
  // widens it to 55 and adds the sort icon at (9, 10, 13, 12) and a 25-point "分类" label from x = 9
  // + 13 = 22. Only whether image is set is checked, never its value, and an image without a title
  // leaves the plain 31-point button.
  auto button = barButton(kButtonHeight, normal, highlighted);
  if (title && !image) {
    button->setFrame(pf::Rect(0, 0, kLeftButtonWidth, kButtonHeight));
    button->setTitle(*title, pf::Control::kNormal);
  } else if (title && image) {
    button->setFrame(pf::Rect(0, 0, kIconAndTextButtonWidth, kButtonHeight));
    auto icon = std::make_shared<pf::ImageView>(pf::Rect(9, 10, 13, 12));
    icon->setImage(basePicture("CMN_BASE_sort.png"));
    auto label = std::make_shared<pf::Label>(pf::Rect(icon->frame().maxX(), icon->frame().minY(), 25, 12));
    label->setText("分类");
    label->setBackgroundColor(pf::Color::clear());
    label->setFont(pf::Font::systemFont(12));
    label->setTextColor(pf::Color::white());
    button->addSubview(icon);
    button->addSubview(label);
  }
  button->addTarget(weak_from_this(), "rightBtnPressed",
                    [this](pf::Control&, unsigned) { rightBtnPressed(); }, pf::Control::kTouchUpInside);
  navigationItem()->setRightBarButtonItem(std::make_shared<pf::BarButtonItem>(button));
}

void BaseViewController::leftBtnPressed() {
  // In back mode the screen is popped when it is in a navigation stack; otherwise the tap does
  // nothing.
  if (showBackBtn_) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return;
  }
  // In menu mode the delegate gets the first chance; when there is none, or it answers false, the
  // screen toggles its deck's side panel itself.
  if (auto delegate = baseDelegate.lock(); delegate && delegate->showAppNavigatorView()) return;
  toggleSidePanel();
}

void BaseViewController::setBackgroundImageWithName(const std::string& name) {
  bgImageView->setImage(basePicture(name));
}

void BaseViewController::setNavgationItemTitle(const std::string& title) {
  navigationItem()->setTitleView(ScreenErrors::navigationTitleLabel(title));
}

void BaseViewController::showErrorInfoWithMessage(const std::string& message, std::weak_ptr<ProgressHUDDelegate> delegate) {
  ScreenErrors::showErrorInfoWithMessage(*this, message, std::move(delegate));
}

void BaseViewController::onError(const pf::ErrorPtr& error, const std::string&) {
  // requestUri is ignored here. A session error gets no box, because its handler has already begun
  // the way back to login.
  if (handleSessionError(error)) return;
  ScreenErrors::showFirstCause(*this, error);
}

void BaseViewController::showFailure(const std::string& words) {
  showErrorInfoWithMessage(words);
}

ProgressHUD::Failed BaseViewController::failureTold(std::string words) {
  // The callback holds the screen weakly, so work that fails after the screen has closed shows
  // nothing and does not keep the screen alive. What was thrown is ignored; only the screen's
  // words are shown.
  return [weak = std::weak_ptr<BaseViewController>(sharedAs<BaseViewController>()),
          words = std::move(words)](const pf::HopFailure&) {
    if (auto self = weak.lock()) self->showFailure(words);
  };
}

bool BaseViewController::handleSessionError(const pf::ErrorPtr& error) {
  // The return callback holds the screen strongly, so the screen lives as long as the callback
  // does.
  return ScreenErrors::handleSessionError(*this, error, [screen = sharedAs<BaseViewController>()] {
    screen->backToLoginViewController();
  });
}

void BaseViewController::backToLoginViewController() {
  ScreenErrors::backToLoginViewController();
}

void BaseViewController::toggleSidePanel() {
  if (auto deck = panelDeckController(*this)) deck->toggleLeftView();
}

void BaseViewController::takeCaret(const std::shared_ptr<pf::View>& area) {
  // Nothing happens with no area or before the view has loaded.
  if (!area || !isViewLoaded()) return;
  auto* editing = dynamic_cast<pf::View*>(pf::Responder::firstResponder().get());
  // A text input that is first responder and lies inside this screen keeps the caret; otherwise
  // the area takes it.
  if (editing && dynamic_cast<pf::TextInput*>(editing) && editing->isDescendantOfView(view().get())) return;
  area->becomeFirstResponder();
}

}  // namespace app
