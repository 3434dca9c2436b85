/*
 * Tests a WebView through its delegate, its parsed blocks and the labels it lays out, loading
 * pages from strings, from files and over HTTP from a local dev server. PageLog records each
 * delegate call as one string, in order. WebViewTest puts a 320×400 web view with that log into
 * UiTest's key window. WebLinkTest also writes a folder of linked pages and loads its index before
 * each test. Loads are only told as started or finished once the main loop runs, so each test
 * calls drain, or runUntilTrue where an HTTP answer comes from another thread, before it checks
 * the log.
 */
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Utf8.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace {

using pf::WebView;
using BlockKind = WebView::Block::Kind;

class PageLog : public pf::WebViewDelegate {
 public:
  // Returning allow lets a test refuse a load by setting it false. types keeps each navigation
  // type so link taps can be checked as LinkClicked.
  bool shouldStartLoadWithRequest(WebView&, const std::string& url, NavigationType type) override {
    events.push_back("should " + url);
    types.push_back(type);
    return allow;
  }
  void webViewDidStartLoad(WebView& web) override {
    // The " loading" suffix shows that isLoading is already true when the delegate hears of the
    // start.
    events.push_back(std::string("start") + (web.isLoading() ? " loading" : ""));
  }
  void webViewDidFinishLoad(WebView& web) override {
    // Records the page's title, so expected strings name the page that finished; a page without a
    // title gives "finish " with a trailing space.
    events.push_back("finish " + web.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void didFailLoadWithError(WebView&, const pf::Error& error) override {
    events.push_back("fail " + std::to_string(error.code()));
  }
  std::vector<std::string> events;
  std::vector<NavigationType> types;
  bool allow = true;
};

class WebViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The 320-point width is the bound that the wrapping check in the scaling test compares label
    // frames against.
    web = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
    web->setDelegate(log);
    window->addSubview(web);
  }
  // Made before SetUp runs, so every test reads the same log the web view reports to.
  std::shared_ptr<PageLog> log = std::make_shared<PageLog>();
  std::shared_ptr<WebView> web;
};

// Mixes a title, scripts, doubled spaces, a raw newline, a br, a list and an image's alt text, so
// one page tests both the verbatim innerHTML and the collapsed block text.
constexpr char kPage[] =
    "<html><head><title>第一章</title><script>alert('x')</script></head>"
    "<body><h1>Unit  one</h1><p>First\n   line<br>second line</p>"
    "<ul><li>alpha</li><li>beta <img src='b.png' alt='[chart]'></li></ul>"
    "<script>document.write('no')</script><div>end</div></body></html>";

TEST_F(WebViewTest, AStringLoadsAfterTheDelegateAgreesThenStartsAndFinishes) {
  // The delegate is asked synchronously inside the load call; start and finish only come after
  // drain.
  web->loadHTMLString(kPage, "http://127.0.0.1/lecture/");
  EXPECT_EQ(log->events, (std::vector<std::string>{"should http://127.0.0.1/lecture/"}));
  EXPECT_TRUE(web->isLoading());
  drain();
  EXPECT_EQ(log->events,
            (std::vector<std::string>{"should http://127.0.0.1/lecture/", "start loading", "finish 第一章"}));
  EXPECT_FALSE(web->isLoading());
  // Whitespace and script tags are kept as written, while attribute quotes come back as double
  // quotes.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"),
            "<h1>Unit  one</h1><p>First\n   line<br>second line</p>"
            "<ul><li>alpha</li><li>beta <img src=\"b.png\" alt=\"[chart]\"></li></ul>"
            "<script>document.write('no')</script><div>end</div>");
  // Evaluating alert gives an empty string.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");

  // Block text collapses runs of whitespace to one space and turns br into a newline. List items
  // get a bullet, an image becomes its alt text, and scripts and the title make no block.
  const std::vector<std::pair<BlockKind, std::string>> expected = {
      {BlockKind::Heading, "Unit one"},
      {BlockKind::Paragraph, "First line\nsecond line"},
      {BlockKind::ListItem, "\u2022 alpha"},
      {BlockKind::ListItem, "\u2022 beta [chart]"},
      {BlockKind::Paragraph, "end"}};
  ASSERT_EQ(web->blocks().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(web->blocks()[i].kind, expected[i].first);
    EXPECT_EQ(web->blocks()[i].text, expected[i].second);
  }
  // Each block becomes exactly one subview of the scroll view.
  EXPECT_EQ(web->scrollView()->subviews().size(), expected.size());
  EXPECT_GT(web->scrollView()->contentSize().height, 100);
}

