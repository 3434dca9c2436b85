/*
 * Tests PacScript end to end: a script is compiled under ScriptHeap limits, then proxiesFor is
 * asked with a Host that supplies a fixed resolver, own address and clock, and describe turns the
 * entries into text for comparison. Parameterised suites cover a realistic office script, scripts
 * compile must refuse, failures while evaluating, shell patterns, and the parsing of result
 * strings by parseResult. The time-limited cases measure the evaluating thread's CPU time, because
 * the limit itself runs on the wall clock.
 */
#include "platform/net/PacScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <map>

#include "tests/support/ThreadCpuTime.h"

namespace pf {
namespace {

using Type = ProxyEntry::Type;

// The time limit runs on the wall clock: cases that are not about it get one no loaded machine reaches.
const ScriptHeap::Limits kPacTestRoomyLimits{std::chrono::minutes(10), 16u << 20};

// Entries are joined with "; " in order, and an empty list gives the empty string. The names array
// is indexed by the enum's value, so it must stay in ProxyEntry::Type's order. An entry of type
// None gets no host:port, which is how every DIRECT expectation reads.
std::string describe(const std::vector<ProxyEntry>& entries) {
  std::string out;
  for (const ProxyEntry& entry : entries) {
    if (!out.empty()) out += "; ";
    const char* names[] = {"DIRECT", "HTTP", "HTTPS", "SOCKS", "PAC"};
    out += names[int(entry.type)];
    if (entry.type != Type::None) out += " " + entry.host + ":" + std::to_string(entry.port);
  }
  return out;
}

// Names the tests may resolve; everything else does not resolve.
PacScript::Resolver fakeDns() {
  // The map is static so it outlives every resolver returned, none of which captures anything;
  // std::less<> lets find take the string_view without building a std::string.
  static const std::map<std::string, std::string, std::less<>> kAddresses = {
      {"build.corp.example", "10.1.2.3"},
      {"build.internal", "10.1.2.3"},
      {"www.example.org", "93.184.216.34"}};
  return [](std::string_view host) -> std::optional<std::string> {
    auto found = kAddresses.find(host);
    if (found == kAddresses.end()) return std::nullopt;
    return found->second;
  };
}

// Milliseconds since 1970 of a local date and time.
double localTime(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_isdst = -1;
  return static_cast<double>(std::mktime(&fields)) * 1000.0;
}

// The evening lies outside the script's timeRange(8, 18) and the Saturday inside
// weekdayRange("SAT", "SUN"), so both send office traffic to the after-hours proxy; the morning
// gets the office list.
const double kWednesdayMorning = localTime(2026, 12, 9, 10, 30);
const double kWednesdayEvening = localTime(2026, 12, 9, 20, 0);
const double kSaturdayMorning = localTime(2026, 12, 12, 10, 30);

// The address and the time are captured by value, so the Host can outlive the arguments. The
// defaults place the machine inside the first office network on a weekday morning.
PacScript::Host machine(std::string ownAddress = "10.1.9.9", double now = kWednesdayMorning) {
  return {fakeDns(), [ownAddress] { return ownAddress; }, [now] { return now; }};
}

// Written the way the proxy scripts of large offices are: tables in variables, helper functions of
// their own, loops, string methods, the machine's own address and office hours.
const char kCorporateScript[] = R"js(
// Proxy rules of the head office.
var proxies = {
  office: "PROXY proxy.corp.example:3128; PROXY backup.corp.example:3128; DIRECT",
  afterHours: "PROXY night.corp.example:8080",
  video: "SOCKS5 socks.corp.example:1080"
};
var directDomains = [".corp.example", ".intranet.example"];
var officeNetworks = [["10.1.0.0", "255.255.0.0"], ["192.168.50.0", "255.255.255.0"]];
var ownAddress = myIpAddress();

function inDirectDomain(host) {
  for (var i = 0; i < directDomains.length; i++) {
    if (dnsDomainIs(host, directDomains[i])) return true;
  }
  return false;
}

function inOffice() {
  for (var i = 0; i < officeNetworks.length; i++) {
    if (isInNet(ownAddress, officeNetworks[i][0], officeNetworks[i][1])) return true;
  }
  return false;
}

function FindProxyForURL(url, host) {
  var scheme = url.substring(0, url.indexOf(":")).toLowerCase();
  if (isPlainHostName(host) || inDirectDomain(host) || scheme === "ftp") return "DIRECT";
  if (shExpMatch(host, "*.video.example") || url.indexOf("/live/") >= 0) return proxies.video;
  /* Internal servers without an internal name. */
  if (isInNet(host, "10.0.0.0", "255.0.0.0")) return "DIRECT";
  if (!inOffice()) return "DIRECT";
  if (weekdayRange("SAT", "SUN") || !timeRange(8, 18)) return proxies.afterHours;
  return proxies.office;
}
)js";

// PrintTo gives gtest a short readable name for each case instead of a byte dump of the struct.
struct EvaluationCase {
  std::string url;
  std::string host;
  std::string ownAddress;
  double now;
  std::string expected;
  friend void PrintTo(const EvaluationCase& c, std::ostream* out) {
    *out << c.url << " from " << c.ownAddress;
  }
};

class PacEvaluationTest : public testing::TestWithParam<EvaluationCase> {};

TEST_P(PacEvaluationTest, FollowsTheScript) {
  const EvaluationCase& c = GetParam();
  const PacScript::Host host = machine(c.ownAddress, c.now);
  ErrorPtr error;
  // The same Host goes to compile and to proxiesFor. The script stores myIpAddress() in ownAddress
  // while loading, so the address must already be right when it compiles.
  auto script = PacScript::compile(kCorporateScript, &error, kPacTestRoomyLimits, host);
  ASSERT_TRUE(script) << (error ? error->localizedDescription() : "");
  auto entries = script->proxiesFor(c.url, c.host, &error, host);
  ASSERT_TRUE(entries) << error->localizedDescription();
  EXPECT_EQ(describe(*entries), c.expected);
}

// The script's PROXY entries become HTTP for an http URL; the https case in the list turns the
// same entries into HTTPS.
const char kOffice[] = "HTTP proxy.corp.example:3128; HTTP backup.corp.example:3128; DIRECT";

INSTANTIATE_TEST_SUITE_P(
    Hosts, PacEvaluationTest,
    testing::Values(
        EvaluationCase{"http://wiki/", "wiki", "10.1.9.9", kWednesdayMorning, "DIRECT"},
        EvaluationCase{"http://build.corp.example/", "BUILD.corp.example", "10.1.9.9", kWednesdayMorning,
                       "DIRECT"},
        EvaluationCase{"FTP://files.example.org/", "files.example.org", "10.1.9.9", kWednesdayMorning,
                       "DIRECT"},
        EvaluationCase{"http://a.video.example/", "a.video.example", "10.1.9.9", kWednesdayMorning,
                       "SOCKS socks.corp.example:1080"},
        EvaluationCase{"http://www.example.org/live/1", "www.example.org", "10.1.9.9", kWednesdayMorning,
                       "SOCKS socks.corp.example:1080"},
        EvaluationCase{"http://build.internal/", "build.internal", "10.1.9.9", kWednesdayMorning, "DIRECT"},
        EvaluationCase{"http://www.example.org/", "www.example.org", "10.1.9.9", kWednesdayMorning, kOffice},
        EvaluationCase{"https://www.example.org/", "www.example.org", "192.168.50.7", kWednesdayMorning,
                       "HTTPS proxy.corp.example:3128; HTTPS backup.corp.example:3128; DIRECT"},
        EvaluationCase{"http://www.example.org/", "www.example.org", "10.1.9.9", kSaturdayMorning,
                       "HTTP night.corp.example:8080"},
        EvaluationCase{"http://www.example.org/", "www.example.org", "10.1.9.9", kWednesdayEvening,
                       "HTTP night.corp.example:8080"},
        EvaluationCase{"http://www.example.org/", "www.example.org", "172.16.0.5", kWednesdayMorning,
                       "DIRECT"}));

// The time limit defaults to the roomy one. Only the looping case shortens it, so its message
// names the 200 ms it was given.
struct RefusedCase {
  const char* name;
  std::string script;
  const char* reason;
  std::chrono::milliseconds timeLimit = kPacTestRoomyLimits.time;
};

class PacRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(PacRefusedTest, CannotEvaluate) {
  ErrorPtr error;
  // Only the time limit is set in Limits; the memory limit keeps its default. compile must return
  // null and fill in the error.
  EXPECT_EQ(PacScript::compile(GetParam().script, &error, {GetParam().timeLimit}, machine()), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->domain(), PacScript::kErrorDomain);
  EXPECT_EQ(error->code(), PacScript::kCannotEvaluate);
  EXPECT_NE(error->localizedDescription().find(GetParam().reason), std::string::npos)
      << error->localizedDescription();
}

// A script must define FindProxyForURL with exactly that case and as a function. Syntax errors,
// exceptions and endless loops while loading, and text one character over kMaxScriptLength, all
// make compile refuse. The last argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PacRefusedTest,
    testing::Values(
        RefusedCase{"Empty", "", "defines no function FindProxyForURL"},
        RefusedCase{"OtherName", R"(function FindProxyForUrl(url, host) { return "DIRECT"; })",
                    "defines no function FindProxyForURL"},
        RefusedCase{"NotAFunction", R"(var FindProxyForURL = "DIRECT";)",
                    "defines no function FindProxyForURL"},
        RefusedCase{"Unclosed", R"(function FindProxyForURL(url, host) { return "DIRECT";)", "SyntaxError"},
        RefusedCase{"UnterminatedString", R"(function FindProxyForURL(url, host) { return "DIRECT; })",
                    "SyntaxError"},
        RefusedCase{"UnterminatedComment", R"(function FindProxyForURL(url, host) { return "DIRECT"; } /*)",
                    "SyntaxError"},
        RefusedCase{"ThrowsWhileLoading", "throw new Error('no rules today');", "no rules today"},
        RefusedCase{"LoopsWhileLoading", "var n = 1; while (n) {}", "ran longer than 200 ms",
                    std::chrono::milliseconds(200)},
        RefusedCase{"TooLong", std::string(PacScript::kMaxScriptLength + 1, ' '), "longer than"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the old evaluator could not run: each is plain JavaScript and evaluates.
TEST(PacScriptTest, EvaluatesOrdinaryJavaScript) {
  const struct {
    const char* name;
    std::string body;
    const char* expected;
  } cases[] = {
      {"variable", R"(var p = "DIRECT"; return p;)", "DIRECT"},
      {"concatenation", R"(return "PROXY " + host + ":8080";)", "HTTP b.example:8080"},
      {"string method", R"(if (url.substring(0, 5) == "http:") return "SOCKS s:1"; return "DIRECT";)",
       "SOCKS s:1"},
      {"loop", R"(var n = 0; for (var i = 0; i < 1000; i++) n += i; return n == 499500 ? "DIRECT" : "";)",
       "DIRECT"},
      {"regular expression", R"(return /^b\./.test(host) ? "PROXY r:1" : "DIRECT";)", "HTTP r:1"},
      {"hex escape", R"(return "\x44IRECT";)", "DIRECT"},
      {"deep nesting", "return " + std::string(200, '(') + "\"DIRECT\"" + std::string(200, ')') + ";",
       "DIRECT"},
      {"caught exception", R"(try { null.x; } catch (e) { return "PROXY caught:1"; })", "HTTP caught:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorPtr error;
    auto script = PacScript::compile("function FindProxyForURL(url, host) {" + c.body + "}", &error,
                                     kPacTestRoomyLimits);
    ASSERT_TRUE(script) << (error ? error->localizedDescription() : "");
    auto entries = script->proxiesFor("http://b.example/", "b.example", &error, machine());
    ASSERT_TRUE(entries) << error->localizedDescription();
    EXPECT_EQ(describe(*entries), c.expected);
  }
}

// Long else-if chains and long || lists are how big sites write their rules.
TEST(PacScriptTest, LongChainsEvaluate) {
  // Builds 500 if/else-if tests on host names, then one condition of 1001 dnsDomainIs calls joined
  // by ||, then a final else.
  std::string source = "function FindProxyForURL(url, host) {\n";
  for (int i = 0; i < 500; ++i) {
    source += (i ? "else if (" : "if (") + std::string("host == \"h") + std::to_string(i) +
              ".example\") return \"PROXY p" + std::to_string(i) + ":1\";\n";
  }
  source += "else if (dnsDomainIs(host, \".a\")";
  for (int i = 0; i < 1000; ++i) source += " || dnsDomainIs(host, \".d" + std::to_string(i) + "\")";
  source += ") return \"DIRECT\";\nelse return \"SOCKS s:1\"; }";

  auto script = PacScript::compile(source, nullptr, kPacTestRoomyLimits);
  ASSERT_TRUE(script);
  // h499.example matches only the last of the 500 tests and x.d999 only the last term of the ||
  // list. x.other matches neither and reaches the SOCKS fallback.
  EXPECT_EQ(describe(*script->proxiesFor("http://h499.example/", "h499.example", nullptr, machine())),
            "HTTP p499:1");
  EXPECT_EQ(describe(*script->proxiesFor("http://x.d999/", "x.d999", nullptr, machine())), "DIRECT");
  EXPECT_EQ(describe(*script->proxiesFor("http://x.other/", "x.other", nullptr, machine())), "SOCKS s:1");
}

// Scripts that load but fail when asked: each ends with an error, within its limits. The time limit
// is on the wall clock, so only the cases that are about it have a short one (a loaded machine would
// stop the others by time too); the CPU time spent past the limit does not depend on the load.
TEST(PacScriptTest, FailuresWhileEvaluatingAreErrors) {
  using std::chrono::milliseconds;
  // 16u << 20 is 16 MiB. The memory case's 2u << 20 is 2097152 bytes, the figure its expected
  // message names.
  const ScriptHeap::Limits usual = kPacTestRoomyLimits;
  const ScriptHeap::Limits shortTime{milliseconds(300), 16u << 20};
  // Memory runs out long before the time does.
  const ScriptHeap::Limits littleMemory{kPacTestRoomyLimits.time, 2u << 20};
  // An answer that is not a string fails with "answered no text", as do undefined and a boolean.
  // The catching loop shows that a script's own catch cannot swallow the time limit. Endless
  // recursion is expected to end in the engine's RangeError.
  const struct {
    const char* name;
    std::string body;
    ScriptHeap::Limits limits;
    const char* reason;
  } cases[] = {
      {"no text", R"(if (host == "a") return "DIRECT";)", usual, "answered no text"},
      {"a boolean", "return isPlainHostName(host);", usual, "answered no text"},
      {"throws", R"(throw new Error("rules are being updated");)", usual, "rules are being updated"},
      {"unknown name", R"(if (proxy) return "DIRECT";)", usual, "ReferenceError"},
      {"loops forever", "while (true) {}", shortTime, "ran longer than 300 ms"},
      {"loops forever, catching", "for (;;) { try { while (true) {} } catch (e) {} }", shortTime,
       "ran longer than 300 ms"},
      {"recurses forever", "function f(n) { return f(n + 1) + 1; } return f(0);", usual, "RangeError"},
      {"allocates without end", "var a = []; for (;;) a.push(new Array(10000).join('x') + a.length);",
       littleMemory, "more than 2097152 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorPtr error;
    auto script =
        PacScript::compile("function FindProxyForURL(url, host) {" + c.body + "}", &error, c.limits);
    if (!script) {
      // A loaded machine may use up a short time limit in the engine's set-up already: the same failure.
      ASSERT_NE(error, nullptr);
      EXPECT_NE(error->localizedDescription().find(c.reason), std::string::npos)
          << error->localizedDescription();
      continue;
    }
    // The bound compares this thread's CPU time with the limit plus two seconds of room, not
    // elapsed wall time.
    const auto started = pf_test::threadCpuTime();
    EXPECT_FALSE(script->proxiesFor("http://b.example/", "b.example", &error, machine()));
    EXPECT_LT(pf_test::threadCpuTime() - started, c.limits.time + std::chrono::seconds(2));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PacScript::kCannotEvaluate);
    EXPECT_NE(error->localizedDescription().find(c.reason), std::string::npos)
        << error->localizedDescription();
  }
}

// Work the engine does outside its instruction count: a regular expression that backtracks without end
// and a built-in sort of a large array. Either limit may end them; they end soon after the time limit.
TEST(PacScriptTest, LongBuiltInWorkEndsNearTheTimeLimit) {
  // Both bodies spend their time inside single built-in calls. The test asks only that proxiesFor
  // fails with kCannotEvaluate within the limit plus two seconds of CPU time.
  const ScriptHeap::Limits limits{std::chrono::milliseconds(300), 16u << 20};
  for (const char* body :
       {"return /(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa') ? 'DIRECT' : 'PROXY "
        "p:1';",
        "var a = []; for (var i = 0; i < 300000; i++) a.push(Math.random()); a.sort(); return 'DIRECT';"}) {
    SCOPED_TRACE(body);
    ErrorPtr error;
    auto script =
        PacScript::compile(std::string("function FindProxyForURL(url, host) {") + body + "}", &error, limits);
    if (!script) {
      // A loaded machine may use up the time limit in the engine's set-up already: the same failure.
      ASSERT_NE(error, nullptr);
      EXPECT_NE(error->localizedDescription().find("ran longer than"), std::string::npos);
      continue;
    }
    const auto started = pf_test::threadCpuTime();
    EXPECT_FALSE(script->proxiesFor("http://b.example/", "b.example", &error, machine()));
    EXPECT_LT(pf_test::threadCpuTime() - started, limits.time + std::chrono::seconds(2));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), PacScript::kCannotEvaluate);
  }
}

