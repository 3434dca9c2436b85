#include <gtest/gtest.h>

#include "platform/net/HttpReadStream.h"
#include "platform/net/StreamError.h"
#include "tests/platform/net/StreamRun.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/ChallengeAnswers.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/SelfSignedCertificate.h"
#include "tools/devserver/SocksServer.h"

namespace pf {
namespace {

// The loopback server plays the proxy: absolute-form targets arrive as paths starting with "http:".
class HttpReadStreamProxyTest : public testing::Test {
 protected:
  void SetUp() override {
    proxy.route("http:*", devserver::answers::text(200, "via proxy"));
    ASSERT_TRUE(proxy.start());
  }

  std::shared_ptr<HttpReadStream> stream(const std::string& url, bool persistent = false) {
    auto s = HttpReadStream::make(HttpMessage::makeRequest("GET", *Url::parse(url)));
    s->setHttpProxy(std::make_pair(std::string("127.0.0.1"), proxy.port()));
    s->setAttemptPersistentConnection(persistent);
    s->setStreamId(1);
    return s;
  }

  devserver::DevServer proxy;
};

TEST_F(HttpReadStreamProxyTest, SendsTheWholeUrlWithoutItsUserToTheProxy) {
  const pf_test::StreamRun run =
      pf_test::runStream(stream("http://ann:secret@courses.test:8080/a/b?c=1#part"));
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.body, "via proxy");
  const std::vector<devserver::Request> sent = proxy.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "http://courses.test:8080/a/b?c=1");
  EXPECT_EQ(sent[0].header("Host"), "courses.test:8080");
}

TEST_F(HttpReadStreamProxyTest, KeptAliveConnectionsToTheProxyServeAnyServerBehindIt) {
  const auto first = stream("http://one.test/x", true);
  EXPECT_TRUE(pf_test::runStream(first).ended);
  EXPECT_TRUE(pf_test::runStream(stream("http://two.test/y", true)).ended);
  first->close();
  EXPECT_EQ(proxy.requests().size(), 2u);
  EXPECT_EQ(proxy.connectionCount(), 1);
}

// Fault caught: the connection reset (or its end) after the head of a proxy's refusal failed the
// exchange ("Connection reset by peer"), so the credential flow never saw the 407. The proxy answers on
// the head, sends part of its page and resets with the request's body unread: a GET meets the reset on
// a read, an upload mostly on a write first. A success cut off alike stays an error.
TEST_F(HttpReadStreamProxyTest, AnAnswerOtherThanSuccessCutOffByAResetIsStillTheAnswer) {
  const std::string page(4000, 'p');
  const auto cutAnswer = [page](int status) {
    return [page, status](devserver::Exchange& exchange) {
      exchange.sendHead(status, {{"Proxy-Authenticate", "Basic realm=\"Gate\""},
                                 {"Connection", "close"},
                                 {"Content-Length", std::to_string(page.size())}});
      exchange.write(std::string_view(page).substr(0, 100));
      exchange.pause(0.05);  // lets the bytes leave before the reset overtakes them
      exchange.reset();
    };
  };
  proxy.routeOnHead("http://upload.test/*", cutAnswer(407));
  proxy.routeOnHead("http://cut.test/*", cutAnswer(200));
  const struct {
    const char* name;
    const char* url;
    std::size_t bodySize;
    std::optional<int> status;  // nullopt: the exchange fails
  } cases[] = {{"refused GET", "http://upload.test/page", 0, 407},
               {"refused upload", "http://upload.test/files", 1 << 20, 407},
               {"cut success", "http://cut.test/page", 0, std::nullopt},
               {"cut success of an upload", "http://cut.test/files", 1 << 20, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = HttpMessage::makeRequest(c.bodySize > 0 ? "POST" : "GET", *Url::parse(c.url));
    if (c.bodySize > 0) {
      request->setHeaderField("Content-Length", std::to_string(c.bodySize));
      request->setBody(Data(c.bodySize, 'u'));
    }
    auto s = HttpReadStream::make(request);
    s->setHttpProxy(std::make_pair(std::string("127.0.0.1"), proxy.port()));
    const pf_test::StreamRun run = pf_test::runStream(s);
    if (!c.status) {
      EXPECT_TRUE(run.error);
      EXPECT_FALSE(run.ended);
      continue;
    }
    EXPECT_TRUE(run.ended) << (run.error ? run.error->localizedDescription() : "no end");
    if (!run.ended || !run.response) continue;
    EXPECT_EQ(run.response->statusCode(), *c.status);
    EXPECT_EQ(run.response->headerField("Proxy-Authenticate"), "Basic realm=\"Gate\"");
    EXPECT_EQ(run.body, page.substr(0, 100));
  }
}

// The server behind the proxies: TLS with a certificate made for `name` (and 127.0.0.1).
class Origin {
 public:
  explicit Origin(const std::string& name) : certificate(devserver::SelfSignedCertificate::make(name)) {
    server.route("/secret", devserver::answers::text(200, "over tls"));
    started = server.startTls(certificate.certificatePem, certificate.privateKeyPem);
  }
  std::string url(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(server.port()) + "/secret";
  }
  TlsSettings trusting() const {
    TlsSettings settings;
    settings.anchorCertificatesPem = certificate.certificatePem;
    return settings;
  }

  devserver::SelfSignedCertificate certificate;
  devserver::DevServer server;
  bool started = false;
};

std::shared_ptr<HttpReadStream> secureStream(const Origin& origin, const std::string& host,
                                             std::optional<std::string> proxyAuthorization = std::nullopt) {
  auto request = HttpMessage::makeRequest("GET", *Url::parse(origin.url(host)));
  if (proxyAuthorization) request->setHeaderField("Proxy-Authorization", *proxyAuthorization);
  auto s = HttpReadStream::make(request);
  s->setTlsSettings(origin.trusting());
  return s;
}

// https goes through CONNECT: TLS runs inside the tunnel, and the certificate must name the server
// asked for (the proxy's own address would pass a check against the wrong name).
TEST_F(HttpReadStreamProxyTest, TunnelsHttpsThroughConnectAndChecksTheServersName) {
  proxy.route("localhost:*", devserver::answers::connectTunnel());
  Origin right("localhost");
  Origin wrong("other.example");
  ASSERT_TRUE(right.started && wrong.started);
  const struct {
    const char* name;
    const Origin& origin;
    std::optional<long> tlsError;
  } cases[] = {{"the server's name", right, std::nullopt},
               {"another name", wrong, StreamError::kTlsCertificateInvalid}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = proxy.requests().size();
    auto s = secureStream(c.origin, "localhost");
    s->setHttpProxy(std::make_pair(std::string("127.0.0.1"), proxy.port()));
    const pf_test::StreamRun run = pf_test::runStream(s);
    const std::vector<devserver::Request> sent = proxy.requests();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().method, "CONNECT");
    EXPECT_EQ(sent.back().target, "localhost:" + std::to_string(c.origin.server.port()));
    if (c.tlsError) {
      ASSERT_TRUE(run.error);
      EXPECT_EQ(run.error->code(), *c.tlsError);
      EXPECT_TRUE(c.origin.server.requests().empty());
    } else {
      EXPECT_TRUE(run.ended);
      EXPECT_EQ(run.body, "over tls");
      ASSERT_EQ(c.origin.server.requests().size(), 1u);
      EXPECT_EQ(c.origin.server.requests().front().target, "/secret");
    }
  }
}

