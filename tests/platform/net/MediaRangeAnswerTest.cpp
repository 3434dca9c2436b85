// The stand-in's media answers serve byte ranges as a media server does: the player asks for pieces and
// must get exactly them, not the whole movie each time.

#include <gtest/gtest.h>

#include "platform/net/HttpMessage.h"
#include "platform/net/HttpReadStream.h"
#include "tests/platform/net/StreamRun.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace pf {
namespace {

// Each request goes to a local DevServer whose /movie route serves the ten bytes 0123456789. The
// table gives the expected status, body and Content-Range for each Range value.
TEST(MediaRangeAnswerTest, ServesTheNamedBytesRefusesRangesPastTheEndAndIgnoresUnreadableOnes) {
  devserver::DevServer server;
  server.route("/movie", devserver::answers::ranged("0123456789"));
  ASSERT_TRUE(server.start());
  const struct {
    const char* range;  // nullptr: no Range field
    int status;
    const char* body;
    const char* contentRange;  // nullptr: none expected
  } cases[] = {
      {nullptr, 200, "0123456789", nullptr},
      {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
      {"bytes=9-9", 206, "9", "bytes 9-9/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=8-20", 206, "89", "bytes 8-9/10"},
      {"bytes=0-", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=10-12", 416, "", "bytes */10"},
      {"bytes=-0", 416, "", "bytes */10"},
      {"bytes=5-2", 200, "0123456789", nullptr},
      {"bytes=a-3", 200, "0123456789", nullptr},
      {"bytes=0-1,4-5", 200, "0123456789", nullptr},
      {"bytes=", 200, "0123456789", nullptr},
      {"bytes=-", 200, "0123456789", nullptr},
      {"items=0-3", 200, "0123456789", nullptr},
      {"bytes=99999999999999999999999-", 200, "0123456789", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range ? c.range : "no range");
    // A fresh request per case, so a Range set by an earlier case can't carry over.
    auto request = HttpMessage::makeRequest("GET", *Url::parse(server.url("/movie")));
    if (c.range) request->setHeaderField("Range", c.range);
    const pf_test::StreamRun run = pf_test::runStream(HttpReadStream::make(request));
    ASSERT_TRUE(run.response);
    EXPECT_EQ(run.response->statusCode(), c.status);
    EXPECT_EQ(run.body, c.body);
    // Absence is checked as well, since a 200 answer must carry no Content-Range.
    const std::optional<std::string> contentRange = run.response->headerField("Content-Range");
    if (c.contentRange) {
      EXPECT_EQ(contentRange, c.contentRange);
    } else {
      EXPECT_FALSE(contentRange);
    }
  }
}

}  // namespace
}  // namespace pf
