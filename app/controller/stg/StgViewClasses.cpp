/*
 * Makes the settings screens known in three places: the runtime's class registry, the
 * interface-file loader, and ViewUtil's factories keyed by class name. The loader needs each
 * outlet and action name mapped to a member, so the strings here must match the names in the
 * interface files. registerStgViewClasses must run before any of these screens is loaded from an
 * interface file or made by class name.
 */
#include "app/controller/stg/StgViewClasses.h"

#include "app/controller/stg/HelpViewController.h"
#include "app/controller/stg/ModifyViewController.h"
#include "app/controller/stg/SettingViewCell.h"
#include "app/controller/stg/SettingViewController.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableView.h"

namespace app {

namespace {

// Each screen class gets a factory keyed on its kClassName that builds it from an interface-file
// name.
template <typename Screen>
void registerStgScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

}  // namespace

void registerStgViewClasses() {
  pf::registerClass<SettingViewController>();
  pf::registerClass<SettingViewCell>();
  pf::registerClass<HelpViewController>();
  pf::registerClass<ModifyViewController>();
  pf::NibRegistry::define<SettingViewController>([](pf::NibClassBuilder<SettingViewController>& b) {
    b.outlet("tableView", &SettingViewController::tableView);
  });
  pf::NibRegistry::define<SettingViewCell>([](pf::NibClassBuilder<SettingViewCell>& b) {
    // The action names bind the row's button and switch to the handlers that forward to the
    // delegate.
    b.outlet("imgView", &SettingViewCell::imgView)
        .outlet("content", &SettingViewCell::content)
        .outlet("btn", &SettingViewCell::btn)
        .outlet("wifiSwitch", &SettingViewCell::wifiSwitch)
        .action("btnPressed", &SettingViewCell::btnPressed)
        .action("switchValueChange", &SettingViewCell::switchValueChange);
  });
  pf::NibRegistry::define<HelpViewController>([](pf::NibClassBuilder<HelpViewController>& b) {
    b.outlet("scrollView", &HelpViewController::scrollView);
  });
  pf::NibRegistry::define<ModifyViewController>([](pf::NibClassBuilder<ModifyViewController>& b) {
    // Unlike the settings outlets, these are strong, so the controller keeps its fields and
    // labels.
    b.outlet("oldPassword", &ModifyViewController::oldPassword)
        .outlet("firstNewPW", &ModifyViewController::firstNewPW)
        .outlet("secondNewPW", &ModifyViewController::secondNewPW)
        .outlet("oldPWLabel", &ModifyViewController::oldPWLabel)
        .outlet("newPWLabel", &ModifyViewController::newPWLabel)
        .outlet("btn", &ModifyViewController::btn)
        .action("buttonPressed", &ModifyViewController::buttonPressed);
  });
  // The cell gets no factory here: cellForRowAtIndexPath asks for it by class name through
  // ViewUtil::tableViewCellWithClass.
  registerStgScreen<SettingViewController>();
  registerStgScreen<HelpViewController>();
  registerStgScreen<ModifyViewController>();
}

}  // namespace app