TEST_F(WebViewTest, RefusedStoppedAndFailedLoads) {
  log->allow = false;
  // An empty base URL is reported as about:blank. A refused load never starts, so the only event
  // is the question.
  web->loadHTMLString(kPage, "");
  drain();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank"}));
  EXPECT_FALSE(web->isLoading());

  log->allow = true;
  log->events.clear();
  web->loadHTMLString(kPage, "");
  // Stopping before the loop runs means neither start nor finish is ever told.
  web->stopLoading();
  drain();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank"}));

  const auto folder = std::filesystem::temp_directory_path() / "webview-test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.html") << "<title>From disk</title><p>hello</p>";
  std::ofstream(folder / "huge.html") << "<p>";
  // The file is grown to 8 << 20 = 8,388,608 bytes plus one, so it fails on size and not because
  // it is missing or not a regular file.
  std::filesystem::resize_file(folder / "huge.html", (8u << 20) + 1);
  const struct {
    std::string url;
    std::string last;
  } cases[] = {
      {"file://" + (folder / "page.html").string(), "finish From disk"},
      {"file://" + (folder / "missing.html").string(), "fail -1100"},
      {"ftp://127.0.0.1/page.html", "fail -1002"},
      // Local loads read regular files of a bounded size only.
      {"file://" + folder.string(), "fail -1101"},
      {"file:///dev/zero", "fail -1102"},
      {"file://" + (folder / "huge.html").string(), "fail -1103"},
  };
  for (const auto& c : cases) {
    log->events.clear();
    web->loadRequest(c.url);
    drain();
    // Every case expects exactly three events (the question, the start, then a finish or a fail),
    // because a failed local load is still told as started first.
    ASSERT_EQ(log->events.size(), 3u) << c.url;
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[2], c.last);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(WebViewTest, ScalingThePageToFitSetsItsTextSmallerButNotItsHeadings) {
  std::string page = "<h1>Unit</h1>";
  for (int i = 0; i < 6; ++i) page += "<p>A paragraph long enough to wrap over several lines of the page.</p>";
  double heights[2] = {};
  for (bool scales : {false, true}) {
    web->setScalesPageToFit(scales);
    web->loadHTMLString(page, "");
    drain();
    web->layoutIfNeeded();
    const auto& views = web->scrollView()->subviews();
    // One heading plus the six paragraphs gives seven labels.
    ASSERT_EQ(views.size(), 7u);
    auto heading = std::dynamic_pointer_cast<pf::Label>(views[0]);
    auto text = std::dynamic_pointer_cast<pf::Label>(views[1]);
    ASSERT_TRUE(heading && text);
    EXPECT_EQ(heading->font()->pointSize(), 24) << scales;
    // Scaling changes body text from 16 to 14 points while headings stay at 24. Smaller text wraps
    // into fewer lines, so the content height shrinks.
    EXPECT_EQ(text->font()->pointSize(), scales ? 14 : 16) << scales;
    EXPECT_LE(text->frame().maxX(), 320) << "the text wraps within the width";
    // The bool indexes the array: heights[0] is unscaled and heights[1] is scaled.
    heights[scales] = web->scrollView()->contentSize().height;
  }
  EXPECT_LT(heights[1], heights[0]);
}