TEST(PacScriptTest, EveryEvaluationStartsFromTheScript) {
  // calls goes up on each call, so both answers being p:1 shows that one proxiesFor leaves no
  // global state behind for the next.
  auto script = PacScript::compile(
      R"(var calls = 0; function FindProxyForURL(url, host) { calls++; return "PROXY p:" + calls; })",
      nullptr, kPacTestRoomyLimits);
  ASSERT_TRUE(script);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(describe(*script->proxiesFor("http://b.example/", "b.example", nullptr, machine())),
              "HTTP p:1");
  }
}

TEST(PacScriptTest, HostilePatternMatchingIsCutShort) {
  // 1000 stars, then 5000 a's and a b, matched against a URL holding 100000 a's: no match is
  // possible. Under the default limits, proxiesFor is expected to end in an error rather than in a
  // DIRECT or PROXY answer.
  std::string pattern = std::string(1000, '*') + std::string(5000, 'a') + "b";
  auto script = PacScript::compile("function FindProxyForURL(url, host) { if (shExpMatch(url, \"" + pattern +
                                   "\")) return \"DIRECT\"; return \"PROXY p:1\"; }");
  ASSERT_TRUE(script);
  ErrorPtr error;
  EXPECT_FALSE(script->proxiesFor("http://x/" + std::string(100000, 'a'), "x", &error, machine()));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), PacScript::kCannotEvaluate);
}

