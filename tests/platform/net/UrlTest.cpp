#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

TEST(UrlTest, SplitsAbsoluteUrls) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    const char* target;
    const char* hostAndPort;
  };
  const Case cases[] = {
      {"http://example.com", "http", "example.com", std::nullopt, "", std::nullopt, "/", "example.com"},
      {"HTTPS://Example.com:8443/a/b?x=1&y=%20#top", "https", "Example.com", 8443, "/a/b", "x=1&y=%20",
       "/a/b?x=1&y=%20", "Example.com:8443"},
      {"http://u:p%40ss@127.0.0.1:80/", "http", "127.0.0.1", 80, "/", std::nullopt, "/", "127.0.0.1:80"},
      {"http://[::1]:8080/x?", "http", "::1", 8080, "/x", "", "/x?", "[::1]:8080"},
      {"http://h:/p", "http", "h", std::nullopt, "/p", std::nullopt, "/p", "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Url> url = Url::parse(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->encodedPath(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->requestTarget(), c.target);
    EXPECT_EQ(url->hostAndPort(), c.hostAndPort);
  }
  const Url withUser = *Url::parse("http://u:p%40ss@127.0.0.1/a%20b");
  EXPECT_EQ(withUser.user(), "u");
  EXPECT_EQ(withUser.password(), "p@ss");
  EXPECT_EQ(withUser.path(), "/a b");
  EXPECT_EQ(Url::parse("https://h/")->portOrDefault(), 443);
  EXPECT_EQ(Url::parse("http://h/")->portOrDefault(), 80);
}

TEST(UrlTest, RefusesTextThatIsNoUrl) {
  for (const char* text :
       {"", "example.com/path", "http://h/a b", "http://h/a\r\nX-Injected: 1", "http://h/%zz", "http://h/%4",
        "http://h:99999/", "http://h:8o/", "http://example.com:99999999999/", "http://h:4294967376/",
        "http://h:-1/", "http://h:+80/", "http://[::1/", "http://h/\x7f", "http://h/caf\xc3\xa9",
        "http://h/{x}", "http://h\"/", "http://h/[x]"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Url::parse(text));
  }
}

TEST(UrlTest, ResolvesReferencesAgainstABase) {
  const Url base = *Url::parse("http://a/b/c/d;p?q");
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"", "http://a/b/c/d;p?q"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../../g", "http://a/g"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"https://other:1/x", "https://other:1/x"},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    std::optional<Url> resolved = Url::resolve(reference, base);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), expected);
  }
  EXPECT_FALSE(Url::resolve("a b", base));
}

TEST(UrlTest, PercentEncodesAndDecodes) {
  EXPECT_EQ(Url::percentEncode("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
  EXPECT_EQ(Url::percentEncode("a b~", "-._"), "a%20b%7E");
  EXPECT_EQ(Url::percentDecode("a%20b%2fc"), "a b/c");
  EXPECT_FALSE(Url::percentDecode("100%"));
  EXPECT_FALSE(Url::percentDecode("%g0"));
}

}  // namespace
}  // namespace pf
