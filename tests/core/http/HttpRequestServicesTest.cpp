/*
 * Checks the static services of HttpRequest that need no network: the default user agent built
 * from the main bundle's Info.plist, RFC 1123 dates, Content-Type parsing, MIME types by file
 * extension, expiry dates from caching headers, the session cookie list and Base64. Most tests are
 * tables of cases run in a loop under SCOPED_TRACE, so a failure names its row. Several of these
 * services read or change process-wide state (the main bundle path, the stored default user agent,
 * the shared cookie storage), and the bundle test sets the bundle path back to empty when it is
 * done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/http/HttpRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "tests/core/http/HttpRequestFixture.h"

namespace core {

namespace {

using HttpRequestServicesTest = HttpRequestFixture;

// Each row is an Info.plist and the start the agent must have. The display name is used before the
// bundle name. The build version is added as "rv:" only when it differs from the short version:
// 2.1 with 2.1.7 gives "2.1 rv:2.1.7", while 2.1 with 2.1 gives just "2.1". Without a short
// version the build version stands alone ("Marlune 7"). A plist with no name key gives no agent at
// all.
TEST_F(HttpRequestServicesTest, BuildsTheDefaultUserAgentFromTheBundle) {
  const struct {
    pf::Dictionary info;
    std::optional<std::string> prefix;
  } cases[] = {
      {{{"CFBundleDisplayName", "Marlune"},
        {"CFBundleName", "Other"},
        {"CFBundleShortVersionString", "2.1"},
        {"CFBundleVersion", "2.1.7"}},
       "Marlune 2.1 rv:2.1.7 ("},
      {{{"CFBundleName", "Marlune"}, {"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "2.1"}},
       "Marlune 2.1 ("},
      {{{"CFBundleName", "Marlune"}, {"CFBundleVersion", "7"}}, "Marlune 7 ("},
      {{{"CFBundleName", "学习"}, {"CFBundleShortVersionString", "3"}}, "学习 3 ("},
      {{{"CFBundleVersion", "7"}}, std::nullopt},
  };
  // Numbers the bundle directories so that each case writes its plist into a directory of its own.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix.value_or("no name"));
    const std::string bundle = home.file("bundle" + std::to_string(n++));
    std::filesystem::create_directories(bundle);
    ASSERT_TRUE(pf::PropertyList::writeToFile(pf::Value(c.info), bundle + "/Info.plist",
                                              pf::PropertyList::Format::Xml));
    pf::Bundle::setMainBundlePath(bundle);
    // Clears any agent a previous row or test left, so the agent read next must come from the
    // bundle set just above.
    HttpRequest::setDefaultUserAgentString(std::nullopt);
    const std::optional<std::string> agent = HttpRequest::defaultUserAgentString();
    // Presence is checked before content; the nameless last row expects no agent, so the prefix
    // and regex checks are skipped for it.
    ASSERT_EQ(agent.has_value(), c.prefix.has_value());
    if (!agent) continue;
    EXPECT_TRUE(agent->starts_with(*c.prefix)) << *agent;
    // The device part: "(model; system version; locale)".
    EXPECT_TRUE(std::regex_search(*agent, std::regex(R"( \([^;()]+; [^;()]+ [^;()]+; [A-Za-z_]+\)$)")))
        << *agent;
  }
  // Leaves no bundle from this test's home as the main bundle for later tests.
  pf::Bundle::setMainBundlePath("");
}

// Every accepted form must give the same instant, 784111777 seconds. The forms without seconds
// give 784111740, which is 37 less, because the missing seconds count as zero. Weekday and case
// are optional, UTC counts as GMT, PST at 00:49 is eight hours behind, and GMT+0800 or GMT+8 at
// 16:49 is eight hours ahead. An offset with a colon, the dashed and asctime forms, a missing
// zone, day 32, hour 25, an unknown zone and empty text all give no date.
TEST_F(HttpRequestServicesTest, ReadsHttpDatesWithAndWithoutWeekdayAndSeconds) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"06 Nov 1994 08:49 GMT", 784111740},
      {"Sun, 06 Nov 1994 08:49 GMT", 784111740},
      {"06 Nov 1994 08:49:37 GMT", 784111777},
      {"sun, 06 nov 1994 08:49:37 utc", 784111777},
      {"Sun, 06 Nov 1994 00:49:37 PST", 784111777},
      {"Sun, 06 Nov 1994 16:49:37 GMT+0800", 784111777},
      {"Sun, 06 Nov 1994 16:49:37 GMT+8", 784111777},
      {"Sun, 06 Nov 1994 16:49:37 GMT+08:00", std::nullopt},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},
      {"Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 Mars", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) {
    SCOPED_TRACE(text);
    const std::optional<pf::Date> date = HttpRequest::dateFromRFC1123String(text);
    // Comparing presence first means an unexpected nullopt fails the row instead of dereferencing
    // an empty optional below.
    ASSERT_EQ(date.has_value(), seconds.has_value());
    if (date) {
      EXPECT_EQ(date->seconds, *seconds);
    }
  }
}

// KOI8R is a start value that no row expects from a charset, so any row that leaves the encoding
// alone can be told apart from one that sets it. Per the rows, spaces around the type are trimmed,
// the charset parameter is found in any position and in any letter case, quotes are stripped, and
// GBK maps to GB18030. An unknown charset or a missing one leaves the encoding as it was. A null
// content type leaves the MIME type as "unchanged".
TEST_F(HttpRequestServicesTest, ParsesContentTypesAndTheirCharsets) {
  const auto untouched = pf::StringEncoding::KOI8R;
  const struct {
    std::optional<std::string> contentType;
    std::optional<std::string> mimeType;
    pf::StringEncoding encoding;
  } cases[] = {
      {"text/html; charset=utf-8", "text/html", pf::StringEncoding::UTF8},
      {"text/html", "text/html", untouched},
      {" application/json ;charset=ISO-8859-1", "application/json", pf::StringEncoding::ISOLatin1},
      {"text/plain; format=flowed; Charset=GBK; x=y", "text/plain", pf::StringEncoding::GB18030},
      {"text/plain; charset=\"us-ascii\"", "text/plain", pf::StringEncoding::ASCII},
      {"text/plain; charset=no-such-set", "text/plain", untouched},
      {"text/plain; name=x", "text/plain", untouched},
      {std::nullopt, "unchanged", untouched},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType.value_or("nil"));
    // Both outputs are preset before each call, so that "left alone" and "set" show as different
    // results.
    std::optional<std::string> mimeType = "unchanged";
    pf::StringEncoding encoding = untouched;
    HttpRequest::parseMimeType(&mimeType, &encoding, c.contentType);
    EXPECT_EQ(mimeType, c.mimeType);
    EXPECT_EQ(encoding, c.encoding);
  }
  HttpRequest::parseMimeType(nullptr, nullptr, "text/html; charset=utf-8");  // outputs are optional
}

// The type follows the extension regardless of case (".PDF"). Unknown and missing extensions fall
// back to application/octet-stream, but only for a file that exists: the absent .jpg below gives
// no type.
TEST_F(HttpRequestServicesTest, NamesTheMimeTypeOfExistingFiles) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"photo.jpg", "image/jpeg"},
      {"Report.PDF", "application/pdf"},
      {"movie.mp4", "video/mp4"},
      {"data.bin", "application/octet-stream"},
      {"noextension", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    SCOPED_TRACE(name);
    // writeFile creates the named file with 1 byte of content, so the path passed here exists.
    EXPECT_EQ(HttpRequest::mimeTypeForFileAtPath(writeFile(name, 1)), type);
  }
  EXPECT_FALSE(HttpRequest::mimeTypeForFileAtPath(home.file("absent.jpg")));
}

// A nonzero maxAge argument wins over the header: the header says 600 but the argument is 30, so
// the answer is 30 s from now. Cache-Control is read with any letter case and with spaces around
// "=". When Expires is present, its fixed date is used even when "no-cache" is also sent.
// "no-store" alone, or no headers at all, give no expiry.
TEST_F(HttpRequestServicesTest, WorksOutWhenAResponseExpires) {
  const double now = pf::Date::now().seconds;
  const struct {
    pf::Dictionary headers;
    double maxAge;
    std::optional<double> expiresIn;  // seconds from now; for a fixed date, the date itself
    bool fixed;
  } cases[] = {
      {{{"Cache-Control", "public, Max-Age = 600"}}, 0, 600, false},
      {{{"Cache-Control", "max-age=600"}}, 30, 30, false},
      {{{"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 0, 784111777, true},
      {{{"cache-control", "no-cache"}, {"Expires", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 0, 784111777, true},
      {{{"Cache-Control", "no-store"}}, 0, std::nullopt, false},
      {{}, 0, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto r = request();
    r->responseHeaders.set(c.headers);
    const std::optional<pf::Date> expiry = HttpRequest::expiryDateForRequest(*r, c.maxAge);
    ASSERT_EQ(expiry.has_value(), c.expiresIn.has_value());
    if (!expiry) continue;
    // Relative rows are measured from the now taken before the loop; the 5 s tolerance absorbs the
    // time the loop takes.
    const double expected = c.fixed ? *c.expiresIn : now + *c.expiresIn;
    EXPECT_NEAR(expiry->seconds, expected, 5);
  }
}

// The session list has one cookie per domain, path and name. Adding a=3 at "/" replaces a=1 and
// moves it to after b, while a=4 at "/other" is a separate entry. That gives the order b, a=3, a
// at /other.
TEST_F(HttpRequestServicesTest, KeepsOneSessionCookiePerDomainPathAndName) {
  auto cookie = [](const char* name, const char* value, const char* path) {
    return std::make_shared<pf::HttpCookie>(
        pf::HttpCookie::Properties{name, value, "example.com", path, std::nullopt, false, false});
  };
  HttpRequest::addSessionCookie(cookie("a", "1", "/"));
  HttpRequest::addSessionCookie(cookie("b", "2", "/"));
  HttpRequest::addSessionCookie(cookie("a", "3", "/"));
  HttpRequest::addSessionCookie(cookie("a", "4", "/other"));
  const HttpRequest::Cookies session = HttpRequest::sessionCookies();
  ASSERT_EQ(session.size(), 3u);
  EXPECT_EQ(session[0]->name(), "b");
  EXPECT_EQ(session[1]->value(), "3");
  EXPECT_EQ(session[2]->path(), "/other");

  // The shared storage holds the three session cookies plus "kept". After clearSession, only
  // "kept" is left there, so clearing the session removes from the storage the cookies it knows of
  // and nothing else.
  auto storage = pf::HttpCookieStorage::sharedHTTPCookieStorage();
  storage->setCookies(session);
  storage->setCookie(cookie("kept", "5", "/"));
  HttpRequest::clearSession();
  EXPECT_TRUE(HttpRequest::sessionCookies().empty());
  ASSERT_EQ(storage->cookies().size(), 1u);
  EXPECT_EQ(storage->cookies()[0]->name(), "kept");
}

// The padding follows the input length mod 3: 1 byte gives "==", 2 bytes give "=", and 3 bytes
// give none. Empty input gives empty output. Non-ASCII text is encoded as the bytes of the source
// string, so "ä" takes two bytes here.
TEST_F(HttpRequestServicesTest, EncodesBase64WithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"user:pässword", "dXNlcjpww6Rzc3dvcmQ="}};
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(HttpRequest::base64forData(pf::Data(text.begin(), text.end())), encoded);
  }
}

}  // namespace

}  // namespace core
