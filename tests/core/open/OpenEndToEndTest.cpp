// Remote calls end to end: the client over the HTTP engine against the open-interface stand-in,
// from sign-in to typed answers, renewal, the stand-in's refusals and transport failures.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iterator>
#include <mutex>
#include <stdexcept>

#include "core/open/OpenError.h"
#include "platform/foundation/Log.h"
#include "platform/runtime/ClassBuilder.h"
#include "tests/core/open/OpenServerFixture.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/BodyFile.h"

namespace core {

namespace {

class OpenEndToEndLesson : public pf::Object {
  PF_OBJECT(OpenEndToEndLesson, pf::Object)
  std::optional<std::string> title;
  std::optional<std::string> owner;
  static void declareProperties(pf::ClassBuilder<OpenEndToEndLesson>& b) {
    PF_PROPERTY(b, title);
    PF_PROPERTY(b, owner);
  }
};

class OpenEndToEndTest : public OpenServerFixture {
 protected:
  void SetUp() override {
    OpenServerFixture::SetUp();
    pf::registerClass<OpenEndToEndLesson>();
    // Echoes the title back with the session's user, as later services' methods will answer.
    server.method("/v1/test/lesson/echo", [](const devserver::OpenCall& call) {
      return devserver::OpenAnswer::json(R"({"title": )" + call.parameters.at("title") + R"(, "owner": ")" +
                                         call.user->userId + "\"}");
    });
    server.method("/v1/test/lesson/save",
                  [](const devserver::OpenCall&) { return devserver::OpenAnswer::success(); });
  }

  pf::Value echo(const std::string& title) {
    ServiceManager::ParamDic params{{"title", openValue(title)}};
    return ServiceManager::performRemoteMethod("/v1/test/lesson/echo", params, "OpenEndToEndLesson",
                                               delegate);
  }

  // The first record's key of the one failure the delegate heard of.
  std::optional<std::string> reportedErrorCode() {
    drainMainQueue();
    if (delegate->reports->size() != 1) return "reports: " + std::to_string(delegate->reports->size());
    const pf::ErrorPtr error = delegate->reports->front().error;
    if (!error) return "a report without an error";
    const auto info = OpenError::firstOrDefaultErrorInfo(*error);
    delegate->reports->clear();
    return info ? info->errorCode : std::nullopt;
  }
};

TEST_F(OpenEndToEndTest, SignsInThenAnswersArriveAsTypedObjectsForTheSessionsUser) {
  const pf::Value sessionId = logIn();
  ASSERT_TRUE(sessionId.isString());
  EXPECT_EQ(ServiceManager::sessionCache().sessionId(), *sessionId.string());

  const auto lesson = echo("Safety \"first\" 课程").objectAs<OpenEndToEndLesson>();
  ASSERT_TRUE(lesson);
  EXPECT_EQ(lesson->title, "Safety \"first\" 课程");
  EXPECT_EQ(lesson->owner, "U-1");
  ServiceManager::ParamDic params;
  EXPECT_TRUE(ServiceManager::performRemoteMethod("/v1/test/lesson/save", params, delegate));

  const auto calls = server.calls("/v1/test/lesson/echo");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text("title"), "Safety \"first\" 课程");
  EXPECT_EQ(calls[0].sessionId, *sessionId.string());
  EXPECT_EQ(server.requests().back().header("Content-Type"), "application/json");
  drainMainQueue();
  EXPECT_TRUE(delegate->reports->empty());
}

TEST_F(OpenEndToEndTest, TheLogCarriesNoPasswordAndNoSessionId) {
  pf::Log::Capture log;
  const pf::Value sessionId = logIn();
  ASSERT_TRUE(sessionId.isString());
  ASSERT_TRUE(echo("title").isObject());
  EXPECT_TRUE(log.contains("Post json string"));
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("secret-1"), std::string::npos) << line;
    EXPECT_EQ(line.find(*sessionId.string()), std::string::npos) << line;
  }
}

TEST_F(OpenEndToEndTest, ALapsedSessionIsRenewedWithTheRememberedCredentials) {
  ASSERT_TRUE(logIn().isString());
  ASSERT_TRUE(ServiceManager::sessionCache().sessionId());
  const std::string first = *ServiceManager::sessionCache().sessionId();
  server.expireSessions();
  ServiceManager::sessionCache().setLastRefreshTime(pf::Date{pf::Date::now().seconds - 880});

  ASSERT_TRUE(echo("t").objectAs<OpenEndToEndLesson>());
  EXPECT_EQ(server.calls(kLogin).size(), 2u);
  EXPECT_NE(ServiceManager::sessionCache().sessionId(), first);
}