struct ShellCase {
  std::string host;
  std::string pattern;
  bool matches;
};

class ShellExpressionTest : public testing::TestWithParam<ShellCase> {};

// A match makes the script answer DIRECT, so a first entry of type None means the pattern matched.
TEST_P(ShellExpressionTest, MatchesStarsAndQuestionMarks) {
  auto script = PacScript::compile("function FindProxyForURL(url, host) { if (shExpMatch(host, \"" +
                                       GetParam().pattern + "\")) return \"DIRECT\"; return \"PROXY p:1\"; }",
                                   nullptr, kPacTestRoomyLimits);
  ASSERT_TRUE(script);
  auto entries = script->proxiesFor("http://x/", GetParam().host, nullptr, machine());
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->front().type == Type::None, GetParam().matches) << GetParam().pattern;
}

// The last case cannot match, since the host holds no b, yet it puts several stars against a
// 200-character host.
INSTANTIATE_TEST_SUITE_P(Patterns, ShellExpressionTest,
                         testing::Values(ShellCase{"a.example.com", "*.example.com", true},
                                         ShellCase{"example.com", "*.example.com", false},
                                         ShellCase{"host1.lan", "host?.lan", true},
                                         ShellCase{"host12.lan", "host?.lan", false},
                                         ShellCase{"abc", "*", true}, ShellCase{"", "*", true},
                                         ShellCase{"aXbXc", "a*b*c", true},
                                         ShellCase{"aXbXd", "a*b*c", false},
                                         ShellCase{std::string(200, 'a'), "*a*a*a*a*b", false}));

