#include <gtest/gtest.h>

#include "platform/net/HttpReadStream.h"
#include "tests/platform/net/StreamRun.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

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

}  // namespace
}  // namespace pf
