#include "app/controller/lgn/LoginViewController.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "app/service/cmn/ServerSettings.h"
#include "app/service/lgn/LoginService.h"
#include "app/service/lgn/OpenLoginService.h"
#include "app/util/ViewUtil.h"
#include "core/db/VelkDBHelper.h"
#include "core/open/OpenError.h"
#include "core/open/ServiceManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

std::shared_ptr<pf::Image> loginPicture(const std::string& name) {
  return pf::Image::named(name, pf::Screen::mainScreen().scale());
}

}  // namespace

LoginViewController::LoginViewController() = default;
LoginViewController::LoginViewController(std::string nibName) : BaseViewController(std::move(nibName)) {}
LoginViewController::~LoginViewController() = default;

void LoginViewController::declareProperties(pf::ClassBuilder<LoginViewController>& b) { PF_PROPERTY(b, isLogout); }

void LoginViewController::initService() {
  const auto self = sharedAs<ServiceDelegate>();
  loginService_ = std::make_shared<LoginService>(self);
  commonService_ = std::make_shared<CommonService>(self);
}

void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto button = loginBtn.lock()) {
    button->setBackgroundImage(loginPicture("LGN_MAIN_login_btn_n.png"), pf::Control::kNormal);
    button->setBackgroundImage(loginPicture("LGN_MAIN_login_btn_p.png"), pf::Control::kHighlighted);
  }
  const auto self = sharedAs<pf::TextFieldDelegate>();
  for (const auto& field : {corpCode, userName, passWord}) {
    if (auto strong = field.lock()) {
      strong->setDelegate(self);
      strong->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    }
  }
  serverHint = std::make_shared<pf::Label>();
  serverHint->setNumberOfLines(0);
  serverHint->setLineBreakMode(pf::LineBreakMode::wordWrap);
  serverHint->setTextColor(pf::Color::fromRgba(0.55, 0.1, 0.1, 1));
  serverHint->setBackgroundColor(pf::Color::clear());
  serverHint->setHidden(true);
  view()->addSubview(serverHint);
}

// Under the lowest of the form's views, across the screen but for a margin, as tall as the text. The
// instruction is read whole: where it does not fit above the screen's bottom in the usual type (a long
// home folder in the file's path), the type gets smaller, down to a size still read with ease.
void LoginViewController::showServerHint(const std::string& hint) {
  double top = 0;
  for (const std::shared_ptr<pf::View>& part : {std::static_pointer_cast<pf::View>(loginBtn.lock()),
                                                std::static_pointer_cast<pf::View>(checkImgView.lock())})
    if (part) top = std::max(top, part->convertRectToView(part->bounds(), view().get()).maxY());
  const pf::Rect bounds = view()->bounds();
  const double width = bounds.width() - 2 * kHintMargin;
  const double room = bounds.height() - top - 2 * kHintMargin;
  const bool pad = pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
  const double smallest = pad ? kHintSmallestFontSizePad : kHintSmallestFontSize;
  serverHint->setText(hint);
  double height = 0;
  for (double size = pad ? kHintFontSizePad : kHintFontSize; size >= smallest; size -= kHintFontStep) {
    serverHint->setFont(pf::Font::systemFont(size));
    height = std::ceil(serverHint->sizeThatFits({width, room}).height);
    if (height <= room) break;
  }
  serverHint->setFrame(pf::Rect(kHintMargin, top + kHintMargin, width, height));
  serverHint->setHidden(false);
}

void LoginViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  fillFields();
}

// The last user's name, and with the remember box the password too; an empty corporation field takes
// the last corporation code. Signing in by itself needs a known user and all three fields.
void LoginViewController::fillFields() {
  autoLogin_ = false;
  const std::optional<std::string> lastUserId = commonService_->getLastLoginUserId();
  checked_ = loginService_->getLoginCheckBox();
  updateCheckImageView();
  if (auto corp = corpCode.lock(); corp && corp->text().empty()) {
    corp->setText(commonService_->getLastLoginCorpcode());
  }
  user_ = lastUserId ? std::dynamic_pointer_cast<User>(
                           VelkDBHelper::instance()->queryForObject(User::kClassName, pf::Value(*lastUserId)))
                     : nullptr;
  if (!user_) return;
  if (auto name = userName.lock()) name->setText(user_->loginName);
  if (!checked_) return;
  if (auto password = passWord.lock()) password->setText(commonService_->getLastLoginUserPassword());
  autoLogin_ = !textOf(corpCode).empty() && !textOf(userName).empty() && !textOf(passWord).empty();
}

void LoginViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (!autoLogin_ || isLogout || !user_ || !user_->loginName) return;
  loginWithCorpcode(textOf(corpCode), *user_->loginName, commonService_->getLastLoginUserPassword().value_or(""));
}

