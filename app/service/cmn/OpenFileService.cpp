/*
 * Asks the server for upload addresses. Each public method passes its route (for images, also the
 * useSys flag) to one helper, which makes the remote call and keeps the answer only when it is
 * text.
 */
#include "app/service/cmn/OpenFileService.h"

#include "core/open/OpenExtension.h"
#include "core/open/ServiceManager.h"

namespace app {

namespace {

// Any answer that is not a string, including a failed call, becomes nullopt; the delegate is
// handed to the call for the failure report.
std::optional<std::string> address(const std::string& uri, ServiceManager::ParamDic params,
                                   const std::shared_ptr<ServiceDelegate>& delegate) {
  const pf::Value answer = ServiceManager::performRemoteMethod(uri, params, "NSString", delegate);
  if (const std::string* text = answer.string()) return *text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> OpenFileService::getSystemUploadUrl() {
  return address("/v1/sf/file/getSystemUploadUrl", {}, delegate());
}

std::optional<std::string> OpenFileService::getNormalUploadUrl() {
  return address("/v1/sf/file/getNormalUploadUrl", {}, delegate());
}

std::optional<std::string> OpenFileService::getImgUploadUrl(bool useSys) {
  return address("/v1/sf/file/getImgUploadUrl", {{"useSys", openValue(pf::Value(useSys))}}, delegate());
}

}  // namespace app
