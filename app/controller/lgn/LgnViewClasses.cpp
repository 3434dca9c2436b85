/*
 * Registers the two sign-in screens at start-up: their runtime classes, the outlets and actions
 * their interface files may bind, and ViewUtil factories keyed by class name.
 */
#include "app/controller/lgn/LgnViewClasses.h"

#include "app/controller/lgn/LoginViewController.h"
#include "app/controller/lgn/SynDataViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// Same factory pattern as the exam module: the screen's kClassName maps to a builder that passes
// the nib name to its constructor.
template <typename Screen>
void registerLgnScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

}  // namespace

void registerLgnViewClasses() {
  pf::registerClass<LoginViewController>();
  pf::registerClass<SynDataViewController>();
  // The login form binds three text fields, the button and the remember-box image, and two
  // actions: the login press and the box toggle.
  pf::NibRegistry::define<LoginViewController>([](pf::NibClassBuilder<LoginViewController>& b) {
    b.outlet("loginBtn", &LoginViewController::loginBtn)
        .outlet("corpCode", &LoginViewController::corpCode)
        .outlet("userName", &LoginViewController::userName)
        .outlet("passWord", &LoginViewController::passWord)
        .outlet("checkImgView", &LoginViewController::checkImgView)
        .action("pressLoginBtn", &LoginViewController::pressLoginBtn)
        .action("checkBoxPressed", &LoginViewController::checkBoxPressed);
  });
  // The sync screen binds only its spinner and label, with no actions.
  pf::NibRegistry::define<SynDataViewController>([](pf::NibClassBuilder<SynDataViewController>& b) {
    b.outlet("activityView", &SynDataViewController::activityView)
        .outlet("loadingLabel", &SynDataViewController::loadingLabel);
  });
  registerLgnScreen<LoginViewController>();
  registerLgnScreen<SynDataViewController>();
}

}  // namespace app