struct ResultCase {
  std::string result;
  bool forHttps;
  std::string expected;
};

class PacResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(PacResultTest, ParsesTheEntryList) {
  // parseResult reads the result string on its own, with no script involved.
  EXPECT_EQ(describe(PacScript::parseResult(GetParam().result, GetParam().forHttps)), GetParam().expected);
}

// A missing port defaults to 80 for PROXY and 1080 for SOCKS5, and forHttps turns PROXY into
// HTTPS. Brackets are stripped from an IPv6 host, and an HTTPS entry in the text is dropped.
// Entries with an out-of-range port, an unknown type, no host, or text after DIRECT are each
// skipped. Text holding CR LF gives no entries at all, while empty or blank text gives DIRECT.
INSTANTIATE_TEST_SUITE_P(
    Results, PacResultTest,
    testing::Values(ResultCase{"DIRECT", false, "DIRECT"}, ResultCase{"", false, "DIRECT"},
                    ResultCase{"  ", false, "DIRECT"},
                    ResultCase{"PROXY a:1; SOCKS b:2;DIRECT", false, "HTTP a:1; SOCKS b:2; DIRECT"},
                    ResultCase{"proxy a:1", true, "HTTPS a:1"},
                    ResultCase{"PROXY a; SOCKS5 b; SOCKS4 c:9", false, "HTTP a:80; SOCKS b:1080; SOCKS c:9"},
                    ResultCase{"PROXY [::1]:3128", false, "HTTP ::1:3128"},
                    ResultCase{"HTTPS secure:443; PROXY a:1", false, "HTTP a:1"},
                    ResultCase{"PROXY a:99999; BOGUS x:1; PROXY; DIRECT x; PROXY b:2", false, "HTTP b:2"},
                    ResultCase{"PROXY a:1\r\nX: y", false, ""}));

}  // namespace
}  // namespace pf