TEST_F(OpenEndToEndTest, ASessionTheServerEndedReachesTheDelegateAsExpired) {
  ASSERT_TRUE(logIn().isString());
  serverSkew = 900;  // idle for the server's whole session lifetime, while the client saw it just now
  EXPECT_TRUE(echo("t").isNil());
  EXPECT_EQ(reportedErrorCode(), "open.session.expired");
}

TEST_F(OpenEndToEndTest, TheStandInRefusesWhatThePlatformWouldRefuse) {
  ASSERT_TRUE(logIn().isString());
  server.method("/v1/test/broken", [](const devserver::OpenCall&) -> devserver::OpenAnswer {
    throw std::runtime_error("NullPointerException");
  });
  struct Case {
    const char* name;
    std::function<void(ServiceConfiguration&, ServiceManager::ParamDic&)> change;
    std::string path;
    std::string errorCode;
  };
  const Case cases[] = {
      {"wrong app key", [](auto& c, auto&) { c.appKey = "0000"; }, "/v1/test/lesson/echo",
       "open.appkey.invalid"},
      {"wrong secret", [](auto& c, auto&) { c.secret = "0000"; }, "/v1/test/lesson/echo",
       "open.sign.invalid"},
      {"clock far off", [this](auto&, auto&) { serverSkew = 3600; }, "/v1/test/lesson/echo",
       "open.timestamp.invalid"},
      {"parameter no JSON", [](auto&, auto& p) { p["title"] = "bare text"; }, "/v1/test/lesson/echo",
       "open.param.invalid"},
      {"unknown method", [](auto&, auto&) {}, "/v1/test/none", "open.method.notfound"},
      {"handler fails", [](auto&, auto&) {}, "/v1/test/broken", "open.system.error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceConfiguration configuration = this->configuration();
    ServiceManager::ParamDic params{{"title", openValue("t")}};
    c.change(configuration, params);
    ServiceManager::initConfiguration(configuration);
    ServiceManager::sessionCache().setLastRefreshTime(pf::Date::now());  // no renewal in between
    EXPECT_TRUE(ServiceManager::performRemoteMethod(c.path, params, "OpenEndToEndLesson", delegate).isNil());
    EXPECT_EQ(reportedErrorCode(), c.errorCode);
    serverSkew = 0;
  }
  const auto systemError = server.calls("/v1/test/broken");
  EXPECT_EQ(systemError.size(), 1u);
}

// Past the stand-in's memory limit a method that takes large bodies reads its long text from a file,
// decoded as the client wrote it; another method, and that one past its own limit, refuses the body
// with 413 before reading it, which the client hears as a status error. No file is left.
TEST_F(OpenEndToEndTest, OnlyAMethodThatTakesLargeBodiesReadsOnePastTheMemoryLimit) {
  server.setBodyMemoryLimit(4096);
  ASSERT_TRUE(logIn().isString());
  std::mutex received;
  std::string text;
  server.streamedMethod("/v1/test/lesson/long", [&](const devserver::OpenCall& call) {
    const std::unique_ptr<std::istream> stream = call.stream("title");
    std::lock_guard lock(received);
    text.assign(std::istreambuf_iterator<char>(*stream), {});
    return devserver::OpenAnswer::json(R"({"title": "read"})");
  });
  std::string title;
  while (title.size() < 16 * 1024) title += "第一课 \"quoted\" \\ tab\t bell\x07 ";
  ServiceManager::ParamDic params{{"title", openValue(title)}};
  const auto lesson = ServiceManager::performRemoteMethod("/v1/test/lesson/long", params, "OpenEndToEndLesson",
                                                          delegate).objectAs<OpenEndToEndLesson>();
  ASSERT_TRUE(lesson);
  EXPECT_EQ(lesson->title, "read");
  {
    std::lock_guard lock(received);
    const std::string sent = openValue(title);
    EXPECT_TRUE(text == sent) << "the parameter's JSON text, whole: " << text.size() << " of " << sent.size()
                              << " bytes, beginning " << text.substr(0, 80);
  }
  EXPECT_TRUE(server.calls("/v1/test/lesson/long").back().parameters.at("title").empty()) << "left in the file";

  EXPECT_TRUE(echo(title).isNil());
  EXPECT_EQ(reportedErrorCode(), "error.responseStatusCodeError");

  // A length past what even that method takes is refused before a byte of the body is read or stored.
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(server.port()));
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string head =
      "POST /open/v1/test/lesson/long.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000000\r\n\r\n";
  ASSERT_EQ(::write(client, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  std::string answer(64, '\0');
  answer.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(client, answer.data(), answer.size()))));
  ::close(client);
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413");
  EXPECT_EQ(devserver::BodyFile::openCount(), 0);
}

