// The pages' loader on the HTTP engine: answers of any status with their body and type, the session's
// cookies, the download cache, files read from disk within the page bound, addresses it refuses, and
// one answer for every load, cancelled or not.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpPageLoader.h"
#include "platform/net/UrlError.h"
#include "tests/core/http/HttpEngineFixture.h"

namespace core {

namespace http_page_loader_test {

using devserver::answers::gzipped;
using devserver::answers::setCookies;
using devserver::answers::stall;
using devserver::answers::text;

// Every answer a load gave, in order.
struct Answers {
  std::vector<pf::PageAnswer> given;
  bool loadReturned = false;
  bool answeredInsideLoad = false;
};

class HttpPageLoaderTest : public HttpEngineFixture {
 protected:
  void SetUp() override {
    HttpEngineFixture::SetUp();
    // OpenSSL sets itself up on the thread that digests first and keeps that thread's error state
    // for good: the main thread does, not the request thread that makes the cache's first key.
    HttpDownloadCache::keyForURL(pf::Url::parse("http://127.0.0.1/"));
  }
  std::uint64_t start(const std::string& url, const std::shared_ptr<Answers>& answers) {
    answers->loadReturned = false;
    const std::uint64_t id = loader->load(url, [answers](pf::PageAnswer answer) {
      if (!answers->loadReturned) answers->answeredInsideLoad = true;
      answers->given.push_back(std::move(answer));
    });
    answers->loadReturned = true;
    return id;
  }
  // The one answer of a load, waited for on the main loop.
  pf::PageAnswer load(const std::string& url) {
    const auto answers = std::make_shared<Answers>();
    start(url, answers);
    EXPECT_TRUE(runMainUntil([&] { return !answers->given.empty(); }, 20)) << url;
    EXPECT_FALSE(answers->answeredInsideLoad) << url;
    return answers->given.empty() ? pf::PageAnswer{} : answers->given.front();
  }
  static std::string fileUrl(const std::string& path) { return "file://" + pf::Url::percentEncode(path, "/-._~"); }

  std::shared_ptr<HttpDownloadCache> cache = cacheIn(home.file("PageCache"));
  std::shared_ptr<HttpPageLoader> loader = std::make_shared<HttpPageLoader>(cache);

 private:
  static std::shared_ptr<HttpDownloadCache> cacheIn(const std::string& folder) {
    auto made = std::make_shared<HttpDownloadCache>();
    made->setStoragePath(folder);
    return made;
  }
};

TEST_F(HttpPageLoaderTest, AnyStatusAnswersWithItsBodyAndContentType) {
  const struct {
    const char* path;
    devserver::Handler handler;
    int status;
    const char* contentType;
    const char* body;
  } cases[] = {
      {"/page", text(200, "<p>lecture</p>", {{"Content-Type", "text/html; charset=utf-8"}}), 200,
       "text/html; charset=utf-8", "<p>lecture</p>"},
      {"/gone", text(404, "<h1>Not here</h1>", {{"Content-Type", "text/html"}}), 404, "text/html",
       "<h1>Not here</h1>"},
      {"/broken", text(500, "try later"), 500, "text/plain", "try later"},
      {"/packed", gzipped("inflated for the page"), 200, "text/plain", "inflated for the page"},
      {"/untyped", text(200, "bytes", {}), 200, "", "bytes"},
  };
  for (const auto& c : cases) server.route(c.path, c.handler);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const pf::PageAnswer answer = load(server.url(c.path));
    EXPECT_EQ(answer.errorCode, 0) << answer.description;
    EXPECT_EQ(answer.statusCode, c.status);
    EXPECT_EQ(answer.contentType, c.contentType);
    EXPECT_EQ(answer.bytes, c.body);
  }
}

TEST_F(HttpPageLoaderTest, SendsTheSessionsCookiesWithThePage) {
  server.route("/signin", setCookies({"session=s3cret; Path=/"}, "welcome"));
  server.route("/page", text(200, "page"));
  const HttpRequest::Ptr signIn = get("/signin");
  signIn->startSynchronous();
  ASSERT_EQ(signIn->responseStatusCode, 200);

  EXPECT_EQ(load(server.url("/page")).bytes, "page");
  const std::vector<devserver::Request> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().header("Cookie").value_or("(none)"), "session=s3cret");
}

TEST_F(HttpPageLoaderTest, PresentsCredentialsTheServerAcceptedThisSession) {
  server.route("/course/*", devserver::answers::basicChallenge("Courses", "ann", "pw", "course page"));
  const HttpRequest::Ptr signIn = get("/course/start");
  signIn->username.set("ann");
  signIn->password.set("pw");
  signIn->startSynchronous();
  ASSERT_EQ(signIn->responseStatusCode, 200);

  const pf::PageAnswer answer = load(server.url("/course/unit1"));
  for (const HttpSessionCredential& entry : HttpRequest::sessionCredentialsStore())
    HttpRequest::removeAuthenticationCredentialsFromSessionStore(entry.credentials);
  EXPECT_EQ(answer.errorCode, 0) << answer.description;
  EXPECT_EQ(answer.statusCode, 200);
  EXPECT_EQ(answer.bytes, "course page");
}

