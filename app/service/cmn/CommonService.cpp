/*
 * Keeps the state every module shares in three places. Process-wide values live in one locked
 * SharedState, sign-in and launch facts in the standard user defaults, and drafts and the download
 * switch as VelkSetting rows in the store. Methods that need the user copy its pointer under the
 * lock and read it afterwards. getImageUploadUrl is the only method that calls the server.
 */
#include "app/service/cmn/CommonService.h"

#include <mutex>

#include "core/reachability/DeviceReachability.h"
#include "core/util/CommonUtil.h"
#include "core/util/FileTool.h"
#include "core/version/VersionPrompt.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/application/Device.h"
#include "ui/webimage/ImageCache.h"

namespace app {

namespace {

constexpr char kLastLoginUserId[] = "lastLoginUserId";
constexpr char kLastLoginPassword[] = "lastLoginPassword";
constexpr char kLastLoginCorpcode[] = "lastLoginCorpcode";
constexpr char kLastVersion[] = "lastVersion";
constexpr char kFirstLaunch[] = "firstLauch";
constexpr char kDownloadPromptKey[] = "download_prompt_status";
constexpr char kYes[] = "YES";
constexpr char kNo[] = "NO";

// One instance for the whole process, built on the first call to shared(). mutex guards the other
// four fields.
struct SharedState {
  std::mutex mutex;
  std::shared_ptr<User> currentUser;
  std::shared_ptr<const Resources> resources;
  bool firstCourseSyncDone = false;
  std::optional<std::string> imageUploadUrl;
};

SharedState& shared() {
  static SharedState state;
  return state;
}

std::shared_ptr<pf::UserDefaults> defaults() {
  return pf::UserDefaults::standardUserDefaults();
}

// A nullopt value removes the key instead of storing an empty one, so a later stringForKey answers
// nullopt again.
void setDefault(const std::optional<std::string>& value, const char* key) {
  if (value) {
    defaults()->setObject(pf::Value(*value), key);
  } else {
    defaults()->removeObjectForKey(key);
  }
}

std::optional<std::string> applicationVersion() {
  return VersionPrompt::sharedInstance()->applicationVersion();
}

}  // namespace

CommonService::CommonService(std::weak_ptr<ServiceDelegate> delegate)
    : BaseService(delegate), openFileService_(std::make_unique<OpenFileService>(delegate)) {}

std::shared_ptr<const Resources> CommonService::resources() {
  std::lock_guard lock(shared().mutex);
  // Built under the lock, so threads racing on the first call still share one Resources.
  if (!shared().resources) {
    shared().resources = std::make_shared<Resources>("CollectionDefine", *pf::Bundle::mainBundle());
  }
  return shared().resources;
}

std::shared_ptr<User> CommonService::getCurrentUser() {
  std::lock_guard lock(shared().mutex);
  return shared().currentUser;
}

void CommonService::updateCurrentUser(std::shared_ptr<User> user) {
  std::lock_guard lock(shared().mutex);
  shared().currentUser = std::move(user);
}

std::optional<std::string> CommonService::getCurrentUserId() {
  return signedInUserId();
}

std::optional<std::string> CommonService::signedInUserId() {
  std::lock_guard lock(shared().mutex);
  return shared().currentUser ? shared().currentUser->userId : std::nullopt;
}

std::optional<std::string> CommonService::getCurrentCorpcode() {
  // Copies the user pointer under the lock and reads corpCode outside it. The copy keeps that user
  // alive even if updateCurrentUser replaces it in the meantime.
  const auto user = getCurrentUser();
  return user ? user->corpCode : std::nullopt;
}

std::optional<std::string> CommonService::getCurrentLoginName() {
  const auto user = getCurrentUser();
  return user ? user->loginName : std::nullopt;
}

std::optional<std::string> CommonService::getLastLoginUserId() {
  return defaults()->stringForKey(kLastLoginUserId);
}

std::optional<std::string> CommonService::getLastLoginUserPassword() {
  return defaults()->stringForKey(kLastLoginPassword);
}

std::optional<std::string> CommonService::getLastLoginCorpcode() {
  return defaults()->stringForKey(kLastLoginCorpcode);
}

void CommonService::saveAndUpdateLastLoginUserId(const std::optional<std::string>& userId,
                                                 const std::optional<std::string>& password,
                                                 const std::optional<std::string>& corpcode) {
  setDefault(userId, kLastLoginUserId);
  setDefault(password, kLastLoginPassword);
  setDefault(corpcode, kLastLoginCorpcode);
  defaults()->synchronize();
}

void CommonService::updateLastLoginUserPassword(const std::optional<std::string>& password) {
  setDefault(password, kLastLoginPassword);
  defaults()->synchronize();
}

std::optional<std::string> CommonService::getLastVersion() {
  // When nothing is stored, the running version becomes the last one, so the very first call
  // answers the running version.
  if (std::optional<std::string> last = defaults()->stringForKey(kLastVersion)) return last;
  const std::optional<std::string> current = applicationVersion();
  saveAndUpdateLastVersion(current);
  return current;
}

void CommonService::saveAndUpdateLastVersion(const std::optional<std::string>& version) {
  setDefault(version, kLastVersion);
}

bool CommonService::isFirstLauch() {
  // Example: after installing, the flag is absent, so first is true. getLastVersion stores the
  // running "1.0", the versions match, and the call answers true. On the next launch the flag is
  // false and "1.0" equals "1.0", so it answers false. After updating to "1.1", last is "1.0", so
  // "1.1" is saved and the call answers true again.
  const bool first = defaults()->objectForKey(kFirstLaunch).isNil() || defaults()->boolForKey(kFirstLaunch);
  const std::optional<std::string> current = applicationVersion();
  const std::optional<std::string> last = getLastVersion();
  if (current == last) {
    if (!first) return false;
  } else if (!first) {
    saveAndUpdateLastVersion(current);
  }
  // The flag is cleared on every path that answers true, so afterwards only a version change makes
  // the answer true.
  defaults()->setBool(false, kFirstLaunch);
  return true;
}

bool CommonService::getAlreadyFisrtLoadSynCourse() {
  std::lock_guard lock(shared().mutex);
  return shared().firstCourseSyncDone;
}

void CommonService::updateAlreadyFisrtLoadSynCourse(bool done) {
  std::lock_guard lock(shared().mutex);
  shared().firstCourseSyncDone = done;
}

std::string CommonService::getClientType() {
  return kClientTypeDesktop;
}

bool CommonService::netIsWifi() {
  return DeviceReachability::activeWLAN();
}

bool CommonService::linkIsUp() {
  return CommonUtil::linkIsUp();
}

std::shared_ptr<VelkSetting> CommonService::downloadPromptRow() {
  // Reads the download prompt row. When the store has none, it creates one holding "YES" and saves
  // it.
  auto row =
      std::dynamic_pointer_cast<VelkSetting>(dbHelper->queryForObject("VelkSetting", kDownloadPromptKey));
  if (row) return row;
  row = VelkSetting::settingWithKey(kDownloadPromptKey, kYes);
  dbHelper->saveObject(row);
  return row;
}

bool CommonService::g3PromptStatus() {
  return downloadPromptRow()->value == kYes;
}

void CommonService::switchDownloadPromptStatus() {
  const auto row = downloadPromptRow();
  // Flips between the two texts. Any value other than "YES" becomes "YES".
  row->value = row->value == kYes ? kNo : kYes;
  dbHelper->updateObject(row);
}

bool CommonService::clearCache() {
  // Something was cleared when either step was: the learner is told so.
  const bool pictures = cleanPicCache();
  // Both steps run before their results are combined, so drafts are cleaned even when the picture
  // step fails.
  const bool drafts = cleanDraft();
  return pictures || drafts;
}

bool CommonService::cleanPicCache() {
  const std::string path = ImageCache::defaultDiskCachePath();
  // A cache folder that does not exist counts as cleared.
  if (!FileTool::dirExistAtPath(path)) return true;
  return FileTool::clearDir(path);
}

bool CommonService::cleanDraft() {
  const std::optional<std::string> corpCode = getCurrentCorpcode();
  const std::optional<std::string> userId = getCurrentUserId();
  // With no user or no corporation there are no drafts to match, and the step reports success.
  if (!corpCode || !userId) return true;
  // Compared as text, not as a LIKE pattern: "%" or "_" in an id must not reach other users' drafts.
  const std::string prefix = kDraftPrefix + *corpCode + "_" + *userId;
  // Example: corporation "c1" and user "u7" give the prefix "draft_c1_u7". The query matches that
  // key exactly, or any key beginning "draft_c1_u7_". A key of user "u70", such as
  // "draft_c1_u70_x", is left alone.
  const std::string keyed = prefix + "_";
  const pf::Array rows = dbHelper->queryForList(
      "VelkSetting", "select * from settings where key = ? or substr(key, 1, length(?)) = ?",
      {pf::Value(prefix), pf::Value(keyed), pf::Value(keyed)});
  return dbHelper->deleteObjectsUseBatch(std::make_shared<pf::Array>(rows));
}

bool CommonService::createOrUpdateDraft(const std::shared_ptr<VelkSetting>& draft) {
  if (!draft || !draft->key) return false;
  // Missing or empty text deletes the row, so saving an emptied draft removes it.
  if (!draft->value || draft->value->empty()) return dbHelper->deleteObject(draft);
  return dbHelper->saveOrUpdateObject(draft);
}

std::optional<std::string> CommonService::getDraftOfDraftIdentifier(const std::string& identifier) {
  return dbHelper->valueForSettingKey(identifier);
}

void CommonService::chectDbVersionAndUpdate() {
  if (!dbHelper->isDatabaseExist()) dbHelper->createDatabase();
}

std::optional<std::string> CommonService::getImageUploadUrl() {
  {
    std::lock_guard lock(shared().mutex);
    if (shared().imageUploadUrl) return shared().imageUploadUrl;
  }
  // The request runs outside the lock, so the other shared values stay reachable meanwhile. Two
  // threads may both ask, and whichever finishes later writes its answer.
  std::optional<std::string> url = openFileService_->getImgUploadUrl(false);
  std::lock_guard lock(shared().mutex);
  // Only a real address is kept, so after a call that got nothing the next call asks the server
  // again.
  if (url) shared().imageUploadUrl = url;
  return url;
}

void CommonService::clearSharedState() {
  std::lock_guard lock(shared().mutex);
  shared().currentUser.reset();
  shared().resources.reset();
  shared().firstCourseSyncDone = false;
  shared().imageUploadUrl.reset();
}

}  // namespace app
