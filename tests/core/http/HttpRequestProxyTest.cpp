#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "core/http/HttpRequest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HostResolver.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/ScriptHeap.h"
#include "tests/core/http/HttpRequestFixture.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/ChallengeAnswers.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/SelfSignedCertificate.h"
#include "tools/devserver/SocksServer.h"

namespace core {

namespace {

namespace answers = devserver::answers;

// The loopback server is the proxy: absolute-form targets arrive as paths beginning "http://", plain
// paths mean the request came directly.
class HttpRequestProxyTest : public HttpRequestFixture {
 protected:
  void SetUp() override {
    HttpRequestFixture::SetUp();
    server.route("http://courses.test/*", answers::text(200, "through the proxy"));
    server.route("http://127.0.0.1*", answers::text(200, "through the proxy"));
    server.route("/direct", answers::text(200, "direct"));
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    pf::ProxySettings::setCurrent(nullptr);
    HttpRequest::setProxyScriptTimeLimit(pf::ScriptHeap::Limits{}.time);
    for (const HttpSessionCredential& entry : HttpRequest::sessionProxyCredentialsStore()) {
      HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(entry.credentials);
    }
    server.stop();
    HttpRequestFixture::TearDown();
  }

  static void useEnvironment(std::map<std::string, std::string> variables) {
    pf::ProxySettings::setCurrent(std::make_shared<pf::ProxySettings>(std::move(variables)));
  }
  std::string proxyAddress() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  std::string script(const std::string& name, const std::string& text) {
    const std::string path = home.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return "file://" + path;
  }
  std::string lastTarget() const { return server.requests().back().target; }

