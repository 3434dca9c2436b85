/*
 * Turns the user's stored module rows into menus and screens.
 * saveAndUpdateUserMobileAppsWithUserID replaces one user's rows with the server's list, and the
 * getters query mobile_app for the signed-in user through currentUserValue. A fixed table, keyed
 * by app code, gives each built-in module its screen class, whether it is wrapped in a navigation
 * container, and its two icon names. firstViewController picks an entry and turns its code into a
 * screen through that table.
 */
#include "app/service/cmn/UserMobileAppService.h"

#include <array>

#include "app/util/ViewUtil.h"
#include "core/reflect/TypeCode.h"
#include "core/util/CommonUtil.h"

namespace app {

namespace {

struct BuiltInModule {
  const char* appCode;
  const char* screenClass;
  bool navigated;
  const char* normalImage;
  const char* highlightedImage;
};

// There are six built-in modules; only the survey and exam entries set navigated, and square_app
// is the entry that getLeftMenuApps appends itself.
constexpr std::array<BuiltInModule, 6> kModules{{
    {"up_my_course", "CmsMainViewController", false, "CMN_NAVI_cms_n.png", "CMN_NAVI_cms_p.png"},
    {"wb_user", "BlgMainViewController", false, "CMN_NAVI_blg_n.png", "CMN_NAVI_blg_p.png"},
    {"qa_wenda", "AnsMainViewController", false, "CMN_NAVI_ans_n.png", "CMN_NAVI_ans_p.png"},
    {"qsm_user", "QsmAllViewController", true, "CMN_NAVI_qsm_n.png", "CMN_NAVI_qsm_p.png"},
    {"ems_my_exam", "EmsAllViewController", true, "CMN_NAVI_ems_n.png", "CMN_NAVI_ems_p.png"},
    {"square_app", "AppPlazaViewController", false, "CMN_NAVI_square_n.png", "CMN_NAVI_square_p.png"},
}};

const BuiltInModule* moduleOf(const std::optional<std::string>& appCode) {
  if (!appCode) return nullptr;
  for (const BuiltInModule& module : kModules) {
    // The code must match exactly; a missing or unknown code yields null, which callers turn into
    // no screen or the default icons.
    if (*appCode == module.appCode) return &module;
  }
  return nullptr;
}

UserMobileAppService::Apps appsOf(const pf::Array& rows) {
  UserMobileAppService::Apps apps;
  for (const pf::Value& row : rows) {
    if (auto app = row.objectAs<MobileApp>()) apps.push_back(std::move(app));
  }
  return apps;
}

}  // namespace

UserMobileAppService::UserMobileAppService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate),
      openUserMobileAppService_(std::make_unique<OpenUserMobileAppService>(delegate)),
      commonService_(std::make_unique<CommonService>(delegate)),
      reminderService_(std::make_unique<ReminderService>(delegate)) {}

bool UserMobileAppService::saveAndUpdateUserMobileAppsWithUserID(const std::string& userId) {
  const auto received = openUserMobileAppService_->getMobileApp(std::string(kPlatform));
  if (!received || received->empty()) return false;
  auto fresh = std::make_shared<pf::Array>();
  for (const auto& app : *received) {
    // Every row gets a fresh UUID key and the given user id, overwriting whatever the server sent
    // in those fields.
    app->sid = CommonUtil::createNewUUID();
    app->userId = userId;
    fresh->push_back(pf::Value(app));
  }
  bool replaced = false;
  const bool ended = dbHelper->queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
    auto present = std::make_shared<pf::Array>(db.queryForList(
        MobileApp::kClassName, "select * from mobile_app where user_id = ?", {pf::Value(userId)}));
    // An empty table skips the delete; otherwise the delete and the insert must both succeed. Any
    // failure sets rollback, so the old rows survive and replaced stays false.
    replaced = (present->empty() || db.deleteObjectsUseBatch(present)) && db.insertObjectsUseBatch(fresh);
    rollback = !replaced;
  });
  return ended && replaced;
}

UserMobileAppService::Apps UserMobileAppService::getLeftMenuApps() {
  const pf::Value user = currentUserValue();
  // Without a signed-in user the bound value is NULL, which equals no user_id, so these queries
  // return no rows.
  Apps apps = appsOf(dbHelper->queryForList(MobileApp::kClassName,
                                            "select * from mobile_app where ios_app = ? and left_menu = ? "
                                            "and user_id = ? order by left_menu_order ASC",
                                            {pf::Value(true), pf::Value(true), user}));
  const pf::Value squareCount = dbHelper->queryForSingleResult(
      TypeCode::Int, "select count(*) from mobile_app where ios_app = ? and app_square = ? and user_id = ?",
      {pf::Value(true), pf::Value(true), user});
  // The square entry carries only a name, a type and a code. It is appended after the ordered
  // side-menu rows whenever at least one square row exists.
  if (squareCount.intValue() > 0) {
    auto square = std::make_shared<MobileApp>();
    square->appName = kSquareAppName;
    square->appType = "DEFAULT";
    square->appCode = kSquareAppCode;
    apps.push_back(std::move(square));
  }
  return apps;
}

UserMobileAppService::Apps UserMobileAppService::getSquareApps() {
  return appsOf(dbHelper->queryForList(MobileApp::kClassName,
                                       "select * from mobile_app where ios_app = ? and app_square = ? and "
                                       "user_id = ? order by app_square_order ASC",
                                       {pf::Value(true), pf::Value(true), currentUserValue()}));
}

pf::ObjectPtr UserMobileAppService::firstViewController() {
  Apps first = appsOf(dbHelper->queryForList(
      MobileApp::kClassName, "select * from mobile_app where exist_index = ? and user_id = ? order by rowid",
      {pf::Value(true), currentUserValue()}));
  // Rows marked exist_index come in insertion order. When there are none, the side menu is tried,
  // so a user with only square rows gets the square_app entry first, which opens
  // AppPlazaViewController.
  if (first.empty()) first = getLeftMenuApps();
  if (first.empty()) first = getSquareApps();
  if (first.empty()) return nullptr;
  // Only the first entry's code is used; a code outside the built-in table yields null even if
  // later entries are built-in.
  return viewControllerWithAppCode(first.front()->appCode);
}

pf::ObjectPtr UserMobileAppService::viewControllerWithAppCode(const std::optional<std::string>& appCode) {
  const BuiltInModule* module = moduleOf(appCode);
  if (!module) return nullptr;
  // The screen is loaded from the nib of the module's class; the navigated flag from kModules
  // decides whether it is wrapped.
  pf::ObjectPtr screen = ViewUtil::viewControllerFromNibOfClass(module->screenClass);
  return module->navigated ? ViewUtil::navigationControllerWithRoot(screen) : screen;
}

std::string UserMobileAppService::normalImageWithAppCode(const std::optional<std::string>& appCode) {
  const BuiltInModule* module = moduleOf(appCode);
  // A missing or unknown code falls back to the default icon pair.
  return module ? module->normalImage : "CMN_NAVI_default_n.png";
}

std::string UserMobileAppService::hightlightImageWithAppCode(const std::optional<std::string>& appCode) {
  const BuiltInModule* module = moduleOf(appCode);
  return module ? module->highlightedImage : "CMN_NAVI_default_p.png";
}

pf::Value UserMobileAppService::currentUserValue() {
  const std::optional<std::string> userId = commonService_->getCurrentUserId();
  return userId ? pf::Value(*userId) : pf::Value();
}

}  // namespace app
