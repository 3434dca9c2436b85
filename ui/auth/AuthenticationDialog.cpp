/*
 * Shows a modal credential form for one challenged HTTP request at a time. It hands the typed
 * answer to that request and to every waiting request that asks the same question.
 * presentAuthenticationDialogForRequest either queues the request in the shared PromptState or
 * builds a prompt, hooks its keyboard and rotation observers, and calls show. show builds a
 * navigation bar and a grouped table and presents the prompt from an invisible presenter that is
 * made once and then reused. Login or Cancel answers each request from
 * requestsRequiringTheseCredentials, drops it from the waiting list and dismisses;
 * viewDidDisappear then clears the current slot and schedules presentNextDialog.
 */
#include "ui/auth/AuthenticationDialog.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Inset of each text field inside its cell's content view, applied on every side.
constexpr double kFieldInset = 10;
constexpr double kTabletHeaderHeight = 54;
constexpr double kPhoneHeaderHeight = 30;
constexpr double kFooterHeight = 30;
// Seconds that the form's rotation animation in orientationChanged lasts.
constexpr double kRotationDuration = 0.3;

// Process-wide, main thread only: the prompt on screen, the requests waiting for one, the presenter.
struct PromptState {
  // Set from presentation until this prompt's viewDidDisappear or reset; while it is set, new
  // requests queue instead of prompting.
  std::shared_ptr<AuthenticationDialog> current;
  // Kept in arrival order; presentNextDialog takes from the front.
  std::vector<HttpRequest::Ptr> waiting;
  // Made once by presentingController and reused by every later prompt until reset clears it.
  std::shared_ptr<AutorotatingViewController> presenter;
};

PromptState& promptState() {
  static PromptState state;
  return state;
}

bool onTabletDevice() { return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad; }

bool isPortraitInterface() {
  const auto orientation = pf::Application::sharedApplication().statusBarOrientation();
  return orientation == pf::Application::InterfaceOrientation::Portrait ||
         orientation == pf::Application::InterfaceOrientation::PortraitUpsideDown;
}

// Same question: kind of challenge, host, port, scheme and realm.
bool asksTheSame(const HttpRequest& a, const HttpRequest& b) {
  // A missing URL on either side makes the two requests differ, so such a request is never
  // answered by another request's prompt.
  if (a.authenticationNeeded != b.authenticationNeeded) return false;
  const auto urlA = a.url();
  const auto urlB = b.url();
  if (!urlA || !urlB) return false;
  return urlA->host() == urlB->host() && urlA->port() == urlB->port() && urlA->scheme() == urlB->scheme() &&
         a.authenticationRealm.get() == b.authenticationRealm.get();
}

}  // namespace

AuthenticationDialog::AuthenticationDialog() = default;

AuthenticationDialog::~AuthenticationDialog() {
  // Only the prompt that switched orientation notifications on switches them off, so notifications
  // started elsewhere keep running.
  if (didEnableRotationNotifications_) pf::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
}

// From then on the engine calls presentAuthenticationDialogForRequest for each request that needs
// credentials.
void AuthenticationDialog::install() { HttpRequest::setCredentialPrompt(&presentAuthenticationDialogForRequest); }

void AuthenticationDialog::presentAuthenticationDialogForRequest(const HttpRequest::Ptr& request) {
  // A null request is dropped rather than queued.
  if (!request) return;
  PromptState& state = promptState();
  // One prompt at a time: a request that arrives while a prompt is up waits, even for a different
  // host, until presentNextDialog picks it.
  if (state.current) {
    state.waiting.push_back(request);
    return;
  }
  auto prompt = std::make_shared<AuthenticationDialog>();
  prompt->request_ = request;
  // A value of 2 selects the proxy form and any other value the server form; that choice decides
  // the title, the prompt text and which credential fields get filled.
  prompt->type_ = request->authenticationNeeded == 2 ? kProxyType : kServerType;
  // Set before show, so a request that arrives during presentation already queues.
  state.current = prompt;
  prompt->observeNotifications();
  prompt->show();
}