  devserver::DevServer server;
};

TEST_F(HttpRequestProxyTest, ProxiesComeFromTheEnvironment) {
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* url;
    std::optional<std::string> host;
    int port;
    std::optional<std::string> type;
  } cases[] = {
      {"http proxy",
       {{"http_proxy", "http://proxy.test:3128"}},
       "http://courses.test/",
       "proxy.test",
       3128,
       HttpRequest::kProxyTypeHTTP},
      {"socks for all",
       {{"all_proxy", "socks5://s.test"}},
       "http://courses.test/",
       "s.test",
       1080,
       HttpRequest::kProxyTypeSOCKS},
      {"excluded host",
       {{"http_proxy", "proxy.test:3128"}, {"no_proxy", "courses.test"}},
       "http://courses.test/",
       std::nullopt,
       0,
       std::nullopt},
      {"nothing set", {}, "http://courses.test/", std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useEnvironment(c.environment);
    HttpRequest::Ptr r = request(c.url);
    EXPECT_TRUE(r->configureProxies());
    EXPECT_EQ(r->proxyHost.get(), c.host);
    EXPECT_EQ(r->proxyPort, c.port);
    EXPECT_EQ(r->proxyType.get(), c.type);
  }
}

TEST_F(HttpRequestProxyTest, UnreadableProxySettingsFailTheRequestInsteadOfGoingDirectly) {
  useEnvironment({{"http_proxy", "http://bad host!"}});
  HttpRequest::Ptr r = request("http://courses.test/unit");
  r->startSynchronous();
  ASSERT_TRUE(r->error.get());
  EXPECT_EQ(r->error.get()->code(), 6);
  EXPECT_EQ(r->error.get()->localizedDescription(),
            "Unable to obtain information on proxy servers needed for request");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpRequestProxyTest, AnEnvironmentProxyCarriesTheRequest) {
  useEnvironment({{"http_proxy", proxyAddress()}});
  HttpRequest::Ptr r = request("http://courses.test/unit?id=7");
  r->startSynchronous();
  EXPECT_EQ(r->responseStatusCode, 200);
  EXPECT_EQ(r->responseString(), "through the proxy");
  EXPECT_EQ(lastTarget(), "http://courses.test/unit?id=7");
}

TEST_F(HttpRequestProxyTest, AProxyChallengeIsAnsweredWithProxyCredentials) {
  server.route("http://gate.test/*", answers::proxyBasicChallenge("Gate", "pu", "pp", "let through"));
  const struct {
    const char* name;
    std::string proxy;
    std::optional<std::string> user;
  } cases[] = {
      {"request's credentials", proxyAddress(), "pu"},
      {"credentials in the proxy address", "http://pu:pp@127.0.0.1:" + std::to_string(server.port()),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useEnvironment({{"http_proxy", c.proxy}});
    HttpRequest::Ptr r = request("http://gate.test/exam");
    r->proxyUsername.set(c.user);
    if (c.user) r->proxyPassword.set("pp");
    r->startSynchronous();
    EXPECT_EQ(r->responseStatusCode, 200);
    EXPECT_EQ(r->responseString(), "let through");
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().header("Proxy-Authorization"), "Basic cHU6cHA=");
    ASSERT_TRUE(r->proxyCredentials.get());
    HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(*r->proxyCredentials.get());
  }
}

// The proxy's password changed: the request carries the new one, which wins over the saved old one.
TEST_F(HttpRequestProxyTest, TheRequestsOwnProxyCredentialsWinOverSavedOnes) {
  server.route("http://gate.test/*", answers::proxyBasicChallenge("Gate", "pu", "old", "before"));
  server.route("http://renewed.test/*", answers::proxyBasicChallenge("Gate", "pu", "new", "after"));
  useEnvironment({{"http_proxy", proxyAddress()}});
  auto through = [&](const std::string& url, const std::string& password) {
    HttpRequest::Ptr r = request(url);
    r->proxyUsername.set("pu");
    r->proxyPassword.set(password);
    r->startSynchronous();
    return r;
  };
  ASSERT_EQ(through("http://gate.test/a", "old")->responseStatusCode, 200);
  ASSERT_EQ(HttpRequest::sessionProxyCredentialsStore().size(), 1u);
  HttpRequest::Ptr renewed = through("http://renewed.test/a", "new");
  EXPECT_EQ(renewed->error.get(), nullptr);
  EXPECT_EQ(renewed->responseStatusCode, 200);
  EXPECT_EQ(renewed->responseString(), "after");
}

// A proxy that wants credentials answers 407 after the head and closes while the body is still on its
// way; the client reads that answer instead of failing on the broken pipe, and retries with them.
TEST_F(HttpRequestProxyTest, AnUploadAsTheFirstRequestAnswersTheProxysEarlyChallenge) {
  server.routeOnHead("http://upload.test/*", answers::proxyBasicChallenge("Gate", "pu", "pp", ""),
                     "Proxy-Authorization");
  server.route("http://upload.test/*", [](devserver::Exchange& exchange) {
    exchange.respond(200, std::to_string(exchange.request().body.size()));
  });
  useEnvironment({{"http_proxy", proxyAddress()}});
  for (const char* method : {"PUT", "POST"}) {
    SCOPED_TRACE(method);
    HttpRequest::Ptr r = request("http://upload.test/files");
    r->setRequestMethod(method);
    r->appendPostData(pf::Data(1 << 20, 'u'));
    r->proxyUsername.set("pu");
    r->proxyPassword.set("pp");
    r->startSynchronous();
    EXPECT_EQ(r->error.get(), nullptr) << r->error.get()->localizedDescription();
    EXPECT_EQ(r->responseStatusCode, 200);
    EXPECT_EQ(r->responseString(), std::to_string(1 << 20));
    if (r->proxyCredentials.get())
      HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(*r->proxyCredentials.get());
  }
}

// Fault caught: the proxy's challenge page cut off by its reset (the upload's rest unread) failed the
// request with "Connection reset by peer" instead of retrying with the proxy credentials.
TEST_F(HttpRequestProxyTest, AnUploadRetriesWithCredentialsWhenTheProxysChallengeIsCutByItsReset) {
  const std::string page(4000, 'p');
  server.routeOnHead("http://upload.test/*", [page](devserver::Exchange& exchange) {
    exchange.sendHead(407, {{"Proxy-Authenticate", "Basic realm=\"Gate\""},
                            {"Connection", "close"},
                            {"Content-Length", std::to_string(page.size())}});
    exchange.write(std::string_view(page).substr(0, 100));
    exchange.pause(0.05);  // lets the bytes leave before the reset overtakes them
    exchange.reset();
  }, "Proxy-Authorization");
  server.route("http://upload.test/*", [](devserver::Exchange& exchange) {
    exchange.respond(200, std::to_string(exchange.request().body.size()));
  });
  useEnvironment({{"http_proxy", proxyAddress()}});
  HttpRequest::Ptr r = request("http://upload.test/files");
  r->appendPostData(pf::Data(1 << 20, 'u'));
  r->proxyUsername.set("pu");
  r->proxyPassword.set("pp");
  r->startSynchronous();
  EXPECT_EQ(r->error.get(), nullptr) << r->error.get()->localizedDescription();
  EXPECT_EQ(r->responseStatusCode, 200);
  EXPECT_EQ(r->responseString(), std::to_string(1 << 20));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests().back().header("Proxy-Authorization"), "Basic cHU6cHA=");
  if (r->proxyCredentials.get())
    HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(*r->proxyCredentials.get());
}

// An https request through an HTTP proxy is tunnelled; the proxy's 407 on CONNECT is answered with the
// proxy credentials, which stay with the proxy.
TEST_F(HttpRequestProxyTest, HttpsGoesThroughTheProxysTunnelAndAnswersItsChallenge) {
  const auto certificate = devserver::SelfSignedCertificate::make("courses.test");
  devserver::DevServer origin;
  origin.route("/exam", answers::text(200, "secure exam"));
  ASSERT_TRUE(origin.startTls(certificate.certificatePem, certificate.privateKeyPem));
  server.route("courses.test:*", answers::connectTunnel("Gate", "pu", "pp"));
  useEnvironment({{"https_proxy", proxyAddress()}});
  HttpRequest::Ptr r = request("https://courses.test:" + std::to_string(origin.port()) + "/exam");
  r->validatesSecureCertificate = false;
  r->proxyUsername.set("pu");
  r->proxyPassword.set("pp");
  r->startSynchronous();
  EXPECT_FALSE(r->error.get());
  EXPECT_EQ(r->responseStatusCode, 200);
  EXPECT_EQ(r->responseString(), "secure exam");
  const std::vector<devserver::Request> sent = server.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "CONNECT");
  EXPECT_FALSE(sent[0].header("Proxy-Authorization"));
  EXPECT_EQ(sent[1].header("Proxy-Authorization"), "Basic cHU6cHA=");
  ASSERT_EQ(origin.requests().size(), 1u);
  EXPECT_FALSE(origin.requests().front().header("Proxy-Authorization"));
  ASSERT_TRUE(r->proxyCredentials.get());
  HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(*r->proxyCredentials.get());
}

