#include "platform/media/HttpSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace answers = devserver::answers;

// Long enough for several pieces, the largest among them.
std::string movieBytes() {
  std::mt19937 random(7);
  std::string bytes(3 * 1024 * 1024 + 12345, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Every byte from the start in the demuxer's reads, or what the source said when a read failed.
std::string readThrough(pf::HttpSource& source) {
  std::string bytes;
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (;;) {
    const long long got =
        source.readAt(static_cast<std::int64_t>(bytes.size()), buffer.data(), buffer.size());
    if (got < 0) return "failed: " + source.error();
    if (got == 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
  }
}

pf::HttpSource sourceFor(const devserver::DevServer& server, double timeout = 30) {
  return pf::HttpSource(*pf::Url::parse(server.url("/unit.mp4")), timeout);
}

class HttpSourceTest : public testing::Test {
 protected:
  void SetUp() override { pf::RunLoop::setMainThread(); }

  const std::string movie = movieBytes();
};

// A piece read whole leaves its connection for the next; a server that closes it, says it will, drops
// it unannounced or ignores ranges still gives every byte.
TEST_F(HttpSourceTest, PiecesInOrderShareTheConnectionTheServerKeeps) {
  const auto ranged = answers::ranged(movie);
  const auto closing = answers::ranged(movie, {{"Connection", "close"}});
  // Per connection, the requests it carried.
  auto carried = std::make_shared<std::map<int, int>>();
  auto carriedMutex = std::make_shared<std::mutex>();
  const auto one = [](int) { return 1; };
  const auto eachItsOwn = [](int requests) { return requests; };
  const struct {
    const char* name;
    devserver::Handler handler;
    // The connections the server should have accepted for that many requests.
    std::function<int(int)> connections;
    bool servesRanges = true;
  } cases[] = {
      {"kept alive", ranged, one},
      {"closed after saying so", closing, eachItsOwn},
      {"closed without saying so",
       [ranged](devserver::Exchange& exchange) {
         ranged(exchange);
         exchange.closeConnection();
       },
       eachItsOwn},
      // The next request finds the kept connection gone before any answer: it goes again on a new one.
      {"reset when the next request comes",
       [ranged, carried, carriedMutex](devserver::Exchange& exchange) {
         {
           std::lock_guard lock(*carriedMutex);
           if ((*carried)[exchange.request().connection]++ > 0) return exchange.reset();
         }
         ranged(exchange);
       },
       [](int requests) { return (requests + 1) / 2; }},
      {"no ranges", answers::text(200, movie), one, false},
  };
  for (const auto& c : cases) {
    devserver::DevServer server;
    server.route("/unit.mp4", c.handler);
    ASSERT_TRUE(server.start());
    auto source = sourceFor(server);
    const std::string read = readThrough(source);
    EXPECT_EQ(read.size(), movie.size()) << c.name << ": " << read.substr(0, 200);
    EXPECT_TRUE(read == movie) << c.name;
    EXPECT_EQ(source.size(), static_cast<std::int64_t>(movie.size())) << c.name;
    const int requests = static_cast<int>(server.requests().size());
    if (c.servesRanges) EXPECT_GT(requests, 3) << c.name << ": too few pieces to show anything";
    EXPECT_EQ(server.connectionCount(), c.connections(requests)) << c.name << ", " << requests << " requests";
  }
}

// A server that ignores ranges answers every read with the whole movie from its first byte: a read
// far into it, as after a seek, still gives the bytes at its own offset, and so does one behind it.
TEST_F(HttpSourceTest, AServerThatIgnoresRangesStillGivesTheBytesAtTheOffsetAsked) {
  devserver::DevServer server;
  server.route("/unit.mp4", answers::text(200, movie));
  ASSERT_TRUE(server.start());
  auto source = sourceFor(server);
  std::vector<std::uint8_t> buffer(4096);
  for (const std::int64_t offset : {std::int64_t{2} * 1024 * 1024, std::int64_t{100}, std::int64_t{3} * 1024 * 1024 + 5}) {
    const long long got = source.readAt(offset, buffer.data(), buffer.size());
    ASSERT_GT(got, 0) << offset << ": " << source.error();
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got)) ==
                movie.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(got)))
        << "the bytes read at " << offset << " are another offset's";
  }
}

// A pending seek takes the read under way back with what has come; the seek's read far away asks for
// its range at once, on a connection of its own, rather than waiting for the rest of the old piece
// (which here never comes: a source that waited would fail at its time-out).
TEST_F(HttpSourceTest, ASeekCutsThePieceUnderWayShortAndAsksForItsRangeAtOnce) {
  const auto ranged = answers::ranged(movie);
  const std::string firstBytes = movie.substr(0, 1000);
  const std::string total = std::to_string(movie.size());
  auto sent = std::make_shared<std::promise<void>>();
  devserver::DevServer server;
  server.route("/unit.mp4", [ranged, firstBytes, total, sent](devserver::Exchange& exchange) {
    if (exchange.request().header("Range").value_or("").rfind("bytes=0-", 0) != 0) return ranged(exchange);
    exchange.sendHead(206, {{"Content-Length", "65536"}, {"Content-Range", "bytes 0-65535/" + total}});
    exchange.write(firstBytes);
    sent->set_value();
    exchange.pause(600);  // until the server stops
    exchange.closeConnection();
  });
  ASSERT_TRUE(server.start());
  auto source = sourceFor(server, 60);
  constexpr std::int64_t kFar = 2 * 1024 * 1024;
  std::vector<std::uint8_t> first(64 * 1024);
  std::vector<std::uint8_t> far(64 * 1024);
  long long firstGot = 0;
  long long farGot = 0;
  std::thread reader([&] {
    firstGot = source.readAt(0, first.data(), first.size());
    source.setSeekPending(false);  // as the decoding does when it comes to the seek
    farGot = source.readAt(kFar, far.data(), far.size());
  });
  sent->get_future().wait();
  source.setSeekPending(true);
  reader.join();

  ASSERT_GT(firstGot, 0) << source.error();
  EXPECT_LE(firstGot, 1000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), static_cast<std::size_t>(firstGot)),
            firstBytes.substr(0, static_cast<std::size_t>(firstGot)));
  ASSERT_GT(farGot, 0) << source.error();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(far.data()), static_cast<std::size_t>(farGot)),
            movie.substr(kFar, static_cast<std::size_t>(farGot)));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests.back().header("Range").value_or("").rfind("bytes=" + std::to_string(kFar) + "-", 0), 0u);
  EXPECT_EQ(requests.back().connection, 2);
  server.stop();
}

}  // namespace