std::shared_ptr<AuthenticationDialog> AuthenticationDialog::currentPrompt() { return promptState().current; }

std::vector<HttpRequest::Ptr> AuthenticationDialog::waitingRequests() { return promptState().waiting; }

void AuthenticationDialog::reset() {
  PromptState& state = promptState();
  // Dismisses without animation and without telling any request, then removes the invisible
  // presenter so that the next prompt builds a fresh one.
  if (state.current) {
    if (auto presenter = state.current->presentingViewController()) presenter->dismissViewControllerAnimated(false);
  }
  state.current.reset();
  state.waiting.clear();
  if (state.presenter && state.presenter->isViewLoaded()) state.presenter->view()->removeFromSuperview();
  state.presenter.reset();
}

void AuthenticationDialog::dismiss() {
  // Closes the prompt without answering its requests; the queue still advances once the view
  // disappears.
  if (auto prompt = promptState().current) prompt->dismissPrompt();
}

void AuthenticationDialog::dismissPrompt() {
  auto presenter = presentingViewController();
  // Falls back to the parent controller when the prompt has no presenting controller.
  if (!presenter) presenter = parentViewController();
  if (presenter) presenter->dismissViewControllerAnimated(true);
}

void AuthenticationDialog::observeNotifications() {
  // On a tablet the form is a form sheet, so neither keyboard insets nor manual rotation are
  // applied there.
  if (onTabletDevice()) return;
  auto& center = pf::NotificationCenter::defaultCenter();
  // The observers hold only a weak reference, so they never keep a dismissed prompt alive; the
  // observations themselves end in viewDidDisappear.
  std::weak_ptr<AuthenticationDialog> weak = sharedAs<AuthenticationDialog>();
  observations_.push_back(center.addObserver(pf::Keyboard::kWillShowNotification, nullptr,
                                             [weak](const pf::Notification& note) {
                                               if (auto self = weak.lock()) self->keyboardWillShow(note);
                                             }));
  auto& device = pf::Device::currentDevice();
  if (!device.isGeneratingDeviceOrientationNotifications()) {
    device.beginGeneratingDeviceOrientationNotifications();
    didEnableRotationNotifications_ = true;
  }
  observations_.push_back(center.addObserver(pf::Device::kOrientationDidChangeNotification, nullptr,
                                             [weak](const pf::Notification&) {
                                               if (auto self = weak.lock()) self->orientationChanged();
                                             }));
}

std::shared_ptr<AutorotatingViewController> AuthenticationDialog::presentingController() {
  PromptState& state = promptState();
  if (state.presenter) return state.presenter;
  const auto windows = pf::Application::sharedApplication().windows();
  // With no window there is nothing to attach to; show then builds the form but presents nothing.
  if (windows.empty()) return nullptr;
  state.presenter = std::make_shared<AutorotatingViewController>();
  auto invisible = state.presenter->view();
  // Zero-sized and without touch handling, it serves only as a presenter and never covers or
  // intercepts the window's content.
  invisible->setFrame(pf::Rect());
  invisible->setUserInteractionEnabled(false);
  windows.front()->addSubview(invisible);
  return state.presenter;
}