TEST_F(HttpRequestProxyTest, ASocksProxyFromTheEnvironmentCarriesTheRequestWithItsCredentials) {
  devserver::SocksServer socks;
  ASSERT_TRUE(socks.start("su", "s:p"));
  useEnvironment({{"all_proxy", "socks5://su:s%3Ap@127.0.0.1:" + std::to_string(socks.port())}});
  HttpRequest::Ptr r = request("http://courses.test:" + std::to_string(server.port()) + "/direct");
  r->startSynchronous();
  EXPECT_FALSE(r->error.get());
  EXPECT_EQ(r->responseString(), "direct");
  EXPECT_EQ(socks.targets(), std::vector<std::string>{"courses.test:" + std::to_string(server.port())});
  EXPECT_EQ(socks.users(), std::vector<std::string>{"su"});
}

TEST_F(HttpRequestProxyTest, AProxyScriptDecidesAndAnUnusableOneMeansDirect) {
  const std::string proxied =
      "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" + std::to_string(server.port()) +
      "\"; }";
  const struct {
    const char* name;
    std::string url;
    bool viaProxy;
  } cases[] = {
      {"script names the proxy", script("proxy.pac", proxied), true},
      {"script says DIRECT", script("direct.pac", "function FindProxyForURL(u, h) { return \"DIRECT\"; }"),
       false},
      {"empty file", script("empty.pac", ""), false},
      {"not a script", script("binary.pac", std::string("\xff\xfe\x00junk", 7)), false},
      {"beyond what can be evaluated", script("loop.pac", "var n = 1; while (n) {}"), false},
      {"missing file", "file://" + home.file("missing.pac"), false},
      {"over http", server.url("/direct.pac"), false},
  };
  server.route("/direct.pac", answers::text(200, "function FindProxyForURL(u, h) { return \"DIRECT\"; }"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useEnvironment({{"MARLUNE_PAC_URL", c.url}});
    HttpRequest::Ptr r = request(server.url("/direct"));
    r->startSynchronous();
    EXPECT_EQ(r->responseStatusCode, 200);
    EXPECT_EQ(lastTarget(), c.viaProxy ? server.url("/direct") : "/direct");
  }
}

// A "script" that never ends is read only up to the size a script may have, then the request goes
// direct, saying why.
TEST_F(HttpRequestProxyTest, AProxyScriptThatNeverEndsIsCutOffAndTheRequestGoesDirect) {
  server.route("/endless.pac", [](devserver::Exchange& e) {
    e.sendHead(200, {{"Transfer-Encoding", "chunked"}});
    const std::string chunk = "4000\r\n" + std::string(0x4000, '/') + "\r\n";
    for (int i = 0; i < 100000 && !e.closesConnection(); ++i) e.write(chunk);
  });
  const struct {
    const char* name;
    std::string url;
    const char* said;
  } cases[] = {
      {"file", "file:///dev/zero", "The proxy script is larger than 1048576 bytes"},
      {"over http", server.url("/endless.pac"), "larger than the 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useEnvironment({{"MARLUNE_PAC_URL", c.url}});
    pf::Log::Capture log;
    HttpRequest::Ptr r = request(server.url("/direct"));
    r->startSynchronous();
    EXPECT_EQ(r->responseStatusCode, 200);
    EXPECT_EQ(lastTarget(), "/direct");
    EXPECT_TRUE(log.contains(c.said));
  }
}

class Ends : public HttpRequestDelegate {
 public:
  void requestFinished(const HttpRequest::Ptr&) override { ended = true; }
  void requestFailed(const HttpRequest::Ptr&) override { ended = true; }
  bool ended = false;
};

TEST_F(HttpRequestProxyTest, AQueuedRequestWaitsForItsProxyScriptDownload) {
  pf::RunLoop::setMainThread();
  server.route("/proxy.pac",
               answers::text(200, "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" +
                                      std::to_string(server.port()) + "\"; }"));
  useEnvironment({{"MARLUNE_PAC_URL", server.url("/proxy.pac")}});
  const int width = HttpRequest::sharedQueue()->maxConcurrentOperationCount();
  auto ends = std::make_shared<Ends>();
  HttpRequest::Ptr r = request(server.url("/direct"));
  r->setDelegate(ends);
  r->startAsynchronous();
  EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return ends->ended; }, 120));
  EXPECT_EQ(r->responseStatusCode, 200);
  EXPECT_EQ(lastTarget(), server.url("/direct"));
  EXPECT_EQ(HttpRequest::sharedQueue()->maxConcurrentOperationCount(), width);
}

