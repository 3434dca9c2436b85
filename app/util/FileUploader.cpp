/*
 * Both uploads share one helper and differ only in how the file part is attached. The helper
 * builds a multipart request, sends it synchronously and turns the response body into an
 * UploadResult.
 */
#include "app/util/FileUploader.h"

#include <functional>
#include <optional>

#include "core/http/FormDataRequest.h"
#include "core/json/JsonUtil.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/net/Url.h"

namespace app {

namespace {

std::shared_ptr<UploadResult> send(const std::string& url, std::weak_ptr<HttpProgressDelegate> delegate,
                                   const std::function<void(FormDataRequest&)>& attach) {
  auto result = std::make_shared<UploadResult>();
  const FormDataRequest::Ptr request = FormDataRequest::requestWithURL(pf::Url::parse(url));
  request->setPostFormat(FormDataRequest::PostFormat::MultipartFormData);
  request->setUploadProgressDelegate(std::move(delegate));
  attach(*request);
  std::optional<pf::TurnMonitor::Wait> wait;
  // On the main thread, with the monitor enabled, the transfer is held as a named wait so the tour
  // counts it. Resetting the optional ends that wait right after the transfer, before any parsing.
  if (pf::TurnMonitor::enabled() && pf::RunLoop::isMainThread()) wait.emplace(FileUploader::kTurnWaitName);
  request->startSynchronous();
  wait.reset();
  // A transport error or a status other than 200 returns the default-constructed result. Its
  // processResultStatus is empty, so success() is false.
  if (request->error.get() || request->responseStatusCode != 200) {
    request->clearDelegatesAndCancel();
    return result;
  }
  pf::ErrorPtr error;
  const pf::Value answer = JsonUtil::objectFromJsonData(request->responseData().value_or(pf::Data()),
                                                        UploadResult::kClassName, &error);
  // Even after a parse error, the caller gets whatever objectAs makes of the value, which may be
  // null.
  if (error) request->clearDelegatesAndCancel();
  return answer.objectAs<UploadResult>();
}

}  // namespace

std::shared_ptr<UploadResult> FileUploader::uploadFile(const std::string& url, const pf::Data& data,
                                                       std::weak_ptr<HttpProgressDelegate> delegate) {
  // The lambda runs inside send before it returns, so capturing data by reference does not outlive
  // the call.
  return send(url, std::move(delegate), [&data](FormDataRequest& request) {
    request.setData(data, kDataFileName, std::nullopt, kFileField);
  });
}

std::shared_ptr<UploadResult> FileUploader::uploadFile(const std::string& url, const std::string& filePath,
                                                       std::weak_ptr<HttpProgressDelegate> delegate) {
  return send(url, std::move(delegate),
              [&filePath](FormDataRequest& request) { request.setFile(filePath, kFileField); });
}

}  // namespace app