// A block inside a link ends the block: each part of the link's text is linked in its own block, on
// whole characters; broken UTF-8 reads as U+FFFD.
TEST_F(WebViewTest, LinkRangesStayOnTheirTextAcrossBlocksAndBrokenBytes) {
  // "éé abc" is six UTF-16 units, since each é is one unit, so the link's x sits at {6, 1}. The
  // inner div ends the block, giving "y" at {0, 1}. The two emoji are two units each, giving {0,
  // 4}. The last paragraph carries invalid bytes, including a lead byte \xc3 inside the link.
  web->loadHTMLString("<div>éé abc<a href=\"h\">x<div>y</div>😀😀</a></div>"
                      "<p>a\xff\xfe b <a href=\"g\">\xc3z</a></p>",
                      "");
  drain();
  ASSERT_EQ(web->blocks().size(), 4u);
  const struct {
    std::string text;
    pf::utf16::Range range;
  } expected[] = {{"éé abcx", {6, 1}}, {"y", {0, 1}}, {"😀😀", {0, 4}}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(web->blocks()[i].text, expected[i].text);
    ASSERT_EQ(web->blocks()[i].links.size(), 1u);
    EXPECT_EQ(web->blocks()[i].links[0].range, expected[i].range);
    EXPECT_EQ(web->blocks()[i].links[0].href, "h");
  }
  const std::string& broken = web->blocks()[3].text;
  // Walks the text one decoded character at a time. Any U+FFFD found must be the real three-byte
  // EF BF BD sequence, so no raw broken byte survives into block text.
  for (std::size_t pos = 0; pos < broken.size();) {
    const auto c = pf::utf8::decode(broken, pos);
    EXPECT_TRUE(c.codePoint != pf::utf8::kReplacementCharacter || broken.compare(pos, 3, "\xEF\xBF\xBD") == 0)
        << "a broken byte at " << pos;
    pos += c.size;
  }
  ASSERT_EQ(web->blocks()[3].links.size(), 1u);
  const auto link = web->blocks()[3].links[0].range;
  // The link's range must stay within the block's UTF-16 length even though broken bytes were
  // replaced.
  EXPECT_LE(link.location + link.length, pf::utf16::length(broken));
}

class WebLinkTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    // The process id in the folder name keeps test processes that run at once from sharing files.
    folder = std::filesystem::temp_directory_path() / ("webview-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "more");
    std::ofstream(folder / "more" / "next.html") << "<title>Next</title><p>there</p>";
    std::ofstream(folder / "index.html")
        << "<title>Index</title>"
           "<p><a href='more/next.html#part'>Next page, next page</a></p>"
           "<p>Plain words with no link at all in them</p>"
           "<p><a href='#top'>Back to the top of the page</a></p>"
           "<p><a href='http://127.0.0.1:1/away'>Away from the files</a></p>"
           "<ul><li>Read this, then <a href='more/next.html'>go on</a></li></ul>";
    web->loadRequest(url("index.html"));
    drain();
    web->layoutIfNeeded();
    // Clears the index load's own events so each test sees only what it causes.
    log->events.clear();
    log->types.clear();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    WebViewTest::TearDown();
  }
  std::string url(const std::string& name) const { return "file://" + (folder / name).string(); }
  // A point on the first characters of a block, in the window.
  pf::Point onBlock(size_t index) const {
    const auto frame = web->scrollView()->subviews()[index]->frame();
    return {frame.minX() + 15, frame.minY() + 8};
  }
  std::filesystem::path folder;
};

TEST_F(WebLinkTest, ALinksTextAndAddressAreKeptWithItsBlock) {
  ASSERT_EQ(web->blocks().size(), 5u);
  ASSERT_EQ(web->blocks()[0].links.size(), 1u);
  // "Next page, next page" is 20 units long and starts its block.
  EXPECT_EQ(web->blocks()[0].links[0].range, (pf::utf16::Range{0, 20}));
  EXPECT_EQ(web->blocks()[0].links[0].href, "more/next.html#part");
  EXPECT_TRUE(web->blocks()[1].links.empty());
  // "• Read this, then go on": after the bullet.
  ASSERT_EQ(web->blocks()[4].links.size(), 1u);
  // The bullet and its space take 2 units and "Read this, then " takes 16, so "go on" starts at 18
  // and is 5 long.
  EXPECT_EQ(web->blocks()[4].links[0].range, (pf::utf16::Range{18, 5}));
  const struct {
    std::string href, resolved;
  } cases[] = {
      {"more/next.html#part", url("more/next.html")},
      {"#top", ""},
      {"/etc/page.html", "file:///etc/page.html"},
      {"http://127.0.0.1:1/away", "http://127.0.0.1:1/away"},
  };
  for (const auto& c : cases) EXPECT_EQ(web->resolveLink(c.href), c.resolved) << c.href;
}