// A name server that answers one name only when the test lets it.
class HeldLookup {
 public:
  HeldLookup() {
    pf::HostResolver::setLookup([this](const std::string& host, int port) {
      if (host != "slow.test") return pf::HostResolver::systemLookup(host, port);
      started = true;
      // The test's main loop waits for this: a flag alone does not wake it.
      pf::RunLoop::main()->wake();
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
      return pf::HostResolver::Answer{};
    });
  }
  ~HeldLookup() {
    release();
    pf::HostResolver::setLookup(nullptr);
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  std::atomic<bool> started{false};

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST_F(HttpRequestProxyTest, AScriptWaitingOnANameHoldsUpNoOtherRequest) {
  pf::RunLoop::setMainThread();
  // The other request may take seconds on a loaded machine: the held script must not give up first.
  HttpRequest::setProxyScriptTimeLimit(std::chrono::minutes(10));
  server.route("/slow", answers::text(200, "slow"));
  HeldLookup lookup;
  useEnvironment({{"MARLUNE_PAC_URL", script("lookup.pac", R"(
function FindProxyForURL(url, host) {
  if (url.indexOf("/slow") >= 0 && isResolvable("slow.test")) return "PROXY unreachable.test:1";
  return "DIRECT";
})")}});
  auto slowEnds = std::make_shared<Ends>();
  HttpRequest::Ptr slow = request(server.url("/slow"));
  slow->setDelegate(slowEnds);
  slow->startAsynchronous();
  ASSERT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return lookup.started.load(); }, 120));

  auto otherEnds = std::make_shared<Ends>();
  HttpRequest::Ptr other = request(server.url("/direct"));
  other->setDelegate(otherEnds);
  other->startAsynchronous();
  EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return otherEnds->ended; }, 120));
  EXPECT_EQ(other->responseString(), "direct");
  EXPECT_FALSE(slowEnds->ended);

  lookup.release();
  EXPECT_TRUE(pf::RunLoop::main()->runUntilTrue([&] { return slowEnds->ended; }, 120));
  EXPECT_EQ(slow->responseString(), "slow");
}

}  // namespace

}  // namespace core