// A refused sign-in changes nothing of the session in use: the next call still works in it.
TEST_F(OpenEndToEndTest, AWrongPasswordKeepsTheSessionInUse) {
  const pf::Value sessionId = logIn();
  ASSERT_TRUE(sessionId.isString());
  EXPECT_TRUE(logIn("wrong").isNil());
  EXPECT_EQ(reportedErrorCode(), "open.login.failed");
  EXPECT_EQ(ServiceManager::sessionCache().sessionId(), *sessionId.string());
  EXPECT_TRUE(echo("after").objectAs<OpenEndToEndLesson>());
  drainMainQueue();
  EXPECT_TRUE(delegate->reports->empty());
}

// Also caught: a failure told twice in the log's warnings (the exchange's own line, then "Error occurs
// when parsing received data." for a call whose answer never came).
TEST_F(OpenEndToEndTest, TransportFailuresMapToTheirRecords) {
  // A bound socket that never listens: connecting to it is refused, and no one else can take the port.
  const int closed = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string refusedHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  server.rawMethod("/v1/test/unavailable", devserver::answers::text(503, "down"));
  server.rawMethod("/v1/test/garbled", devserver::answers::text(200, "{\"title\": "));
  server.rawMethod("/v1/test/stall", devserver::answers::stall(5));
  // Announces more than a call may hold in memory; the call gives up at the first bytes.
  server.rawMethod("/v1/test/huge", [](devserver::Exchange& e) {
    e.sendHead(200, {{"Content-Length", std::to_string(32 * 1024 * 1024 + 1)}});
    e.write(std::string(65536, '['));
    e.pause(5);  // the rest never comes; stopping the server ends the wait
  });
  struct Case {
    const char* name;
    std::string host;
    std::string path;
    long code;
    std::string errorCode;
    std::string descriptionStart;
  };
  const Case cases[] = {
      {"refused", refusedHost, "/v1/test/lesson/echo", 1, "error.networkStatusError", ""},
      {"status 503", server.host(), "/v1/test/unavailable", 3, "error.responseStatusCodeError",
       "503 : HTTP/1.1 503"},
      {"bad JSON", server.host(), "/v1/test/garbled", 3, "error.jsonParseError", ""},
      {"stall", server.host(), "/v1/test/stall", 2, "error.requestTimeoutError", ""},
      {"answer too large", server.host(), "/v1/test/huge", 12, "error.responseTooLargeError", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceConfiguration configuration = this->configuration();
    configuration.baseUrl = c.host;
    // Only the stall waits its time-out out; the others must not meet it, however slow the machine.
    configuration.timeoutInSeconds = std::string(c.name) == "stall" ? 1 : 120;
    configuration.autoresetSession = false;
    ServiceManager::initConfiguration(configuration);
    ServiceManager::ParamDic params;
    pf::Log::Capture log;
    EXPECT_TRUE(ServiceManager::performRemoteMethod(c.path, params, "OpenEndToEndLesson", delegate).isNil());
    drainMainQueue();
    std::vector<std::string> warnings;
    for (const auto& line : log.lines())
      if (pf::Log::isWarningOrError(line)) warnings.push_back(line);
    EXPECT_EQ(warnings.size(), 1u) << "one failure, one line: " << ::testing::PrintToString(warnings);
    ASSERT_EQ(delegate->reports->size(), 1u);
    const pf::ErrorPtr error = delegate->reports->front().error;
    delegate->reports->clear();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kOpenErrorDomain);
    EXPECT_EQ(error->code(), c.code);
    const auto info = OpenError::firstOrDefaultErrorInfo(*error);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->errorCode, c.errorCode);
    EXPECT_TRUE(info->description().starts_with(c.descriptionStart)) << info->description();
  }
  close(closed);
}

}  // namespace

}  // namespace core
