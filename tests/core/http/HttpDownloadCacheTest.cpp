#include "core/http/HttpDownloadCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/http/HttpRequest.h"
#include "core/http/ResponseSpool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PropertyList.h"
#include "tests/core/http/HttpRequestFixture.h"
#include "tools/devserver/DevServer.h"

namespace core {

namespace {

namespace fs = std::filesystem;
using Cache = HttpDownloadCache;

class HttpDownloadCacheTest : public HttpRequestFixture {
 protected:
  void SetUp() override {
    HttpRequestFixture::SetUp();
    cache->setStoragePath(folder());
  }

  std::string folder() const { return home.file("cache"); }

  // A request that got this answer, as the engine leaves it at the end of the stream.
  HttpRequest::Ptr answered(const std::string& url, int status, pf::Dictionary headers,
                            const std::string& body = "body", int policy = 0) {
    HttpRequest::Ptr r = HttpRequest::requestWithURL(pf::Url::parse(url), cache, policy);
    r->responseStatusCode = status;
    r->responseHeaders.set(std::move(headers));
    r->rawResponseData.set(pf::Data(body.begin(), body.end()));
    r->complete = true;
    return r;
  }
  HttpRequest::Ptr stored(const std::string& url, pf::Dictionary headers, const std::string& body = "body") {
    HttpRequest::Ptr r = answered(url, 200, std::move(headers), body);
    cache->storeResponseForRequest(*r, 0);
    return r;
  }
  std::optional<std::string> cachedBody(const std::string& url) {
    const std::optional<pf::Data> data = cache->cachedResponseDataForURL(*pf::Url::parse(url));
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
  }
  static int fileCount(const std::string& path) {
    return static_cast<int>(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
  }

  std::shared_ptr<Cache> cache = std::make_shared<Cache>();
};

TEST_F(HttpDownloadCacheTest, KeysAreTheUpperCaseMd5OfTheUrlWithoutOneTrailingSlash) {
  const std::string key = *Cache::keyForURL(pf::Url::parse("http://h.test/a"));
  EXPECT_EQ(key, pf::md5::hex(pf::md5::digest("http://h.test/a"), pf::md5::LetterCase::Upper));
  EXPECT_EQ(Cache::keyForURL(pf::Url::parse("http://h.test/a/")), key);
  EXPECT_NE(Cache::keyForURL(pf::Url::parse("http://h.test/a//")), key);
  EXPECT_NE(Cache::keyForURL(pf::Url::parse("http://h.test/a?q")), key);
  EXPECT_EQ(Cache::keyForURL(std::nullopt), std::nullopt);

  stored("http://h.test/a/", {}, "slash");
  EXPECT_EQ(cachedBody("http://h.test/a"), "slash");
}

TEST_F(HttpDownloadCacheTest, DataFilesTakeTheUrlExtensionOrHtml) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://h.test/page.php", "html"},        {"http://h.test/page.ASPX", "html"},
      {"http://h.test/photo.jpg", "jpg"},        {"http://h.test/photo.JPG", "JPG"},
      {"http://h.test/folder/", "html"},         {"http://h.test/", "html"},
      {"http://h.test/x.cachedheaders", "html"},  // would overwrite the entry's own headers
      {"http://h.test/x.a%2F..%2Fb", "html"},     // network text never names a path
  };
  for (const auto& [url, extension] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Cache::fileExtensionForURL(*pf::Url::parse(url)), extension);
    const HttpRequest::Ptr r = stored(url, {}, url);
    ASSERT_TRUE(cache->pathToCachedResponseDataForURL(*pf::Url::parse(url)));
    const std::string path = *cache->pathToCachedResponseDataForURL(*pf::Url::parse(url));
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder()) / "SessionStore");
    EXPECT_EQ(fs::path(path).filename(), Cache::keyForURL(r->url()).value() + "." + extension);
    EXPECT_EQ(cachedBody(url), url);
    EXPECT_TRUE(cache->cachedResponseHeadersForURL(*pf::Url::parse(url)));
  }
}