// A proxy that wants credentials refuses the tunnel with 407, which is the answer read; with them the
// tunnel opens, and they never travel through it to the server.
TEST_F(HttpReadStreamProxyTest, AProxyThatAsksForCredentialsAnswersWith407AndKeepsThemToItself) {
  proxy.route("localhost:*", devserver::answers::connectTunnel("Gate", "pu", "pp"));
  Origin origin("localhost");
  ASSERT_TRUE(origin.started);
  auto refused = secureStream(origin, "localhost");
  refused->setHttpProxy(std::make_pair(std::string("127.0.0.1"), proxy.port()));
  const pf_test::StreamRun denied = pf_test::runStream(refused);
  EXPECT_FALSE(denied.error);
  EXPECT_TRUE(denied.ended);
  ASSERT_TRUE(denied.response);
  EXPECT_EQ(denied.response->statusCode(), 407);
  EXPECT_EQ(denied.response->headerField("Proxy-Authenticate"), "Basic realm=\"Gate\"");
  EXPECT_EQ(denied.body, "who are you?");
  EXPECT_TRUE(origin.server.requests().empty());

  auto admitted = secureStream(origin, "localhost", "Basic cHU6cHA=");
  admitted->setHttpProxy(std::make_pair(std::string("127.0.0.1"), proxy.port()));
  const pf_test::StreamRun run = pf_test::runStream(admitted);
  EXPECT_EQ(run.body, "over tls");
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests().back().header("Proxy-Authorization"), "Basic cHU6cHA=");
  ASSERT_EQ(origin.server.requests().size(), 1u);
  EXPECT_FALSE(origin.server.requests().front().header("Proxy-Authorization"));
}

// SOCKS 5 carries both schemes to the server by name; a proxy that wants a user name and password
// gets them, and refusing them ends the stream with a clear error.
TEST_F(HttpReadStreamProxyTest, SpeaksSocks5WithAUserNameAndPassword) {
  devserver::SocksServer socks;
  ASSERT_TRUE(socks.start("su", "sp"));
  Origin secure("localhost");
  ASSERT_TRUE(secure.started);
  devserver::DevServer plain;
  plain.route("/page", devserver::answers::text(200, "plain page"));
  ASSERT_TRUE(plain.start());
  const std::string plainUrl = "http://localhost:" + std::to_string(plain.port()) + "/page";
  const struct {
    const char* name;
    std::string url;
    std::optional<std::string> user, password;
    std::optional<long> error;
    const char* body;
  } cases[] = {
      {"http", plainUrl, "su", "sp", std::nullopt, "plain page"},
      {"https", secure.url("localhost"), "su", "sp", std::nullopt, "over tls"},
      {"wrong password", plainUrl, "su", "nope", StreamError::kSocksBadCredentials, ""},
      {"no credentials", plainUrl, std::nullopt, std::nullopt, StreamError::kSocksNoAcceptableMethod, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = HttpReadStream::make(HttpMessage::makeRequest("GET", *Url::parse(c.url)));
    s->setTlsSettings(secure.trusting());
    s->setSocksProxy(HttpReadStream::SocksProxy{"127.0.0.1", socks.port(), c.user, c.password});
    const pf_test::StreamRun run = pf_test::runStream(s);
    if (c.error) {
      ASSERT_TRUE(run.error);
      EXPECT_EQ(run.error->domain(), StreamError::kNetworkDomain);
      EXPECT_EQ(run.error->code(), *c.error);
    } else {
      EXPECT_FALSE(run.error);
      EXPECT_EQ(run.body, c.body);
      ASSERT_FALSE(socks.targets().empty());
      EXPECT_EQ(socks.targets().back(),
                Url::parse(c.url)->host() + ":" + std::to_string(Url::parse(c.url)->portOrDefault()));
    }
  }
  ASSERT_EQ(plain.requests().size(), 1u);
  EXPECT_EQ(plain.requests().front().target, "/page");
  EXPECT_EQ(socks.users(), (std::vector<std::string>{"su", "su", "su"}));
}

}  // namespace
}  // namespace pf
