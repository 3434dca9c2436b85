/*
 * Carries out one exchange through a synchronous HttpRequest. send copies the request's method,
 * headers, timeout and body (in memory or streamed from a file) onto it and caps the answer's
 * size. It then runs the request on the calling thread and copies the error, status, headers, body
 * and any spool into an Answer.
 */
#include "core/open/HttpRemoteTransport.h"

#include <algorithm>

#include "core/http/HttpRequest.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Url.h"

namespace core {

HttpRemoteTransport::HttpRemoteTransport(std::uint64_t maxAnswerBytes, std::optional<std::string> spoolFolder)
    : maxAnswerBytes_(maxAnswerBytes), spoolFolder_(std::move(spoolFolder)) {}

RemoteTransport::Answer HttpRemoteTransport::send(const Request& request) {
  // An address the URL parser refuses leaves the request without URL; it then fails with code 5.
  const HttpRequest::Ptr http = HttpRequest::requestWithURL(pf::Url::parse(request.url));
  http->setRequestMethod(request.method);
  http->timeOutSeconds = request.timeoutSeconds;
  for (const auto& [name, value] : request.headers) http->addRequestHeader(name, value);
  if (request.bodyFile) {
    // Read from the file as it is sent: the engine measures it for Content-Length.
    http->shouldStreamPostDataFromDisk = true;
    http->postBodyFilePath.set(request.bodyFile->path());
  } else {
    http->postBody.set(request.body);
  }
  http->maxResponseDataSize = maxAnswerBytes_;
  // For a caller that reads its answer from a file, the memory cap drops to the lower of
  // maxAnswerBytes_ and kSpoolPastBytes (2 MiB with the defaults), and the spool goes to
  // spoolFolder_ or else the caches folder.
  if (request.spoolLargeAnswer) {
    http->maxResponseDataSize = std::min(maxAnswerBytes_, kSpoolPastBytes);
    http->responseSpoolFolder.set(spoolFolder_.value_or(pf::Sandbox::cachesPath()));
  }
  http->startSynchronous();

  Answer answer;
  answer.error = http->error.get();
  answer.statusCode = http->responseStatusCode;
  answer.statusLine = http->responseStatusMessage.get().value_or("");
  for (const auto& [name, value] : http->responseHeaders.get().value_or(pf::Dictionary{})) {
    // Header values are kept as their description() text.
    answer.headers.emplace_back(name, value.description());
  }
  answer.body = http->takeResponseData().value_or(pf::Data{});
  answer.spooledBody = http->takeResponseSpool();
  return answer;
}

}  // namespace core