TEST_F(WebLinkTest, ATappedLinkAsksTheDelegateThenLoads) {
  const struct {
    const char* what;
    size_t block;
    bool allow;
    std::vector<std::string> events;
    std::string loaded;
  } cases[] = {
      {"allowed", 0, true, {"should " + url("more/next.html"), "start loading", "finish Next"}, url("more/next.html")},
      {"refused", 0, false, {"should " + url("more/next.html")}, url("index.html")},
      {"plain text", 1, true, {}, url("index.html")},
      {"in-page fragment", 2, true, {}, url("index.html")},
      {"not a file", 3, true, {"should http://127.0.0.1:1/away", "start loading", "fail -2000"}, "http://127.0.0.1:1/away"},
      {"before the link", 4, true, {}, url("index.html")},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    // Reloads the index whenever the previous case navigated away, so each tap lands on the
    // index's own blocks.
    if (web->requestURL() != url("index.html")) {
      web->loadRequest(url("index.html"));
      drain();
      web->layoutIfNeeded();
    }
    log->events.clear();
    log->types.clear();
    log->allow = c.allow;
    // Blocks 1 and 4 are tapped away from any link, and block 2 holds only a fragment, so none of
    // these ask the delegate or load anything.
    host.tap(onBlock(c.block));
    drain();
    // An http page loads off the main thread: here a port that refuses, failing as the network does.
    loop->runUntilTrue([&] { return log->events.size() >= c.events.size(); }, 5);
    EXPECT_EQ(log->events, c.events) << c.what;
    EXPECT_EQ(web->requestURL(), c.loaded) << c.what;
    for (auto type : log->types) EXPECT_EQ(type, pf::WebViewDelegate::NavigationType::LinkClicked) << c.what;
  }
  // A page from the network never opens a local file, whatever its link says.
  web->loadHTMLString("<p><a href='" + url("more/next.html") + "'>Local file, local file</a></p>", "http://127.0.0.1/");
  drain();
  web->layoutIfNeeded();
  log->events.clear();
  host.tap(onBlock(0));
  drain();
  // The file link from an http page fails with -1002 without the delegate being asked, and the
  // page and its address stay as they were.
  EXPECT_EQ(log->events, (std::vector<std::string>{"fail -1002"}));
  EXPECT_EQ(web->requestURL(), "http://127.0.0.1/");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
  // A drag over a link scrolls instead.
  web->loadRequest(url("index.html"));
  drain();
  log->events.clear();
  // A drag of 60 points down over half a second, starting on the link, produces no event.
  host.drag({onBlock(0), {onBlock(0).x, onBlock(0).y + 60}}, 0.5);
  drain();
  EXPECT_TRUE(log->events.empty());
}

}  // namespace

namespace web_view_http_test {

// Lecture pages come from the server: a page answered 404 must still finish with its body (the
// player looks for "404 Not Found" in it), a refused connection must fail, and a load replaced while
// its answer is on the way must not finish over the newer page.
TEST_F(WebViewTest, HttpPagesFinishWithTheirBodyWhateverTheStatus) {
  devserver::DevServer server;
  server.route("/page.html", [](devserver::Exchange& exchange) {
    exchange.respond(200, "<title>Online</title><p>read me</p>", {{"Content-Type", "text/html"}});
  });
  server.route("/gone.html", [](devserver::Exchange& exchange) {
    exchange.respond(404, "<html><body><h1>404 Not Found</h1></body></html>", {{"Content-Type", "text/html"}});
  });
  // Routes are set up before start. The test stops here if the server cannot start, since every
  // case needs it.
  ASSERT_TRUE(server.start());
  const struct {
    std::string url;
    std::string last;
    std::string body;
  } cases[] = {
      {server.url("/page.html"), "finish Online", "<p>read me</p>"},
      {server.url("/gone.html"), "finish ", "<h1>404 Not Found</h1>"},
      {"http://127.0.0.1:1/refused.html", "fail -2000", ""},
  };
  for (const auto& c : cases) {
    log->events.clear();
    web->loadRequest(c.url);
    loop->runUntilTrue([&] { return log->events.size() >= 3; }, 10);
    ASSERT_EQ(log->events.size(), 3u) << c.url;
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[2], c.last) << c.url;
    // The refused case has no body to check.
    if (!c.body.empty())
      EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"), c.body) << c.url;
  }

  log->events.clear();
  web->loadRequest(server.url("/gone.html"));
  drain();
  web->loadHTMLString("<title>Newer</title>", "");
  // Expects the old load's question and start, then the new string's question, start and "finish
  // Newer", five events in all. The further 1.5 seconds give the late 404 answer time to show up
  // as a sixth event.
  loop->runUntilTrue([&] { return log->events.size() >= 5; }, 2);
  EXPECT_FALSE(loop->runUntilTrue([&] { return log->events.size() > 5; }, 1.5))
      << "the late 404 answer finished over the newer page";
  EXPECT_EQ(log->events.back(), "finish Newer");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Newer");
}

}  // namespace web_view_http_test
