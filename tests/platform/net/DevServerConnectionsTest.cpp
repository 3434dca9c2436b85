// The stand-in serves each connection on a thread of its own: a long run of connections (a benchmark's
// tens of thousands of pages) must not keep every ended connection's thread, and its stack, until stop.

#include <gtest/gtest.h>

#include "platform/net/HttpReadStream.h"
#include "tests/platform/net/StreamRun.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace pf {
namespace {

using pf_test::runStream;

TEST(DevServerConnectionsTest, ThreadsOfEndedConnectionsAreJoinedAsNewOnesCome) {
  devserver::DevServer server;
  server.route("/text", devserver::answers::text(200, "hello"));
  ASSERT_TRUE(server.start());
  constexpr int kConnections = 40;
  for (int i = 0; i < kConnections; ++i) {
    auto stream = HttpReadStream::make(HttpMessage::makeRequest("GET", *Url::parse(server.url("/text"))));
    stream->setAttemptPersistentConnection(false);
    ASSERT_EQ(runStream(stream).body, "hello");
    stream->close();
  }
  EXPECT_EQ(server.connectionCount(), kConnections);
  // The last connections' threads may still be ending; all the earlier ones were joined.
  EXPECT_LT(server.workerCount(), 5);
}

}  // namespace
}  // namespace pf