TEST_F(HttpPageLoaderTest, AFreshStoredPageIsAnsweredFromTheDownloadCache) {
  server.route("/kept", text(200, "kept page", {{"Content-Type", "text/html"}, {"Cache-Control", "max-age=600"}}));
  const pf::PageAnswer first = load(server.url("/kept"));
  const pf::PageAnswer second = load(server.url("/kept"));
  EXPECT_EQ(second.statusCode, 200);
  EXPECT_EQ(second.contentType, "text/html");
  EXPECT_EQ(second.bytes, first.bytes);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpPageLoaderTest, AnAnswerPastTheBoundFailsWithoutItsBody) {
  const std::string large(pf::PageLoader::kMaxBytes + 1, 'x');
  server.route("/large", text(200, large));
  server.route("/packed", gzipped(large));
  for (const char* path : {"/large", "/packed"}) {
    SCOPED_TRACE(path);
    const pf::PageAnswer answer = load(server.url(path));
    EXPECT_EQ(answer.errorCode, pf::PageLoader::kDataLengthExceedsMaximum) << answer.description;
    EXPECT_EQ(answer.bytes.size(), 0u);
  }
}

TEST_F(HttpPageLoaderTest, AFailedConnectionAnswersAnError) {
  server.stop();
  const pf::PageAnswer answer = load(server.url("/page"));
  EXPECT_EQ(answer.errorCode, pf::PageLoader::kCannotLoadFromNetwork);
  EXPECT_FALSE(answer.description.empty());
}

TEST_F(HttpPageLoaderTest, ReadsARegularFileWithinTheBound) {
  std::filesystem::create_directories(home.file("unit 1"));
  const std::string page = home.file("unit 1/index.html");
  writeText(page, "<p>offline</p>");
  const std::string large = home.file("large.html");
  std::filesystem::resize_file(writeFile("large.html", 1), pf::PageLoader::kMaxBytes + 1);
  const std::string fifo = home.file("pipe.html");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string url;
    long code;
    const char* bytes;
  } cases[] = {
      {"a page", fileUrl(page), 0, "<p>offline</p>"},
      {"a page named with its fragment", fileUrl(page) + "#part", 0, "<p>offline</p>"},
      {"a missing file", fileUrl(home.file("missing.html")), pf::PageLoader::kFileDoesNotExist, ""},
      {"a folder", fileUrl(home.file("unit 1")), pf::PageLoader::kFileDoesNotExist, ""},
      {"a named pipe", fileUrl(fifo), pf::PageLoader::kFileDoesNotExist, ""},
      {"a file past the bound", fileUrl(large), pf::PageLoader::kDataLengthExceedsMaximum, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pf::PageAnswer answer = load(c.url);
    EXPECT_EQ(answer.errorCode, c.code) << answer.description;
    EXPECT_EQ(answer.bytes.size(), std::strlen(c.bytes));
    EXPECT_EQ(answer.bytes.substr(0, 64), c.bytes);
    EXPECT_EQ(answer.contentType, "");
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpPageLoaderTest, AFileItMayNotReadAnswersNoPermission) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string page = home.file("closed.html");
  writeText(page, "closed");
  ASSERT_EQ(::chmod(page.c_str(), 0), 0);
  EXPECT_EQ(load(fileUrl(page)).errorCode, pf::PageLoader::kNoPermissionsToReadFile);
}

TEST_F(HttpPageLoaderTest, RefusesOtherSchemesAfterLoadReturns) {
  const std::string page = home.file("index.html");
  writeText(page, "local");
  for (const std::string& url : {std::string("ftp://127.0.0.1/page.html"), std::string("data:text/html,<p>hi</p>"),
                                 std::string("javascript:alert(1)"), std::string("not an address"),
                                 "file://elsewhere" + page}) {
    SCOPED_TRACE(url);
    const pf::PageAnswer answer = load(url);
    EXPECT_EQ(answer.errorCode, pf::PageLoader::kUnsupportedUrl);
    EXPECT_TRUE(answer.bytes.empty());
  }
}

TEST_F(HttpPageLoaderTest, ACancelledLoadAnswersOnceCancelled) {
  server.route("/slow", stall(30));
  server.route("/page", text(200, "page"));
  const std::string page = home.file("index.html");
  writeText(page, "local");
  for (const std::string& url : {server.url("/slow"), fileUrl(page), std::string("ftp://127.0.0.1/")}) {
    SCOPED_TRACE(url);
    const auto answers = std::make_shared<Answers>();
    const std::uint64_t id = start(url, answers);
    loader->cancel(id);
    ASSERT_EQ(answers->given.size(), 1u);
    EXPECT_EQ(answers->given.front().errorCode, pf::UrlError::kCancelled);
    // A load started after it ends; nothing more of the cancelled one came meanwhile.
    EXPECT_EQ(load(server.url("/page")).bytes, "page");
    EXPECT_EQ(answers->given.size(), 1u);
    loader->cancel(id);
    EXPECT_EQ(answers->given.size(), 1u);
  }
}

TEST_F(HttpPageLoaderTest, ALoaderThatGoesAnswersItsLoadsCancelled) {
  server.route("/slow", stall(30));
  const auto answers = std::make_shared<Answers>();
  start(server.url("/slow"), answers);
  loader.reset();
  ASSERT_EQ(answers->given.size(), 1u);
  EXPECT_EQ(answers->given.front().errorCode, pf::UrlError::kCancelled);
}

}  // namespace http_page_loader_test

}  // namespace core