void AuthenticationDialog::show() {
  // Clears any earlier form, so calling show again rebuilds the views instead of stacking them;
  // iterating over a copy keeps the loop valid while subviews are removed.
  for (const auto& old : std::vector(view()->subviews())) old->removeFromSuperview();
  const auto self = sharedAs<AuthenticationDialog>();
  const std::weak_ptr<AuthenticationDialog> weak = self;

  // 44 is only a starting height; showTitle resizes the bar to fit once the prompt text is set.
  bar_ = std::make_shared<pf::NavigationBar>(pf::Rect(0, 0, view()->bounds().width(), 44));
  bar_->setAutoresizingMask(pf::View::kFlexibleWidth);
  item_ = std::make_shared<pf::NavigationItem>();
  const auto url = request_->url();
  // The title is the proxy host for a proxy challenge, otherwise the host of the request's URL, or
  // no title when there is no URL.
  item_->setTitle(type_ == kProxyType ? request_->proxyHost.get() : (url ? std::optional(url->host()) : std::nullopt));
  item_->setLeftBarButtonItem(std::make_shared<pf::BarButtonItem>(
      pf::BarButtonItem::SystemItem::Cancel, weak, [weak](pf::BarButtonItem&) {
        if (auto prompt = weak.lock()) prompt->cancelAuthenticationFromDialog();
      }));
  item_->setRightBarButtonItem(std::make_shared<pf::BarButtonItem>(
      std::string(kLoginTitle), pf::BarButtonItem::Style::Done, weak, [weak](pf::BarButtonItem&) {
        if (auto prompt = weak.lock()) prompt->loginWithCredentialsFromDialog();
      }));
  bar_->setItems({item_});
  view()->addSubview(bar_);

  tableView_ = std::make_shared<pf::TableView>(pf::Rect(), pf::TableView::Style::Grouped);
  tableView_->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  // The prompt is its own table delegate and data source, so the sections and cells come from the
  // overrides below.
  tableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(self));
  tableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(self));
  view()->addSubview(tableView_);
  showTitle();
  tableView_->reloadData();

  if (onTabletDevice()) setModalPresentationStyle(ModalPresentationStyle::FormSheet);
  if (auto presenter = presentingController()) {
    presenter->presentViewController(self, true, [weak] {
      // Focus moves to the user field only after presentation finishes, and only if that cell has
      // already been made.
      if (auto prompt = weak.lock(); prompt && prompt->usernameField()) prompt->usernameField()->becomeFirstResponder();
    });
  }
}

void AuthenticationDialog::showTitle() {
  // The prompt line shows in portrait only, which makes the bar shorter in landscape; the table is
  // then refitted under the bar's new height.
  item_->setPrompt(isPortraitInterface() ? std::optional<std::string>(type_ == kProxyType ? kProxyPrompt : kServerPrompt)
                                         : std::nullopt);
  const pf::Size fitted = bar_->sizeThatFits(pf::Size(view()->bounds().width(), 0));
  bar_->setFrame(pf::Rect(0, 0, view()->bounds().width(), fitted.height));
  layOutTable();
}

void AuthenticationDialog::layOutTable() {
  const double top = bar_->frame().height();
  // The table fills everything below the bar: a bar 74 high in a view 480 high gives a table
  // starting at y 74 that is 406 high.
  tableView_->setFrame(pf::Rect(0, top, view()->bounds().width(), view()->bounds().height() - top));
}

// The interface turned: the prompt text shows in portrait only, and the form turns with it.
void AuthenticationDialog::orientationChanged() {
  showTitle();
  const auto orientation = pf::Application::sharedApplication().statusBarOrientation();
  double angle = 0;
  // Portrait keeps angle 0, upside down turns half a circle, and the two landscape orientations
  // turn a quarter circle in opposite directions.
  if (orientation == pf::Application::InterfaceOrientation::PortraitUpsideDown) angle = 3.14159265358979323846;
  if (orientation == pf::Application::InterfaceOrientation::LandscapeLeft) angle = -3.14159265358979323846 / 2;
  if (orientation == pf::Application::InterfaceOrientation::LandscapeRight) angle = 3.14159265358979323846 / 2;
  const pf::Rect application = pf::Screen::mainScreen().applicationFrame();
  const bool landscape = angle != 0 && angle != 3.14159265358979323846;
  // Landscape swaps the sides of the application frame: a 320 by 460 frame gives a view 460 wide
  // and 320 high.
  const pf::Size size = landscape ? pf::Size(application.height(), application.width()) : application.size;
  const pf::AffineTransform old = view()->transform();
  // The new frame is set while the transform is the identity, so it is taken as the untransformed
  // size; the old transform is then restored so the animation turns from the current angle.
  view()->setTransform(pf::AffineTransform::identity());
  view()->setFrame(pf::Rect(pf::Point(0, 0), size));
  view()->setTransform(old);
  const auto turned = view();
  pf::View::animateWithDuration(kRotationDuration, [turned, angle, application] {
    turned->setTransform(pf::AffineTransform::makeRotation(angle));
    turned->setFrame(pf::Rect(application.origin, turned->frame().size));
  });
}

