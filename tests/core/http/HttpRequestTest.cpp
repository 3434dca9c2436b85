#include "core/http/HttpRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "tests/core/http/HttpRequestFixture.h"

namespace core {

namespace {

using HttpRequestTest = HttpRequestFixture;

// The default timeout is taken when a request is made: the request made at 30 still has 30 after
// the default goes back to 10.
TEST_F(HttpRequestTest, StartsWithTheDocumentedDefaults) {
  HttpRequest::setDefaultTimeOutSeconds(30);
  auto configured = request();
  HttpRequest::setDefaultTimeOutSeconds(10);
  EXPECT_EQ(configured->timeOutSeconds.load(), 30);

  auto r = request();
  EXPECT_EQ(r->requestMethod(), "GET");
  EXPECT_EQ(r->url()->absoluteString(), "http://127.0.0.1/path");
  EXPECT_EQ(r->runLoopMode(), pf::RunLoop::kDefaultMode);
  EXPECT_EQ(r->timeOutSeconds.load(), 10);
  EXPECT_EQ(r->persistentConnectionTimeoutSeconds.load(), 60);
  EXPECT_EQ(r->defaultResponseEncoding.load(), pf::StringEncoding::ISOLatin1);
  // Each entry holds the truth the default must have; flags expected to be false are negated and
  // named with "!", so a failure names the exact flag.
  const std::pair<const char*, bool> flags[] = {
      {"shouldAttemptPersistentConnection", r->shouldAttemptPersistentConnection},
      {"shouldPresentCredentialsBeforeChallenge", r->shouldPresentCredentialsBeforeChallenge},
      {"shouldRedirect", r->shouldRedirect},
      {"showAccurateProgress", r->showAccurateProgress},
      {"shouldResetDownloadProgress", r->shouldResetDownloadProgress},
      {"shouldResetUploadProgress", r->shouldResetUploadProgress},
      {"allowCompressedResponse", r->allowCompressedResponse},
      {"shouldWaitToInflateCompressedResponses", r->shouldWaitToInflateCompressedResponses},
      {"shouldPresentProxyAuthenticationDialog", r->shouldPresentProxyAuthenticationDialog},
      {"useSessionPersistence", r->useSessionPersistence},
      {"useCookiePersistence", r->useCookiePersistence},
      {"validatesSecureCertificate", r->validatesSecureCertificate},
      {"!useHTTPVersionOne", !r->useHTTPVersionOne},
      {"!useKeychainPersistence", !r->useKeychainPersistence},
      {"!shouldPresentAuthenticationDialog", !r->shouldPresentAuthenticationDialog},
      {"!shouldStreamPostDataFromDisk", !r->shouldStreamPostDataFromDisk},
      {"!shouldCompressRequestBody", !r->shouldCompressRequestBody},
      {"!allowResumeForFileDownloads", !r->allowResumeForFileDownloads},
      {"!shouldContinueWhenAppEntersBackground", !r->shouldContinueWhenAppEntersBackground},
      {"!complete", !r->complete},
  };
  for (const auto& [name, holds] : flags) EXPECT_TRUE(holds) << name;
  EXPECT_TRUE(r->requestCookies.get().empty());
  EXPECT_FALSE(r->requestHeaders.get());
  EXPECT_EQ(r->numberOfTimesToRetryOnTimeout.load(), 0);
  EXPECT_EQ(r->responseStatusCode.load(), 0);
  EXPECT_FALSE(r->downloadCache.get().lock());
  // By default the callbacks are member pointers to the HttpRequestDelegate methods for start,
  // finish and failure.
  EXPECT_EQ(r->didStartSelector.get(), &HttpRequestDelegate::requestStarted);
  EXPECT_EQ(r->didFinishSelector.get(), &HttpRequestDelegate::requestFinished);
  EXPECT_EQ(r->didFailSelector.get(), &HttpRequestDelegate::requestFailed);
}

// POST and PUT always turn persistence off, and so does any method when a non-empty body is
// present, either in memory or in a file. An empty in-memory body counts as no body, as the
// OPTIONS row shows. GET with a body stays persistent because setting GET on a request that is
// already GET changes nothing.
TEST_F(HttpRequestTest, PostAndPutNeverKeepTheirConnectionNorDoesAnyMethodOnceABodyIsAttached) {
  const struct {
    const char* method;
    const char* body;  // "memory", "file" or none
    bool persistent;
  } cases[] = {
      {"GET", nullptr, true},     {"POST", nullptr, false}, {"PUT", nullptr, false},
      {"DELETE", nullptr, true},  {"HEAD", nullptr, true},  {"DELETE", "memory", false},
      {"HEAD", "file", false},    {"GET", "memory", true},  // no change of method, no change
      {"OPTIONS", "empty", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + (c.body ? c.body : "-"));
    auto r = request();
    const std::string body = c.body ? c.body : "";
    if (body == "memory") r->appendPostData({'x'});
    if (body == "empty") r->postBody.set(pf::Data{});
    if (body == "file") r->postBodyFilePath.set(writeFile("body", 3));
    // The body is attached before this call because the flag is decided when the method is set.
    r->setRequestMethod(c.method);
    EXPECT_EQ(r->shouldAttemptPersistentConnection.load(), c.persistent);
  }
}

// When there is a non-empty body, GET, DELETE and HEAD are sent as POST, while PUT stays PUT. An
// absent or empty body leaves GET alone with no Content-Length. A 5-byte body file gives POST with
// length 5.
TEST_F(HttpRequestTest, BuildsTheBodyOnceAndTurnsBodiedGetsIntoPosts) {
  const std::string file = writeFile("five", 5);
  const struct {
    const char* method;
    std::optional<std::string> memory;
    bool fromFile;
    const char* sentMethod;
    std::optional<std::string> length;
  } cases[] = {
      {"GET", "abc", false, "POST", "3"},       {"DELETE", "abc", false, "POST", "3"},
      {"HEAD", "abc", false, "POST", "3"},      {"PUT", "abc", false, "PUT", "3"},
      {"GET", std::nullopt, false, "GET", {}},  {"GET", "", false, "GET", {}},
      {"GET", std::nullopt, true, "POST", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.memory.value_or("(file)"));
    auto r = request();
    r->setRequestMethod(c.method);
    if (c.memory) r->postBody.set(pf::Data(c.memory->begin(), c.memory->end()));
    if (c.fromFile) r->postBodyFilePath.set(file);
    r->buildPostBody();
    EXPECT_EQ(r->requestMethod(), c.sentMethod);
    EXPECT_EQ(header(*r, "Content-Length"), c.length);
    // postLength follows Content-Length and is 0 when no length is sent.
    EXPECT_EQ(r->postLength.load(), c.length ? std::stoull(*c.length) : 0);
    EXPECT_TRUE(r->hasBuiltPostBody());
    // After the first build hasBuiltPostBody is set, so the 4 bytes appended here do not change
    // the length on a second build.
    r->appendPostData({'m', 'o', 'r', 'e'});
    r->buildPostBody();
    EXPECT_EQ(header(*r, "Content-Length"), c.length);
  }
}

// 1000 'a' bytes compress to well under 1000. The first byte 0x1f is the start of the gzip magic
// number, and Content-Length is the compressed size. A file body is compressed into a new file
// under the sandbox temporary path, and postLength is that file's size.
TEST_F(HttpRequestTest, CompressesBodiesInMemoryAndOnDiskWhenAsked) {
  auto memory = request();
  memory->postBody.set(pf::Data(1000, 'a'));
  memory->shouldCompressRequestBody = true;
  memory->buildPostBody();
  const std::optional<pf::Data> compressed = memory->compressedPostBody();
  ASSERT_TRUE(compressed);
  EXPECT_EQ(header(*memory, "Content-Length"), std::to_string(compressed->size()));
  EXPECT_LT(memory->postLength.load(), 1000u);
  EXPECT_EQ(compressed->at(0), 0x1f);

  auto disk = request();
  disk->postBodyFilePath.set(writeFile("large", 100000));
  disk->shouldCompressRequestBody = true;
  disk->buildPostBody();
  const std::optional<std::string> compressedFile = disk->compressedPostBodyFilePath();
  ASSERT_TRUE(compressedFile);
  EXPECT_TRUE(compressedFile->starts_with(pf::Sandbox::temporaryPath()));
  EXPECT_EQ(disk->postLength.load(), std::filesystem::file_size(*compressedFile));
  EXPECT_LT(disk->postLength.load(), 100000u);
}

// With streaming on, memory and file parts are gathered into a temporary file the request creates,
// leaving postBody empty. The 4 bytes of "head" plus 300000 bytes from the file give 300004.
TEST_F(HttpRequestTest, StreamsABodyThroughATemporaryFile) {
  const std::string part = writeFile("part", 300000);
  auto r = request();
  r->shouldStreamPostDataFromDisk = true;
  r->appendPostData({'h', 'e', 'a', 'd'});
  EXPECT_TRUE(r->appendPostDataFromFile(part));
  ASSERT_TRUE(r->postBodyFilePath.get());
  EXPECT_TRUE(r->didCreateTemporaryPostDataFile);
  EXPECT_FALSE(r->postBody.get());
  r->buildPostBody();
  EXPECT_EQ(header(*r, "Content-Length"), "300004");
  EXPECT_EQ(std::filesystem::file_size(*r->postBodyFilePath.get()), 300004u);
}

// A body file that cannot be read ends the request at build time with code 8 in the network
// domain. The error's text names the path and it carries the underlying error; the request is
// marked complete and no Content-Length is set. appendPostDataFromFile reports the same failure by
// returning false.
TEST_F(HttpRequestTest, FailsWithAFileErrorWhenABodyFileCannotBeRead) {
  const std::string missing = home.file("missing");
  auto r = request();
  r->postBodyFilePath.set(missing);
  r->buildPostBody();
  ASSERT_TRUE(r->error.get());
  EXPECT_EQ(r->error.get()->domain(), NetworkRequestErrorDomain);
  EXPECT_EQ(r->error.get()->code(), 8);
  EXPECT_EQ(r->error.get()->localizedDescription(),
            "Failed to get attributes for file at path '" + missing + "'");
  EXPECT_TRUE(r->error.get()->underlyingError());
  EXPECT_TRUE(r->complete);
  EXPECT_FALSE(header(*r, "Content-Length"));

  auto copying = request();
  EXPECT_FALSE(copying->appendPostDataFromFile(missing));
  ASSERT_TRUE(copying->error.get());
  EXPECT_EQ(copying->error.get()->code(), 8);
}

// The user agent comes from the default "TestAgent/1" unless the request has its own; a User-Agent
// header added explicitly beats both. Accept-Encoding gzip follows allowCompressedResponse, and
// Content-Encoding gzip follows shouldCompressRequestBody. Headers are built once, so changing a
// flag afterwards changes nothing.
TEST_F(HttpRequestTest, AddsTheEngineHeadersOnce) {
  auto plain = request();
  plain->buildRequestHeaders();
  EXPECT_EQ(header(*plain, "User-Agent"), "TestAgent/1");
  EXPECT_EQ(header(*plain, "Accept-Encoding"), "gzip");
  EXPECT_FALSE(header(*plain, "Content-Encoding"));
  EXPECT_FALSE(header(*plain, "Cookie"));
  EXPECT_FALSE(header(*plain, "Range"));
  plain->allowCompressedResponse = false;
  plain->buildRequestHeaders();
  EXPECT_EQ(header(*plain, "Accept-Encoding"), "gzip");  // built already

  auto own = request();
  own->userAgentString.set("Own/2");
  own->allowCompressedResponse = false;
  own->shouldCompressRequestBody = true;
  own->buildRequestHeaders();
  EXPECT_EQ(header(*own, "User-Agent"), "Own/2");
  EXPECT_FALSE(header(*own, "Accept-Encoding"));
  EXPECT_EQ(header(*own, "Content-Encoding"), "gzip");

  auto explicitAgent = request();
  explicitAgent->userAgentString.set("Own/2");
  explicitAgent->addRequestHeader("User-Agent", "Explicit/3");
  explicitAgent->buildRequestHeaders();
  EXPECT_EQ(header(*explicitAgent, "User-Agent"), "Explicit/3");

  // With no default agent and a bundle path where no bundle exists, no User-Agent header is sent.
  HttpRequest::setDefaultUserAgentString(std::nullopt);
  pf::Bundle::setMainBundlePath(home.file("no-bundle"));
  auto anonymous = request();
  anonymous->buildRequestHeaders();
  EXPECT_FALSE(header(*anonymous, "User-Agent"));
  pf::Bundle::setMainBundlePath("");
}

// A CR or LF in a name or value, or a space in a name, is refused with false, and nothing is
// stored: the headers stay unset. The same name added twice keeps the later value.
TEST_F(HttpRequestTest, RefusesHeadersThatWouldBreakTheMessage) {
  auto r = request();
  EXPECT_FALSE(r->addRequestHeader("X-Evil", "1\r\nX-Injected: 2"));
  EXPECT_FALSE(r->addRequestHeader("X-Evil\nX-Injected", "2"));
  EXPECT_FALSE(r->addRequestHeader("Bad Name", "2"));
  EXPECT_FALSE(r->requestHeaders.get());
  EXPECT_TRUE(r->addRequestHeader("X-Fine", "1"));
  EXPECT_TRUE(r->addRequestHeader("X-Fine", "2"));
  EXPECT_EQ(header(*r, "X-Fine"), "2");
}

// Range asks for everything after the bytes already in the temporary file, here "bytes=1000-". It
// is sent only when resume is allowed, a destination is set and the temporary file exists.
// partialDownloadSize records the same 1000 and is 0 otherwise.
TEST_F(HttpRequestTest, AsksForTheRestOfAPartialDownload) {
  const std::string partial = writeFile("partial", 1000);
  const struct {
    const char* what;
    bool resume;
    bool destination;
    std::string temporary;
    std::optional<std::string> range;
  } cases[] = {
      {"resumable", true, true, partial, "bytes=1000-"},
      {"no temporary file yet", true, true, home.file("absent"), std::nullopt},
      {"resume not allowed", false, true, partial, std::nullopt},
      {"no destination", true, false, partial, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = request();
    r->allowResumeForFileDownloads = c.resume;
    if (c.destination) r->downloadDestinationPath.set(home.file("destination"));
    r->temporaryFileDownloadPath.set(c.temporary);
    r->buildRequestHeaders();
    EXPECT_EQ(header(*r, "Range"), c.range);
    EXPECT_EQ(r->partialDownloadSize.load(), c.range ? 1000u : 0u);
  }
}

// The request's own cookies are joined as "name=value" pairs with "; ".
TEST_F(HttpRequestTest, SendsTheRequestCookiesAndThoseStoredForTheUrl) {
  auto own = request();
  own->useCookiePersistence = false;
  own->requestCookies.set({std::make_shared<pf::HttpCookie>(pf::HttpCookie::Properties{
                               "a", "1", "127.0.0.1", "/", std::nullopt, false, false}),
                           std::make_shared<pf::HttpCookie>(pf::HttpCookie::Properties{
                               "b", "2", "127.0.0.1", "/", std::nullopt, false, false})});
  own->buildRequestHeaders();
  EXPECT_EQ(header(*own, "Cookie"), "a=1; b=2");

  // The storage is filled through Set-Cookie headers parsed against the request's URL. The cookie
  // at /other does not match /path and is not sent, while the two that match are copied into
  // requestCookies.
  const pf::Url url = *pf::Url::parse("http://127.0.0.1/path");
  auto storage = pf::HttpCookieStorage::sharedHTTPCookieStorage();
  storage->setCookies(pf::HttpCookie::cookiesWithResponseHeaderFields({{"Set-Cookie", "a=1; Path=/"}}, url));
  storage->setCookies(pf::HttpCookie::cookiesWithResponseHeaderFields({{"Set-Cookie", "b=2; Path=/"}}, url));
  storage->setCookies(
      pf::HttpCookie::cookiesWithResponseHeaderFields({{"Set-Cookie", "elsewhere=3; Path=/other"}}, url));
  auto stored = request();
  stored->buildRequestHeaders();
  EXPECT_EQ(header(*stored, "Cookie"), "a=1; b=2");
  EXPECT_EQ(stored->requestCookies.get().size(), 2u);

  // Without persistence and without cookies of its own, the request sends no Cookie header.
  auto withoutPersistence = request();
  withoutPersistence->useCookiePersistence = false;
  withoutPersistence->buildRequestHeaders();
  EXPECT_FALSE(header(*withoutPersistence, "Cookie"));
}

// The copy carries the caller's settings: delegate, method, headers, the persistence flag turned
// off by PUT, timeout, credentials, tag, userInfo and download settings. The response state is not
// carried, so the status is back to 0. The response-headers callback set to null on the original
// is not null on the copy.
TEST_F(HttpRequestTest, CopiesCarryTheCallersSettingsButNotTheResponse) {
  auto delegate = std::make_shared<HttpRequestDelegate>();
  auto r = request();
  r->setDelegate(delegate);
  r->setRequestMethod("PUT");
  r->addRequestHeader("X-Copied", "1");
  r->timeOutSeconds = 30;
  r->username.set("user");
  r->tag = 7;
  r->userInfo.set(pf::Dictionary{{"id", 3}});
  r->allowResumeForFileDownloads = true;
  r->downloadDestinationPath.set("/tmp/destination");
  r->responseStatusCode = 200;
  r->didReceiveResponseHeadersSelector.set(nullptr);
  auto c = r->copy();
  EXPECT_NE(c, r);
  EXPECT_EQ(c->url(), r->url());
  EXPECT_EQ(c->delegate().lock(), delegate);
  EXPECT_EQ(c->requestMethod(), "PUT");
  EXPECT_FALSE(c->shouldAttemptPersistentConnection);
  EXPECT_EQ(header(*c, "X-Copied"), "1");
  EXPECT_EQ(c->timeOutSeconds.load(), 30);
  EXPECT_EQ(c->username.get(), "user");
  EXPECT_EQ(c->tag.load(), 7);
  EXPECT_EQ(c->userInfo.get(), r->userInfo.get());
  EXPECT_TRUE(c->allowResumeForFileDownloads);
  EXPECT_EQ(c->downloadDestinationPath.get(), "/tmp/destination");
  EXPECT_EQ(c->responseStatusCode.load(), 0);
  EXPECT_NE(c->didReceiveResponseHeadersSelector.get(), nullptr);
}

// The HEAD request takes its URL, timeout and proxy from the main request and holds it as
// mainRequest. Headers added to the main request after the HEAD request was made still appear in
// its built headers, equal to the main request's.
TEST_F(HttpRequestTest, AHeadRequestStandsInForItsMainRequest) {
  auto main = request();
  main->addRequestHeader("X-Main", "1");
  main->timeOutSeconds = 20;
  main->proxyHost.set("proxy");
  auto head = main->HEADRequest();
  EXPECT_EQ(head->requestMethod(), "HEAD");
  EXPECT_EQ(head->mainRequest.get().lock(), main);
  EXPECT_EQ(head->url(), main->url());
  EXPECT_EQ(head->timeOutSeconds.load(), 20);
  EXPECT_EQ(head->proxyHost.get(), "proxy");
  main->addRequestHeader("X-Later", "2");
  main->buildRequestHeaders();
  head->buildRequestHeaders();
  EXPECT_EQ(head->requestHeaders.get(), main->requestHeaders.get());
}

// Each shared error has a fixed domain, code and text, and a userInfo with exactly one entry.
TEST_F(HttpRequestTest, SharesTheFixedErrorsOfTheDomain) {
  const struct {
    const pf::ErrorPtr& error;
    long code;
    const char* text;
  } cases[] = {
      {HttpRequest::requestTimedOutError(), 2, "The request timed out"},
      {HttpRequest::authenticationError(), 3, "Authentication needed"},
      {HttpRequest::requestCancelledError(), 4, "The request was cancelled"},
      {HttpRequest::unableToCreateRequestError(), 5, "Unable to create request (bad url?)"},
      {HttpRequest::tooMuchRedirectionError(), 9, "The request failed because it redirected too many times"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error->domain(), "HttpRequestErrorDomain");
    EXPECT_EQ(c.error->code(), c.code);
    EXPECT_EQ(c.error->localizedDescription(), c.text);
    EXPECT_EQ(c.error->userInfo().size(), 1u);
  }
  // The accessor returns the same object every time, not a fresh error.
  EXPECT_EQ(&HttpRequest::requestTimedOutError(), &HttpRequest::requestTimedOutError());
}

}  // namespace

}  // namespace core