TEST_F(HttpDownloadCacheTest, PolicyZeroReadsBackAsTheDefault) {
  EXPECT_EQ(cache->defaultCachePolicy(), Cache::kAskServerWhenStale);
  cache->setDefaultCachePolicy(Cache::kUseStoredWhenAny);
  EXPECT_EQ(cache->defaultCachePolicy(), Cache::kUseStoredWhenAny);
  cache->setDefaultCachePolicy(0);
  EXPECT_EQ(cache->defaultCachePolicy(), Cache::kAskServerWhenStale);
  EXPECT_TRUE(cache->shouldRespectCacheControlHeaders());
}

TEST_F(HttpDownloadCacheTest, StoresOnlyWhatStatusPolicyAndServerAllow) {
  const struct {
    const char* name;
    int status;
    pf::Dictionary headers;
    int policy;
    bool respect;
    bool kept;
  } cases[] = {
      {"plain 200", 200, {}, 0, true, true},
      {"redirect 302", 302, {{"Location", "/b"}}, 0, true, true},
      {"not found", 404, {}, 0, true, false},
      {"partial content", 206, {}, 0, true, false},
      {"never write", 200, {}, Cache::kNeverWriteToCache | Cache::kAskServerWhenStale, true, false},
      {"no-store", 200, {{"Cache-Control", "no-store"}}, 0, true, false},
      {"NO-CACHE", 200, {{"Cache-Control", "NO-CACHE"}}, 0, true, false},
      {"no-store in a list", 200, {{"Cache-Control", "private, no-store"}}, 0, true, false},
      {"pragma no-cache", 200, {{"Pragma", "no-cache"}}, 0, true, false},
      {"no-store ignored", 200, {{"Cache-Control", "no-store"}}, 0, false, true},
      {"max-age", 200, {{"Cache-Control", "max-age=60"}}, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cache->setShouldRespectCacheControlHeaders(c.respect);
    const HttpRequest::Ptr r = answered("http://h.test/item", c.status, c.headers, "body", c.policy);
    cache->storeResponseForRequest(*r, 0);
    EXPECT_EQ(cachedBody("http://h.test/item").has_value(), c.kept);
    cache->removeCachedDataForURL(*r->url());
  }
}

TEST_F(HttpDownloadCacheTest, AFailedRequestIsNotStored) {
  const HttpRequest::Ptr r = answered("http://h.test/item", 200, {});
  r->error.set(HttpRequest::requestTimedOutError());
  cache->storeResponseForRequest(*r, 0);
  EXPECT_FALSE(cachedBody("http://h.test/item"));
}

TEST_F(HttpDownloadCacheTest, StoredHeadersCarryStatusAndExpiry) {
  const double before = pf::Date::now().seconds;
  const HttpRequest::Ptr r = answered("http://h.test/item", 200, {{"Etag", "\"v1\""}});
  cache->storeResponseForRequest(*r, 60);
  ASSERT_TRUE(cache->cachedResponseHeadersForURL(*r->url()));
  const pf::Dictionary headers = *cache->cachedResponseHeadersForURL(*r->url());
  EXPECT_EQ(headers.at(Cache::kStatusCodeKey).intValue(), 200);
  ASSERT_TRUE(headers.at("Etag").isString());
  EXPECT_EQ(*headers.at("Etag").string(), "\"v1\"");
  EXPECT_NEAR(headers.at(Cache::kExpiresKey).doubleValue(), before + 60, 5);

  // Without any expiry the entry has none, and a refresh gives it one.
  stored("http://h.test/other", {});
  ASSERT_TRUE(cache->cachedResponseHeadersForURL(*pf::Url::parse("http://h.test/other")));
  EXPECT_FALSE(cache->cachedResponseHeadersForURL(*pf::Url::parse("http://h.test/other"))
                   ->contains(Cache::kExpiresKey));
  cache->updateExpiryForRequest(*answered("http://h.test/other", 304, {}), 30);
  ASSERT_TRUE(cache->cachedResponseHeadersForURL(*pf::Url::parse("http://h.test/other")));
  EXPECT_NEAR(cache->cachedResponseHeadersForURL(*pf::Url::parse("http://h.test/other"))
                  ->at(Cache::kExpiresKey)
                  .doubleValue(),
              before + 30, 5);
}

// Root may write anywhere, so the refresh is made to fail by length: the stored entry is moved to where
// its headers file's path just fits the system's limit, and the temporary file written beside it
// (8 characters longer) does not.
TEST_F(HttpDownloadCacheTest, AFailedRefreshIsLoggedWithoutTheUrlsPassword) {
  const std::string url = "http://ann:secret-pw@h.test/item";
  HttpRequest::Ptr permanent = answered(url, 200, {});
  permanent->cacheStoragePolicy = Cache::kPermanentStorage;
  cache->storeResponseForRequest(*permanent, 0);
  ASSERT_TRUE(cache->pathToCachedResponseHeadersForURL(*pf::Url::parse(url)));
  const std::size_t below =
      cache->pathToCachedResponseHeadersForURL(*pf::Url::parse(url))->size() - folder().size();
  std::string deep = home.file("deep");
  constexpr std::size_t kFits = PATH_MAX - 4;
  while (deep.size() + below < PATH_MAX - 8) {
    deep += "/" + std::string(std::min<std::size_t>(200, kFits - below - deep.size() - 1), 'd');
  }
  fs::create_directories(fs::path(deep).parent_path());
  fs::rename(folder(), deep);
  cache->setStoragePath(deep);
  ASSERT_TRUE(cache->cachedResponseHeadersForURL(*pf::Url::parse(url)));

  pf::Log::Capture capture;
  cache->updateExpiryForRequest(*answered(url, 304, {}), 30);
  EXPECT_TRUE(capture.contains("Failed to refresh the cached expiry for http://***@h.test/item"));
  EXPECT_FALSE(capture.contains("secret-pw"));
}

TEST_F(HttpDownloadCacheTest, ADownloadedFileIsCopiedIntoTheStore) {
  const std::string download = writeFile("download.bin", 1000);
  HttpRequest::Ptr r = answered("http://h.test/file.bin", 200, {{"Content-Length", "1000"}}, "");
  r->rawResponseData.set(std::nullopt);
  r->downloadDestinationPath.set(download);
  cache->storeResponseForRequest(*r, 0);
  EXPECT_EQ(cachedBody("http://h.test/file.bin"), std::string(1000, 'z'));
  EXPECT_TRUE(fs::exists(download));
}

TEST_F(HttpDownloadCacheTest, StoragePolicyChoosesTheStoreAndSettingThePathEmptiesTheSessionOne) {
  stored("http://h.test/session", {});
  HttpRequest::Ptr permanent = answered("http://h.test/permanent", 200, {}, "kept");
  permanent->cacheStoragePolicy = Cache::kPermanentStorage;
  cache->storeResponseForRequest(*permanent, 0);
  EXPECT_EQ(fileCount(folder() + "/PermanentStore"), 2);

  cache->setStoragePath(folder());
  EXPECT_FALSE(cachedBody("http://h.test/session"));
  EXPECT_EQ(cachedBody("http://h.test/permanent"), "kept");

  cache->clearCachedResponsesForStoragePolicy(Cache::kPermanentStorage);
  EXPECT_FALSE(cachedBody("http://h.test/permanent"));
  EXPECT_EQ(fileCount(folder() + "/PermanentStore"), 0);
}

TEST_F(HttpDownloadCacheTest, FolderFailuresThrowTheirNamedExceptionsAndChangeNothing) {
  stored("http://h.test/before", {}, "kept");
  const std::string blocked = home.file("blocked");
  std::ofstream(blocked) << "a file";
  try {
    cache->setStoragePath(blocked);
    FAIL() << "no exception";
  } catch (const Cache::FolderError& e) {
    EXPECT_EQ(e.name(), "FileExistsAtCachePath");
    EXPECT_EQ(std::string(e.what()),
              "Cannot create a directory for the cache at '" + blocked + "', because a file already exists");
  }
  std::ofstream(blocked + "-parent") << "a file";
  try {
    cache->setStoragePath(blocked + "-parent/cache");
    FAIL() << "no exception";
  } catch (const Cache::FolderError& e) {
    EXPECT_EQ(e.name(), "FailedToCreateCacheDirectory");
    EXPECT_EQ(std::string(e.what()),
              "Failed to create a directory for the cache at '" + blocked + "-parent/cache'");
  }
  // The lock was let go and the old folder, session entries included, is still in use.
  EXPECT_EQ(cache->storagePath(), folder());
  EXPECT_EQ(cachedBody("http://h.test/before"), "kept");
  stored("http://h.test/after", {});
  EXPECT_TRUE(cachedBody("http://h.test/after"));
}

TEST_F(HttpDownloadCacheTest, CurrentDataNeedsAnUnpassedExpiryAndMatchingValidators) {
  stored("http://h.test/fresh",
         {{"Cache-Control", "max-age=600"}, {"Etag", "\"1\""}, {"Last-Modified", "x"}});
  stored("http://h.test/stale", {{"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}});
  stored("http://h.test/none", {});
  const struct {
    const char* url;
    int status;
    std::optional<pf::Dictionary> response;
    bool respect;
    bool current;
  } cases[] = {
      {"http://h.test/fresh", 0, std::nullopt, true, true},
      {"http://h.test/stale", 0, std::nullopt, true, false},
      {"http://h.test/none", 0, std::nullopt, true, false},
      {"http://h.test/none", 0, std::nullopt, false, true},
      {"http://h.test/stale", 304, pf::Dictionary{}, true, true},
      {"http://h.test/missing", 304, pf::Dictionary{}, true, false},
      {"http://h.test/fresh", 200, pf::Dictionary{{"Etag", "\"1\""}, {"Last-Modified", "x"}}, true, true},
      {"http://h.test/fresh", 200, pf::Dictionary{{"Etag", "\"2\""}, {"Last-Modified", "x"}}, true, false},
      {"http://h.test/fresh", 200, pf::Dictionary{{"Etag", "\"1\""}}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + std::to_string(c.status));
    cache->setShouldRespectCacheControlHeaders(c.respect);
    HttpRequest::Ptr r = HttpRequest::requestWithURL(pf::Url::parse(c.url), cache);
    r->responseStatusCode = c.status;
    r->responseHeaders.set(c.response);
    EXPECT_EQ(cache->isCachedDataCurrentForRequest(*r), c.current);
  }
}

TEST_F(HttpDownloadCacheTest, PolicyDecidesWhetherStoredDataAnswers) {
  const pf::Dictionary validators{{"Etag", "\"1\""}, {"Last-Modified", "x"}};
  pf::Dictionary fresh = validators;
  fresh["Cache-Control"] = "max-age=600";
  stored("http://h.test/fresh", fresh);
  stored("http://h.test/stale", validators);
  const struct {
    const char* url;
    int policy;
    bool complete;
    bool headersIn;
    bool usable;
  } cases[] = {
      {"http://h.test/fresh", 0, false, false, true},
      {"http://h.test/stale", 0, false, false, false},
      {"http://h.test/fresh", Cache::kNeverReadFromCache | Cache::kNeverLoad, false, false, false},
      {"http://h.test/missing", Cache::kNeverLoad, false, false, true},
      {"http://h.test/missing", Cache::kUseStoredWhenAny, false, false, false},
      {"http://h.test/stale", Cache::kUseStoredWhenAny, false, false, true},
      {"http://h.test/stale", Cache::kFallBackToCacheOnFailure, false, false, false},
      {"http://h.test/stale", Cache::kFallBackToCacheOnFailure, true, false, true},
      {"http://h.test/fresh", Cache::kAlwaysAskServer, false, false, false},
      {"http://h.test/fresh", Cache::kAlwaysAskServer, false, true, true},
      {"http://h.test/stale", Cache::kAlwaysAskServer, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " policy " + std::to_string(c.policy));
    HttpRequest::Ptr r = HttpRequest::requestWithURL(pf::Url::parse(c.url), cache, c.policy);
    r->complete = c.complete;
    if (c.headersIn) r->responseHeaders.set(validators);
    EXPECT_EQ(cache->canUseCachedDataForRequest(*r), c.usable);
  }
}

TEST_F(HttpDownloadCacheTest, ThreadsStoringAndReadingOneUrlNeverSeeHalfAnEntry) {
  const std::string body(20000, 'x');
  std::vector<std::thread> threads;
  std::atomic<int> broken{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        stored("http://h.test/shared", {{"Cache-Control", "max-age=60"}}, body);
        const std::optional<std::string> read = cachedBody("http://h.test/shared");
        if (read && *read != body) ++broken;
        if (i % 5 == 0) cache->removeCachedDataForURL(*pf::Url::parse("http://h.test/shared"));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(broken, 0);
}

TEST_F(HttpDownloadCacheTest, TheSharedCacheLivesInTheCachesFolder) {
  const std::shared_ptr<Cache> shared = Cache::sharedCache();
  EXPECT_EQ(shared, Cache::sharedCache());
  ASSERT_TRUE(shared->storagePath());
  EXPECT_TRUE(shared->storagePath()->ends_with("/HttpRequestCache"));
  EXPECT_TRUE(fs::is_directory(*shared->storagePath() + "/PermanentStore"));
}

// Requests that go through the engine with the cache attached.
class HttpDownloadCacheFlowTest : public HttpDownloadCacheTest {
 protected:
  void SetUp() override {
    HttpDownloadCacheTest::SetUp();
    server.route("/course", [this](devserver::Exchange& e) {
      const std::string etag = "\"v" + std::to_string(version.load()) + "\"";
      const devserver::Headers headers{{"Etag", etag}, {"Cache-Control", "max-age=60"}};
      if (e.request().header("If-None-Match") == etag) return e.respond(304, "", headers);
      e.respond(200, "course v" + std::to_string(version.load()), headers);
    });
    ASSERT_TRUE(server.start());
  }

  HttpRequest::Ptr fetch(const std::string& url, int policy = 0) {
    HttpRequest::Ptr r = HttpRequest::requestWithURL(pf::Url::parse(url), cache, policy);
    r->startSynchronous();
    return r;
  }
  void expire(const std::string& url) {
    ASSERT_TRUE(cache->pathToCachedResponseHeadersForURL(*pf::Url::parse(url)));
    const std::string path = *cache->pathToCachedResponseHeadersForURL(*pf::Url::parse(url));
    ASSERT_TRUE(pf::PropertyList::propertyListWithContentsOfFile(path).isDictionary());
    pf::Dictionary headers = *pf::PropertyList::propertyListWithContentsOfFile(path).dictionary();
    headers[Cache::kExpiresKey] = pf::Date::now().seconds - 1;
    ASSERT_TRUE(pf::PropertyList::writeToFile(headers, path, pf::PropertyList::Format::Xml));
  }

  devserver::DevServer server;
  std::atomic<int> version{1};
};

TEST_F(HttpDownloadCacheFlowTest, AnExpiredEntryIsRefetchedAndA304AnswersFromTheCache) {
  const std::string url = server.url("/course");
  EXPECT_FALSE(fetch(url)->didUseCachedResponse);

  HttpRequest::Ptr fresh = fetch(url);
  EXPECT_TRUE(fresh->didUseCachedResponse);
  EXPECT_EQ(fresh->responseString(), "course v1");
  EXPECT_EQ(server.requests().size(), 1u);

  expire(url);
  HttpRequest::Ptr revalidated = fetch(url);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v1\"");
  EXPECT_TRUE(revalidated->didUseCachedResponse);
  EXPECT_EQ(pf::RunLoop::pendingWorkCount(), 0) << "the 304's stream still counts as a transfer under way";
  EXPECT_EQ(revalidated->responseStatusCode, 200);
  EXPECT_EQ(revalidated->responseString(), "course v1");
  ASSERT_TRUE(cache->cachedResponseHeadersForURL(*pf::Url::parse(url)));
  EXPECT_GT(cache->cachedResponseHeadersForURL(*pf::Url::parse(url))->at(Cache::kExpiresKey).doubleValue(),
            pf::Date::now().seconds);

  version = 2;
  expire(url);
  HttpRequest::Ptr changed = fetch(url);
  EXPECT_FALSE(changed->didUseCachedResponse);
  EXPECT_EQ(changed->responseString(), "course v2");
  EXPECT_EQ(cachedBody(url), "course v2");
}

TEST_F(HttpDownloadCacheFlowTest, AFailedRequestFallsBackToStoredDataOnlyWhenAsked) {
  devserver::DevServer gone;
  ASSERT_TRUE(gone.start());
  const std::string url = gone.url("/x");
  gone.stop();
  stored(url, {}, "kept copy");
  const struct {
    int policy;
    long code;
  } cases[] = {
      {Cache::kFallBackToCacheOnFailure | Cache::kAskServerWhenStale, 0},
      {Cache::kAskServerWhenStale, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    HttpRequest::Ptr r = fetch(url, c.policy);
    EXPECT_EQ(r->error.get() ? r->error.get()->code() : 0, c.code);
    EXPECT_EQ(r->didUseCachedResponse, c.code == 0);
    if (c.code == 0) {
      EXPECT_EQ(r->responseString(), "kept copy");
    }
  }
}

TEST_F(HttpDownloadCacheFlowTest, ACachedAnswerLandsAtTheCallersDownloadPath) {
  const std::string url = server.url("/course");
  fetch(url);
  const std::string destination = home.file("course.html");
  HttpRequest::Ptr download = HttpRequest::requestWithURL(pf::Url::parse(url), cache);
  download->downloadDestinationPath.set(destination);
  download->startSynchronous();
  EXPECT_TRUE(download->didUseCachedResponse);
  EXPECT_EQ(download->downloadDestinationPath.get(), destination);
  std::ifstream in(destination);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "course v1");
}

// A stored body is held as a fresh one would be, whatever request stored it (a download is stored
// whole): within the request's memory limit in memory, past it in a spool where the caller takes one,
// else the limit's error.
TEST_F(HttpDownloadCacheFlowTest, AStoredBodyKeepsTheReadersMemoryLimit) {
  const std::string url = server.url("/course");
  fetch(url);
  const std::string spools = home.file("spool");
  fs::create_directories(spools);
  const struct {
    const char* name;
    std::uint64_t limit;
    bool spool;
    long code;
  } cases[] = {
      {"within the limit", 9, false, 0},
      {"past it", 8, false, 12},
      {"past it, spooled", 4, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest::Ptr r = HttpRequest::requestWithURL(pf::Url::parse(url), cache);
    r->maxResponseDataSize = c.limit;
    if (c.spool) r->responseSpoolFolder.set(spools);
    r->startSynchronous();
    EXPECT_TRUE(r->didUseCachedResponse);
    ASSERT_EQ(r->error.get() ? r->error.get()->code() : 0, c.code);
    const std::shared_ptr<ResponseSpool> spool = r->takeResponseSpool();
    if (c.code != 0) {
      EXPECT_EQ(r->error.get()->localizedDescription(),
                "The response is larger than the 8 bytes that may be kept in memory");
      EXPECT_EQ(r->responseString().value_or(""), "");
    } else if (c.spool) {
      ASSERT_TRUE(spool);
      EXPECT_EQ(spool->head(100), "course v1");
      EXPECT_EQ(r->responseString().value_or(""), "");
    } else {
      EXPECT_EQ(r->responseString(), "course v1");
    }
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace

}  // namespace core