void AuthenticationDialog::keyboardWillShow(const pf::Notification& notification) {
  const auto it = notification.userInfo.find(pf::Keyboard::kFrameEndUserInfoKey);
  if (it == notification.userInfo.end()) return;
  const std::optional<pf::Rect> end = pf::Keyboard::rectFromValue(it->second);
  if (!end || !tableView_) return;
  pf::EdgeInsets insets = tableView_->contentInset();
  // Only the bottom insets change, to the keyboard's end height, so the last rows can scroll above
  // the keyboard; the other insets are kept.
  insets.bottom = end->height();
  tableView_->setContentInset(insets);
  pf::EdgeInsets indicators = tableView_->scrollIndicatorInsets();
  indicators.bottom = end->height();
  tableView_->setScrollIndicatorInsets(indicators);
}

std::optional<std::string> AuthenticationDialog::relevantScheme() const {
  // A proxy prompt reads the proxy's challenge scheme, a server prompt the server's.
  return type_ == kProxyType ? request_->proxyAuthenticationScheme.get() : request_->authenticationScheme.get();
}

bool AuthenticationDialog::isNtlm() const { return relevantScheme() == std::optional<std::string>("NTLM"); }

// NTLM adds a second section that holds the domain field.
long AuthenticationDialog::numberOfSectionsInTableView(pf::TableView&) { return isNtlm() ? 2 : 1; }

// Section 0 holds the user and password rows; any other section holds one row.
long AuthenticationDialog::numberOfRowsInSection(pf::TableView&, long section) { return section == 0 ? 2 : 1; }

std::optional<std::string> AuthenticationDialog::titleForHeaderInSection(pf::TableView&, long section) {
  return section == 0 ? request_->authenticationRealm.get() : std::nullopt;
}

// The footer reads the scheme of the challenge the prompt answers: a proxy's Basic challenge sends the
// password in the clear whatever the scheme of the address.
std::optional<std::string> AuthenticationDialog::titleForFooterInSection(pf::TableView& table, long section) {
  // Only the last section gets a footer: section 0 without NTLM, section 1 with it.
  if (section != numberOfSectionsInTableView(table) - 1) return std::nullopt;
  const auto url = request_->url();
  const bool basic = relevantScheme() == std::optional<std::string>("Basic");
  // Basic on an https server address reads "securely", Basic from a proxy reads "in the clear"
  // even for https, and any scheme other than Basic reads "securely".
  const bool overTls = type_ == kServerType && url && url->scheme() == "https";
  return std::string(basic && !overTls ? kInTheClear : kSecurely);
}

std::optional<double> AuthenticationDialog::heightForHeaderInSection(pf::TableView&, long section) {
  // Only the first section has a header; the others get zero height.
  if (section != 0) return 0;
  return onTabletDevice() ? kTabletHeaderHeight : kPhoneHeaderHeight;
}

std::optional<double> AuthenticationDialog::heightForFooterInSection(pf::TableView& table, long section) {
  return section == numberOfSectionsInTableView(table) - 1 ? kFooterHeight : 0;
}

std::shared_ptr<pf::TableViewCell> AuthenticationDialog::cellForRowAtIndexPath(pf::TableView&,
                                                                               const pf::IndexPath& indexPath) {
  // Rows map to fixed slots: section 0 rows 0 and 1 give slots 0 and 1, and the domain row
  // (section 1, row 0) gives slot 2. A cell already in its slot is returned as it is.
  const size_t slot = static_cast<size_t>(indexPath.section * 2 + indexPath.row);
  if (cells_.size() <= slot) cells_.resize(slot + 1);
  if (cells_[slot]) return cells_[slot];
  auto cell = std::make_shared<pf::TableViewCell>(pf::TableViewCell::CellStyle::Default, std::nullopt);
  cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
  const pf::Rect content = cell->contentView()->bounds();
  auto field = std::make_shared<pf::TextField>(content.insetBy(kFieldInset, kFieldInset));
  field->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  if (indexPath.section == 1) {
    field->setPlaceholder(std::string(kDomainPlaceholder));
  } else if (indexPath.row == 0) {
    field->setPlaceholder(std::string(kUserPlaceholder));
  } else {
    field->setPlaceholder(std::string(kPasswordPlaceholder));
    field->setSecureTextEntry(true);
  }
  cell->contentView()->addSubview(field);
  cells_[slot] = cell;
  return cell;
}