void LoginViewController::pressLoginBtn() {
  const std::string corp = textOf(corpCode);
  const std::string name = textOf(userName);
  const std::string password = textOf(passWord);
  if (corp.empty()) return showErrorInfoWithMessage(kCorpCodeMissing);
  if (name.empty()) return showErrorInfoWithMessage(kUserNameMissing);
  if (password.empty()) return showErrorInfoWithMessage(kPasswordMissing);
  loginWithCorpcode(corp, name, password);
}

void LoginViewController::checkBoxPressed() {
  checked_ = !checked_;
  updateCheckImageView();
}

void LoginViewController::updateCheckImageView() {
  if (auto box = checkImgView.lock()) {
    box->setImage(loginPicture(checked_ ? "LGN_MAIN_checked.png" : "LGN_MAIN_unchecked.png"));
  }
}

void LoginViewController::loginWithCorpcode(const std::string& corp, const std::string& UserName,
                                            const std::string& Password) {
  auto navigation = navigationController();
  if (signingIn_ || !navigation) return;
  signingIn_ = true;
  if (serverHint) serverHint->setHidden(true);
  // A server the learner wrote into the settings file since, as the hint tells him, is the one tried.
  if (const auto edited = ServerSettings::reloadIfEdited(*pf::Bundle::mainBundle()))
    ServiceManager::initConfiguration(*edited);
  auto hud = ProgressHUD::initWithView(navigation->view());
  navigation->view()->addSubview(hud);
  hud->setLabelText(std::string(kSigningIn));
  auto signedIn = std::make_shared<bool>(false);
  hud->showAnimated(
      true,
      [service = loginService_, signedIn, corp, UserName, Password] {
        *signedIn = service->login(UserName, Password, corp);
      },
      [weak = std::weak_ptr<LoginViewController>(sharedAs<LoginViewController>()), hud, signedIn, UserName] {
        hud->removeFromSuperview();
        if (auto self = weak.lock()) self->finishLogin(*signedIn, UserName);
      },
      failureTold(LoginService::kLoginFailedMessage));
}

// The remember box belongs to the user as stored (the server's spelling of the name), which is the
// name the box is read back under at the next appearance.
void LoginViewController::finishLogin(bool signedIn, const std::string& typedName) {
  signingIn_ = false;
  if (!signedIn) return;
  loginService_->saveLoginCheckBox(checked_, commonService_->getCurrentLoginName().value_or(typedName));
  if (const pf::ErrorPtr because = loginService_->offlineBecause()) {
    showErrorInfoWithMessage(workingOfflineMessage(because));
    // The course list's one automatic sync would only fail on the server just found out of reach
    // (its box over this one); the learner syncs once it is back.
    commonService_->updateAlreadyFisrtLoadSynCourse(true);
  }
  pushPostLoginScreen();
}

std::string LoginViewController::workingOfflineMessage(const pf::ErrorPtr& because) {
  const auto info = because ? OpenError::firstOrDefaultErrorInfo(*because) : nullptr;
  std::string cause = info && info->cause ? *info->cause : std::string();
  // The cause ends the sentence on its own; here the sign-in's part follows it.
  for (const std::string_view mark : {"！", "!"})
    if (cause.ends_with(mark)) cause.resize(cause.size() - mark.size());
  return cause.empty() ? std::string(kWorkingOffline) : pf::format(kWorkingOfflineFormat, cause);
}

void LoginViewController::pushPostLoginScreen() {
  auto next = std::dynamic_pointer_cast<pf::ViewController>(ViewUtil::viewControllerFromNibOfClass(kPostLoginScreenClass));
  if (auto navigation = navigationController(); next && navigation) navigation->pushViewController(next, true);
}

// A failure without a record, or with a record without a cause (a transport failure), reads "未知错误".
// Only a refusal empties the password: a server that was not reached said nothing of it.
void LoginViewController::onError(const pf::ErrorPtr& error, const std::string& requestUri) {
  if (requestUri != OpenLoginService::kOloginUri) {
    handleSessionError(error);
    return;
  }
  const auto info = error ? OpenError::firstOrDefaultErrorInfo(*error) : nullptr;
  const bool hasCause = info && info->cause && !info->cause->empty();
  const std::string cause = hasCause ? *info->cause : std::string(kUnknownError);
  if (error && OpenError::isServerUnreachable(*error)) {
    // The learner is told which server it was and how to name another.
    const auto configuration = ServiceManager::configuration();
    const std::string host = configuration ? configuration->baseUrl : std::string();
    showErrorInfoWithMessage(cause);
    showServerHint(ServerSettings::unreachableHint(host, SettingsFile::standard()));
    return;
  }
  showErrorInfoWithMessage(cause);
  if (auto password = passWord.lock()) password->setText(std::string());
}

// Return in the password field, the form's last, is the login button's press.
bool LoginViewController::textFieldShouldReturn(pf::TextField& field) {
  field.resignFirstResponder();
  if (&field == passWord.lock().get()) pressLoginBtn();
  return true;
}

std::string LoginViewController::textOf(const std::weak_ptr<pf::TextField>& field) {
  auto strong = field.lock();
  return strong ? strong->text() : std::string();
}

}  // namespace app
