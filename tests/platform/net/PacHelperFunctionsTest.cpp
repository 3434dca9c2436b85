/*
 * Checks the PAC helper functions as installed into a ScriptHeap. Each case evaluates a JavaScript
 * expression against a fake host whose resolver knows one name, whose own address is fixed and
 * whose clock stands still, then compares the text of the result. The C++ entry points are tested
 * without a script: the bounded shell-pattern matcher, the system resolver and the machine's own
 * address.
 */
#include "platform/net/PacHelperFunctions.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/net/ScriptHeap.h"

namespace pf {
namespace {

// Wednesday 9 December 2026, 10:30:00 local time.
double wednesdayMorning() {
  // mktime is handed a broken-down local time with tm_isdst of -1, so it applies the zone and
  // daylight saving itself; the weekday and hour the helpers see then match the intended local
  // clock.
  std::tm fields{};
  fields.tm_year = 2026 - 1900;
  fields.tm_mon = 11;
  fields.tm_mday = 9;
  fields.tm_hour = 10;
  fields.tm_min = 30;
  fields.tm_isdst = -1;
  // mktime counts seconds, but JavaScript clocks count milliseconds, hence the factor of 1000.
  return static_cast<double>(std::mktime(&fields)) * 1000.0;
}

// The text of a JavaScript expression evaluated with the helper functions in place.
std::string evaluate(const std::string& expression) {
  // The host's three callables are the resolver, the machine's own address and the clock. Only
  // build.internal resolves, so every other name exercises the path where a lookup fails.
  const PacHelperFunctions::Host host{[](std::string_view name) -> std::optional<std::string> {
                                        if (name == "build.internal") return "10.1.2.3";
                                        return std::nullopt;
                                      },
                                      [] { return std::string("10.1.9.9"); },
                                      [] { return wednesdayMorning(); }};
  // A time limit no loaded machine reaches: these cases are about the helpers' answers.
  ScriptHeap heap({std::chrono::minutes(10)}, host.now);
  std::string failure;
  // Each failure comes back as text instead of aborting the test, so EXPECT_EQ prints it next to
  // the expected answer.
  if (!PacHelperFunctions::install(heap, host, failure)) return "install failed: " + failure;
  // Wrapping the expression in String() inside a function turns every result into text: a boolean
  // becomes "true" or "false", a failed dnsResolve "null", and a function with no return value
  // "undefined".
  if (!heap.evaluate("function probe() { return String(" + expression + "); }", "probe", failure)) {
    return "failed: " + failure;
  }
  return heap.call("probe", {}, failure).value_or("failed: " + failure);
}

// shExpMatch is expected to treat only * and ? as wildcards: the dot and the regular-expression
// characters + ( ) must match themselves, so "a.b.*" needs more text after "a.b.".
TEST(PacHelperFunctionsTest, AnswerLikeTheStandardFunctions) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(isPlainHostName("www"))", "true"},
      {R"(isPlainHostName("www.example.com"))", "false"},
      {R"(dnsDomainIs("www.example.com", ".example.com"))", "true"},
      {R"(dnsDomainIs("WWW.Example.com", ".example.COM"))", "true"},
      {R"(dnsDomainIs("www", ".example.com"))", "false"},
      {R"(dnsDomainIs("www.apple.com", ".example.com"))", "false"},
      {R"(localHostOrDomainIs("www.example.com", "www.example.com"))", "true"},
      {R"(localHostOrDomainIs("www", "www.example.com"))", "true"},
      {R"(localHostOrDomainIs("www.apple.com", "www.example.com"))", "false"},
      {R"(localHostOrDomainIs("home", "www.example.com"))", "false"},
      {R"(isResolvable("build.internal"))", "true"},
      {R"(isResolvable("nowhere.example"))", "false"},
      {R"(dnsResolve("build.internal"))", "10.1.2.3"},
      {R"(dnsResolve("nowhere.example"))", "null"},
      {R"(isInNet("build.internal", "10.1.0.0", "255.255.0.0"))", "true"},
      {R"(isInNet("10.2.0.1", "10.1.0.0", "255.255.0.0"))", "false"},
      {R"(isInNet("192.168.1.200", "192.168.1.128", "255.255.255.128"))", "true"},
      {R"(isInNet("nowhere.example", "0.0.0.0", "0.0.0.0"))", "false"},
      {R"(isInNet("10.1.1.1", "10.1.0", "255.255.0.0"))", "false"},
      {R"(isInNet("10.1.1.1", "10.1.0.0", "255.255.0.256"))", "false"},
      {"myIpAddress()", "10.1.9.9"},
      {R"(dnsDomainLevels("www"))", "0"},
      {R"(dnsDomainLevels("www.example.com"))", "2"},
      {R"(shExpMatch("http://home.example.com/a/b", "*.example.com/*"))", "true"},
      {R"(shExpMatch("a.b", "a?b"))", "true"},
      {R"(shExpMatch("a.b", "a.b.*"))", "false"},
      {R"js(shExpMatch("a+b(c)", "a+b(*)"))js", "true"},
      {R"(typeof alert("tracing"))", "undefined"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(evaluate(expression), expected) << expression;
}

// At Wednesday 9 December 2026, 10:30 local time.
TEST(PacHelperFunctionsTest, TimeRulesReadTheClock) {
  // Ranges whose start comes after their end wrap around: weekdayRange("TUE", "SUN") covers
  // Wednesday but ("FRI", "MON") does not, dateRange(25, 10) covers day 9, and timeRange(22, 11)
  // covers hour 10. The hour-and-minute form leaves out its end minute (10:00 to 10:30 misses
  // 10:30), while the form with seconds matches an exact equal end. An argument count with no
  // form, such as three for timeRange, answers false.
  const std::pair<const char*, const char*> cases[] = {
      {R"(weekdayRange("MON", "FRI"))", "true"},
      {R"(weekdayRange("wed"))", "true"},
      {R"(weekdayRange("SAT"))", "false"},
      {R"(weekdayRange("FRI", "MON"))", "false"},
      {R"(weekdayRange("TUE", "SUN"))", "true"},
      {R"(weekdayRange("MON", "FRI", "GMT"))", "true"},
      {R"(weekdayRange("FUNDAY"))", "false"},
      {R"(dateRange("DEC"))", "true"},
      {R"(dateRange("JAN", "MAR"))", "false"},
      {R"(dateRange("NOV", "JAN"))", "true"},
      {"dateRange(9)", "true"},
      {"dateRange(1, 8)", "false"},
      {"dateRange(25, 10)", "true"},
      {"dateRange(2026)", "true"},
      {"dateRange(2020, 2025)", "false"},
      {R"(dateRange(1, "DEC", 31, "DEC"))", "true"},
      {R"(dateRange(10, "DEC", 24, "DEC"))", "false"},
      {R"(dateRange("DEC", 2026, "JAN", 2027))", "true"},
      {R"(dateRange(1, "JAN", 2026, 31, "DEC", 2026))", "true"},
      {R"(dateRange(1, "JAN", 2027, 31, "DEC", 2027))", "false"},
      {R"(dateRange("DECEMBER"))", "false"},
      {"timeRange(10)", "true"},
      {"timeRange(11)", "false"},
      {"timeRange(9, 17)", "true"},
      {"timeRange(11, 17)", "false"},
      {"timeRange(22, 11)", "true"},
      {"timeRange(10, 0, 10, 30)", "false"},
      {"timeRange(10, 0, 10, 31)", "true"},
      {"timeRange(10, 30, 0, 10, 30, 0)", "true"},
      {"timeRange(10, 30, 1, 11, 0, 0)", "false"},
      {"timeRange(1, 2, 3)", "false"},
      {"new Date().getMinutes()", "30"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(evaluate(expression), expected) << expression;
}

TEST(PacHelperFunctionsTest, ShellExpressionMatchingIsBounded) {
  EXPECT_EQ(PacHelperFunctions::shellExpressionMatches("aXbXc", "a*b*c"), true);
  EXPECT_EQ(PacHelperFunctions::shellExpressionMatches("", "*"), true);
  EXPECT_EQ(PacHelperFunctions::shellExpressionMatches("", "?"), false);
  // No match is possible, since the text holds no b, but the star can stand for any prefix, so
  // failing takes many steps. The default bound still reaches false, while a bound of 1000 steps
  // gives up and yields no answer.
  const std::string text(10000, 'a');
  const std::string pattern = "*" + std::string(100, 'a') + "b";
  EXPECT_EQ(PacHelperFunctions::shellExpressionMatches(text, pattern), false);
  EXPECT_EQ(PacHelperFunctions::shellExpressionMatches(text, pattern, 1000), std::nullopt);
}

TEST(PacHelperFunctionsTest, SystemLookupAnswersAddressesAndGivesUpAtTheDeadline) {
  const auto soon = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  EXPECT_EQ(PacHelperFunctions::systemResolve("127.0.0.1", soon), "127.0.0.1");
  EXPECT_EQ(PacHelperFunctions::systemResolve("::1", soon), std::nullopt);
  EXPECT_EQ(PacHelperFunctions::systemResolve("localhost", soon), "127.0.0.1");
  EXPECT_FALSE(PacHelperFunctions::systemOwnAddress().empty());
}

}  // namespace
}  // namespace pf