std::shared_ptr<pf::TextField> AuthenticationDialog::textFieldInRow(long row, long section) const {
  const size_t slot = static_cast<size_t>(section * 2 + row);
  // Returns null when the cell has not been made yet, such as the domain field of a prompt without
  // NTLM, or when its first content subview is not a text field.
  if (slot >= cells_.size() || !cells_[slot] || cells_[slot]->contentView()->subviews().empty()) return nullptr;
  return std::dynamic_pointer_cast<pf::TextField>(cells_[slot]->contentView()->subviews().front());
}

std::shared_ptr<pf::TextField> AuthenticationDialog::usernameField() const { return textFieldInRow(0, 0); }
std::shared_ptr<pf::TextField> AuthenticationDialog::passwordField() const { return textFieldInRow(1, 0); }
std::shared_ptr<pf::TextField> AuthenticationDialog::domainField() const { return textFieldInRow(0, 1); }

std::vector<HttpRequest::Ptr> AuthenticationDialog::requestsRequiringTheseCredentials() const {
  std::vector<HttpRequest::Ptr> answered;
  for (const auto& waiting : promptState().waiting) {
    // The prompt's own request is skipped here and appended once at the end, so it never appears
    // twice.
    if (waiting != request_ && asksTheSame(*waiting, *request_)) answered.push_back(waiting);
  }
  answered.push_back(request_);
  return answered;
}

void AuthenticationDialog::loginWithCredentialsFromDialog() {
  // A missing field counts as empty text.
  const auto textOf = [](const std::shared_ptr<pf::TextField>& field) { return field ? field->text() : std::string(); };
  const std::string user = textOf(usernameField());
  const std::string password = textOf(passwordField());
  const bool ntlm = isNtlm();
  const std::string domain = textOf(domainField());
  for (const auto& answered : requestsRequiringTheseCredentials()) {
    if (type_ == kProxyType) {
      answered->proxyUsername.set(user);
      answered->proxyPassword.set(password);
      // The domain is written only for NTLM; otherwise the request's domain is left unchanged.
      if (ntlm) answered->proxyDomain.set(domain);
    } else {
      answered->username.set(user);
      answered->password.set(password);
      if (ntlm) answered->domain.set(domain);
    }
    answered->retryUsingSuppliedCredentials();
    // Each answered request leaves the waiting list, so presentNextDialog never prompts for it
    // again.
    std::erase(promptState().waiting, answered);
  }
  dismissPrompt();
}

void AuthenticationDialog::cancelAuthenticationFromDialog() {
  for (const auto& answered : requestsRequiringTheseCredentials()) {
    answered->cancelAuthentication();
    std::erase(promptState().waiting, answered);
  }
  dismissPrompt();
}

void AuthenticationDialog::viewDidDisappear(bool animated) {
  AutorotatingViewController::viewDidDisappear(animated);
  // Clears the slot only if it still holds this prompt.
  if (promptState().current.get() == this) promptState().current.reset();
  observations_.clear();
  // The next prompt is posted to the main queue instead of being shown here, so it appears one
  // loop pass after this one has gone.
  pf::DispatchQueue::main()->async([] { presentNextDialog(); });
}

void AuthenticationDialog::presentNextDialog() {
  PromptState& state = promptState();
  // Does nothing while a prompt is up or when nothing waits.
  if (state.current || state.waiting.empty()) return;
  const HttpRequest::Ptr next = state.waiting.front();
  // The request is removed before it is presented, so it is not both the prompt's own request and
  // a waiting one.
  state.waiting.erase(state.waiting.begin());
  presentAuthenticationDialogForRequest(next);
}

}  // namespace ui
