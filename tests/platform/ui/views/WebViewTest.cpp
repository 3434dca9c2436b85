#include "platform/ui/views/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnMonitor.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/web/PageDocument.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace {

using pf::WebView;

class PageLog : public pf::WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const std::string& url, NavigationType type) override {
    events.push_back("should " + url);
    types.push_back(type);
    return allow;
  }
  void webViewDidStartLoad(WebView& web) override {
    events.push_back(std::string("start") + (web.isLoading() ? " loading" : ""));
  }
  void webViewDidFinishLoad(WebView& web) override {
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
    web = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
    web->setDelegate(log);
    window->addSubview(web);
  }
  // Pages are read and laid out off the main thread: runs the loop until the load has ended.
  // The limit only catches a hang: a hostile page took over 30 s on a loaded machine.
  void settle() {
    loop->runUntilTrue([&] { return !web->isLoading(); }, 300);
    drain();
  }
  // A point on the first characters of the element the selector names, in the window.
  pf::Point onElement(const std::string& selector) const {
    const auto boxes = web->page()->boxesOf(selector);
    EXPECT_EQ(boxes.size(), 1u) << selector;
    const double scale = web->pageScale();
    const pf::Point inContent{(boxes.at(0).minX() + 8) * scale, (boxes.at(0).minY() + 8) * scale};
    return web->scrollView()->convertPointToView(inContent, nullptr);
  }
  std::shared_ptr<PageLog> log = std::make_shared<PageLog>();
  std::shared_ptr<WebView> web;
};

constexpr char kPage[] =
    "<html><head><title>第一章</title><script>alert('x')</script></head>"
    "<body><h1>Unit  one</h1><p>First\n   line<br>second line</p>"
    "<ul><li>alpha</li><li>beta <img src='b.png' alt='[chart]'></li></ul>"
    "<script>document.write('no')</script><div>end</div></body></html>";

TEST_F(WebViewTest, AStringLoadsAfterTheDelegateAgreesThenStartsAndFinishes) {
  web->loadHTMLString(kPage, "http://127.0.0.1/lecture/");
  EXPECT_EQ(log->events, (std::vector<std::string>{"should http://127.0.0.1/lecture/"}));
  EXPECT_TRUE(web->isLoading());
  // The picture is asked of a port where nothing listens: the page finishes once it has failed.
  loop->runUntilTrue([&] { return log->events.size() >= 3; }, 120);
  EXPECT_EQ(log->events,
            (std::vector<std::string>{"should http://127.0.0.1/lecture/", "start loading", "finish 第一章"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"),
            "<h1>Unit  one</h1><p>First\n   line<br>second line</p>"
            "<ul><li>alpha</li><li>beta <img src=\"b.png\" alt=\"[chart]\"></li></ul>"
            "<script>document.write('no')</script><div>end</div>");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");

  // Script is neither run nor shown; the text reads as laid out.
  const std::string text = web->pageText();
  for (const char* shown : {"Unit one", "First line", "second line", "alpha", "end"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
  for (const char* hidden : {"alert", "document.write", "第一章"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " in " << text;
  ASSERT_TRUE(web->page());
  EXPECT_EQ(web->page()->boxesOf("li").size(), 2u);
  EXPECT_EQ(web->page()->boxesOf("h1").at(0).width(), 320 - 16) << "laid out at the view's width";
  EXPECT_GT(web->scrollView()->contentSize().height, 100);
}

TEST_F(WebViewTest, RefusedStoppedAndFailedLoads) {
  log->allow = false;
  web->loadHTMLString(kPage, "");
  settle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank"}));
  EXPECT_FALSE(web->isLoading());

  log->allow = true;
  log->events.clear();
  web->loadHTMLString(kPage, "");
  web->stopLoading();
  settle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank"}));

  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path folder = scratch.path();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.html") << "<title>From disk</title><p>hello</p>";
  std::ofstream(folder / "huge.html") << "<p>";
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
    settle();
    ASSERT_EQ(log->events.size(), 3u) << c.url;
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[2], c.last);
  }
}

// Without scaling the page lays out at the view's width; scaled to fit, at its viewport's width (980
// CSS pixels unless a viewport names one), drawn at the view's width.
TEST_F(WebViewTest, ScalingToFitLaysOutAtTheViewportWidth) {
  const struct {
    bool scales;
    std::string meta;
    int layoutWidth;
  } cases[] = {
      {false, "", 320},
      {true, "", 980},
      {true, "<meta name=viewport content='width=640'>", 640},
      {true, "<meta name=viewport content='width=device-width'>", 320},
      {false, "<meta name=viewport content='width=640'>", 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta + (c.scales ? " scaled" : ""));
    web->setScalesPageToFit(c.scales);
    web->loadHTMLString(c.meta + "<style>body{margin:0}</style><div id=w>wide</div>", "");
    settle();
    web->layoutIfNeeded();
    ASSERT_TRUE(web->page());
    EXPECT_EQ(web->page()->boxesOf("#w").at(0).width(), c.layoutWidth);
    EXPECT_DOUBLE_EQ(web->pageScale(), 320.0 / c.layoutWidth);
    EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().width, 320);
  }
}

class WebLinkTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    folder = scratch.path();
    std::filesystem::create_directories(folder / "more");
    std::ofstream(folder / "more" / "next.html") << "<title>Next</title><p>there</p>";
    std::ofstream(folder / "index.html")
        << "<title>Index</title>"
           "<p id=b0><a href='more/next.html#part'>Next page, next page</a></p>"
           "<p id=b1>Plain words with no link at all in them</p>"
           "<p id=b2><a href='#top'>Back to the top of the page</a></p>"
           "<p id=b3><a href='http://127.0.0.1:1/away'>Away from the files</a></p>"
           "<ul><li id=b4>Read this, then <a href='more/next.html'>go on</a></li></ul>";
    web->loadRequest(url("index.html"));
    settle();
    web->layoutIfNeeded();
    log->events.clear();
    log->types.clear();
  }
  void TearDown() override { WebViewTest::TearDown(); }
  std::string url(const std::string& name) const { return "file://" + (folder / name).string(); }
  // A point on the first characters of a block, in the window.
  pf::Point onBlock(size_t index) const { return onElement("#b" + std::to_string(index)); }
  const pf_test::TemporaryFolder scratch;
  std::filesystem::path folder;
};

TEST_F(WebLinkTest, LinksResolveAgainstThePage) {
  const struct {
    std::string href, resolved;
  } cases[] = {
      {"more/next.html#part", url("more/next.html") + "#part"},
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
      {"allowed", 0, true, {"should " + url("more/next.html#part"), "start loading", "finish Next"}, url("more/next.html#part")},
      {"refused", 0, false, {"should " + url("more/next.html#part")}, url("index.html")},
      {"plain text", 1, true, {}, url("index.html")},
      {"in-page fragment", 2, true, {}, url("index.html")},
      {"not a file", 3, true, {"should http://127.0.0.1:1/away", "start loading", "fail -2000"}, "http://127.0.0.1:1/away"},
      {"before the link", 4, true, {}, url("index.html")},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    if (web->requestURL() != url("index.html")) {
      web->loadRequest(url("index.html"));
      settle();
      web->layoutIfNeeded();
    }
    log->events.clear();
    log->types.clear();
    log->allow = c.allow;
    host.tap(onBlock(c.block));
    settle();
    // An http page loads off the main thread: here a port that refuses, failing as the network does.
    loop->runUntilTrue([&] { return log->events.size() >= c.events.size(); }, 120);
    EXPECT_EQ(log->events, c.events) << c.what;
    EXPECT_EQ(web->requestURL(), c.loaded) << c.what;
    for (auto type : log->types) EXPECT_EQ(type, pf::WebViewDelegate::NavigationType::LinkClicked) << c.what;
  }
  // A page from the network never opens a local file, whatever its link says: the page stays as it
  // was and the log says why.
  web->loadHTMLString("<p id=b0><a href='" + url("more/next.html") + "'>Local file, local file</a></p>", "http://127.0.0.1/");
  settle();
  web->layoutIfNeeded();
  log->events.clear();
  {
    pf::Log::Capture logged;
    host.tap(onBlock(0));
    settle();
    EXPECT_TRUE(logged.contains("refused a link to " + url("more/next.html"))) << ::testing::PrintToString(logged.lines());
  }
  EXPECT_TRUE(log->events.empty()) << ::testing::PrintToString(log->events);
  EXPECT_EQ(web->requestURL(), "http://127.0.0.1/");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
  EXPECT_FALSE(web->isLoading());
  // A drag over a link scrolls instead.
  web->loadRequest(url("index.html"));
  settle();
  log->events.clear();
  host.drag({onBlock(0), {onBlock(0).x, onBlock(0).y + 60}}, 0.5);
  settle();
  EXPECT_TRUE(log->events.empty());
}

// A mail or telephone link goes to the desktop's handler for its scheme once the delegate allows it,
// and the page stays as it was. Fault caught: such a link loaded as a page and failed as unsupported,
// leaving the learner on an error instead of the mail program.
TEST_F(WebLinkTest, AMailOrTelephoneLinkGoesToTheDesktop) {
  std::vector<std::string> opened;
  auto& app = pf::Application::sharedApplication();
  for (const char* scheme : {"mailto", "tel"})
    app.registerUrlHandler(scheme, [&opened](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  web->loadHTMLString("<p id=b0><a href='mailto:learner@localhost'>Write to the teacher now</a></p>"
                      "<p id=b1><a href='tel:+100'>Call the help desk today</a></p>",
                      url("index.html"));
  settle();
  web->layoutIfNeeded();
  const struct {
    size_t block;
    bool allow;
    std::vector<std::string> opened;
  } cases[] = {
      {0, true, {"mailto:learner@localhost"}},
      {1, true, {"tel:+100"}},
      {0, false, {}},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    opened.clear();
    log->events.clear();
    log->allow = c.allow;
    host.tap(onBlock(c.block));
    settle();
    EXPECT_EQ(opened, c.opened) << c.block << (c.allow ? " allowed" : " refused");
    ASSERT_EQ(log->events.size(), 1u) << ::testing::PrintToString(log->events);
    EXPECT_TRUE(log->events[0].starts_with("should ")) << log->events[0];
    EXPECT_EQ(web->requestURL(), url("index.html"));
    EXPECT_FALSE(web->isLoading());
  }
  app.removeUrlHandlers();
}

// A page read from disk opens the files of its own folder and below, never one above it, whether the
// link climbs with "..", names it outright or goes through a symbolic link; a refused link leaves the
// page as it was and says why in the log.
TEST_F(WebLinkTest, AFilePageOpensOnlyFilesOfItsOwnFolder) {
  const auto lesson = folder / "lesson";
  std::filesystem::create_directories(lesson / "part");
  std::ofstream(folder / "secret.html") << "<title>Secret</title><p>private</p>";
  std::ofstream(lesson / "sibling.html") << "<title>Sibling</title><p>next</p>";
  std::ofstream(lesson / "part" / "deeper.html") << "<title>Deeper</title><p>below</p>";
  std::filesystem::create_symlink(folder / "secret.html", lesson / "escape.html");
  std::filesystem::create_directory_symlink(folder, lesson / "up");
  // A folder beside the lesson's whose name begins with the lesson's.
  std::filesystem::create_directories(folder / "lesson-old");
  std::ofstream(folder / "lesson-old" / "old.html") << "<title>Old</title><p>old</p>";
  const struct {
    const char* href;
    const char* title;  // the page shown after the tap: "Lesson" when refused
  } cases[] = {
      {"sibling.html", "Sibling"},
      {"part/deeper.html#x", "Deeper"},
      {"part/../sibling.html", "Sibling"},
      {"../secret.html", "Lesson"},
      {"part/../../secret.html", "Lesson"},
      {"escape.html", "Lesson"},
      {"up/secret.html", "Lesson"},
      {"../lesson-old/old.html", "Lesson"},
  };
  pf::HeadlessHost host(window);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    web->loadHTMLString(std::string("<title>Lesson</title><p id=b0><a href='") + c.href + "'>Go there, go there</a></p>",
                        url("lesson/index.html"));
    settle();
    web->layoutIfNeeded();
    log->events.clear();
    pf::Log::Capture logged;
    host.tap(onBlock(0));
    settle();
    const bool refused = std::string(c.title) == "Lesson";
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), c.title);
    EXPECT_EQ(log->events.empty(), refused) << ::testing::PrintToString(log->events);
    EXPECT_EQ(logged.contains("refused a link"), refused) << ::testing::PrintToString(logged.lines());
    EXPECT_EQ(web->pageText().find("private"), std::string::npos);
  }
}

}  // namespace

namespace web_view_http_test {

// A tap on a summary opens its <details> and another closes it, where the page is, each one alone:
// one inside a closed one does not shift the others' numbers.
TEST_F(WebViewTest, TappingASummaryOpensAndClosesItsDetails) {
  std::string html = "<body style='font:16px/20px sans-serif'>";
  for (int i = 0; i < 30; ++i) html += "<p>Before " + std::to_string(i) + "</p>";
  html +=
      "<details><summary id=outer>Outer</summary><details><summary>Inner</summary>deep</details></details>"
      "<details open><summary id=shown>Shown</summary><p>shown body</p></details>"
      "<details><summary id=later>Later</summary><p>later body</p></details>";
  for (int i = 0; i < 30; ++i) html += "<p>After " + std::to_string(i) + "</p>";
  web->loadHTMLString(html, "");
  settle();
  web->layoutIfNeeded();
  const double place = std::floor(web->page()->boxesOf("#outer").at(0).minY() * web->pageScale()) - 100;
  web->scrollView()->setContentOffset({0, place});
  web->layoutIfNeeded();
  pf::HeadlessHost host(window);
  const auto text = [&] { return web->page()->text(); };
  const auto tapAndWait = [&](const std::string& selector, const std::string& until) {
    host.tap(onElement(selector));
    return loop->runUntilTrue([&] { return web->page() && text().find(until) != std::string::npos; }, 120);
  };
  ASSERT_EQ(text().find("later body"), std::string::npos);

  ASSERT_TRUE(tapAndWait("#later", "later body")) << "a tap opens it";
  EXPECT_NE(text().find("\u25BE\u00A0Later"), std::string::npos);
  EXPECT_EQ(web->scrollView()->contentOffset().y, place) << "the page keeps its place";
  ASSERT_TRUE(tapAndWait("#outer", "Inner"));
  EXPECT_NE(text().find("later body"), std::string::npos) << "opening one leaves the others as they were";
  EXPECT_EQ(text().find("deep"), std::string::npos) << "the inner one stays closed";
  ASSERT_TRUE(tapAndWait("#shown", "\u25B8\u00A0Shown")) << "an open one closes";
  EXPECT_EQ(text().find("shown body"), std::string::npos);
  EXPECT_NE(text().find("later body"), std::string::npos);
  EXPECT_EQ(log->events.back(), "finish ") << "no new load";
}

// Lecture pages come from the server: a page answered 404 must still finish with its body (the
// player looks for "404 Not Found" in it), and a refused connection must fail.
TEST_F(WebViewTest, HttpPagesFinishWithTheirBodyWhateverTheStatus) {
  devserver::DevServer server;
  server.route("/page.html", [](devserver::Exchange& exchange) {
    exchange.respond(200, "<title>Online</title><p>read me</p>", {{"Content-Type", "text/html"}});
  });
  server.route("/gone.html", [](devserver::Exchange& exchange) {
    exchange.respond(404, "<html><body><h1>404 Not Found</h1></body></html>", {{"Content-Type", "text/html"}});
  });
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
    loop->runUntilTrue([&] { return log->events.size() >= 3; }, 120);
    ASSERT_EQ(log->events.size(), 3u) << c.url;
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[2], c.last) << c.url;
    if (!c.body.empty())
      EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"), c.body) << c.url;
  }
}

// A learner taps to the next lecture page while the last one's answer is still on a slow network:
// the older answer, held by its server until the newer load has finished, is dropped when it comes.
TEST_F(WebViewTest, AnAnswerComingAfterANewerLoadBeganIsDropped) {
  const struct {
    const char* newer;
    std::function<void(WebView&, const devserver::DevServer&)> load;
  } cases[] = {
      {"a string",
       [](WebView& web, const devserver::DevServer&) { web.loadHTMLString("<title>Newer</title><p>next</p>", ""); }},
      {"a page",
       [](WebView& web, const devserver::DevServer& server) { web.loadRequest(server.url("/next.html")); }},
  };
  for (const auto& c : cases) {
    devserver::DevServer server;
    pf_test::HeldAnswer held;
    server.route("/slow.html", [hold = held.hold()](devserver::Exchange& exchange) {
      hold.wait();
      exchange.respond(404, "<title>Older</title><h1>404 Not Found</h1>", {{"Content-Type", "text/html"}});
    });
    server.route("/next.html", [](devserver::Exchange& exchange) {
      exchange.respond(200, "<title>Newer</title><p>next</p>", {{"Content-Type", "text/html"}});
    });
    ASSERT_TRUE(server.start());
    log->events.clear();
    web->loadRequest(server.url("/slow.html"));
    const auto asked = [&] {
      const auto requests = server.requests();
      return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/slow.html"; });
    };
    // Nothing posts to the loop when the server is asked: a look every 50 ms.
    for (int looks = 0; looks < 600 && !asked(); ++looks) loop->runUntilTrue(asked, 0.05);
    ASSERT_TRUE(asked()) << c.newer;
    c.load(*web, server);
    ASSERT_TRUE(loop->runUntilTrue([&] { return !web->isLoading(); }, 300)) << c.newer;
    ASSERT_EQ(log->events.size(), 5u) << c.newer << ": " << testing::PrintToString(log->events);
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[3], "start loading");
    EXPECT_EQ(log->events[4], "finish Newer") << c.newer;

    held.open();
    // The older fetch ends on a worker and hands its answer to the main loop, which drops it.
    ASSERT_TRUE(loop->runUntilTrue([] { return pf::RunLoop::pendingWorkCount() == 0; }, 120)) << c.newer;
    drain();
    EXPECT_EQ(held.held(), 1) << c.newer << ": the older answer came only after the newer load finished";
    EXPECT_EQ(log->events.size(), 5u) << c.newer << ": " << testing::PrintToString(log->events);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Newer") << c.newer;
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"), "<p>next</p>")
        << c.newer;
    EXPECT_FALSE(web->isLoading()) << c.newer;
  }
}

}  // namespace web_view_http_test

namespace web_view_resources_test {

std::string webTestPng(int width, int height) {
  auto bitmap = pf::Bitmap::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, {0, 160, 0, 255});
  const auto png = pf::Image::withBitmap(bitmap)->pngData();
  if (!png) {
    ADD_FAILURE() << "the picture does not encode";
    return {};
  }
  return std::string(png->begin(), png->end());
}

// A page's sheets and pictures come over the network off the main thread; the load finishes once
// they have come or failed, laid out with them. A failed picture keeps its box; a huge one is past the
// decoders' budget and fails the same way.
TEST_F(WebViewTest, LinkedSheetsAndPicturesLoadBeforeTheFinish) {
  devserver::DevServer server;
  server.route("/lecture/page.css", [](devserver::Exchange& exchange) {
    exchange.respond(200, "@import 'more.css'; #a { margin-left: 30px }", {{"Content-Type", "text/css"}});
  });
  server.route("/lecture/more.css", [](devserver::Exchange& exchange) {
    exchange.respond(200, "@import 'page.css'; #b { margin-left: 40px }", {{"Content-Type", "text/css"}});
  });
  const std::string png = webTestPng(150, 50);
  server.route("/lecture/diagram.png", [png](devserver::Exchange& exchange) {
    exchange.respond(200, png, {{"Content-Type", "image/png"}});
  });
  server.route("/lecture/huge.png", [](devserver::Exchange& exchange) {
    // A header claiming 100000 x 100000 pixels.
    std::string bytes = "\x89PNG\r\n\x1a\n";
    static const char kHeader[] = "\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0";
    bytes += std::string(kHeader, sizeof kHeader - 1);
    exchange.respond(200, bytes, {{"Content-Type", "image/png"}});
  });
  ASSERT_TRUE(server.start());
  web->loadRequest(server.url("/lecture/index.html"));
  web->loadHTMLString(
      "<title>Pictures</title><link rel=stylesheet href='page.css'><p id=a>a</p><p id=b>b</p>"
      "<img id=d src='diagram.png'><img id=m src='missing.png' alt='the missing diagram'>"
      "<img id=h src='huge.png' width=30 height=20><div id=g style=\"background:url(diagram.png);height:10px\"></div>",
      server.url("/lecture/index.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->events.size() >= 4; }, 120));
  EXPECT_EQ(log->events.back(), "finish Pictures");
  EXPECT_FALSE(web->isLoading());
  const auto box = [&](const char* selector) { return web->page()->boxesOf(selector).at(0); };
  EXPECT_EQ(box("#a").minX(), 38);
  EXPECT_EQ(box("#b").minX(), 48);
  EXPECT_EQ(box("#d").size, (pf::Size{150, 50}));
  EXPECT_GT(box("#m").width(), 40) << "the missing picture shows its alternative text";
  EXPECT_EQ(box("#h").size, (pf::Size{30, 20}));
  std::size_t diagramFetches = 0;
  for (const auto& request : server.requests()) diagramFetches += request.path == "/lecture/diagram.png";
  EXPECT_EQ(diagramFetches, 1u) << "a picture used twice is fetched once";
  pf::HeadlessHost host(window);
  host.render();
  const pf::Rect d = box("#d");
  EXPECT_EQ(host.pixelAt({d.midX(), d.midY()}).green, 160) << "the picture is drawn";
}

// A sheet's own @import is relative to the sheet, not to the page: with the page in another folder,
// resolving it against the page fetches /a/more.css, which does not exist.
TEST_F(WebViewTest, ASheetsImportResolvesAgainstTheSheet) {
  devserver::DevServer server;
  server.route("/css/main.css", [](devserver::Exchange& exchange) {
    exchange.respond(200, "@import \"more.css\"; #a { margin-left: 30px }", {{"Content-Type", "text/css"}});
  });
  server.route("/css/more.css", [](devserver::Exchange& exchange) {
    exchange.respond(200, "#b { margin-left: 40px }", {{"Content-Type", "text/css"}});
  });
  ASSERT_TRUE(server.start());
  web->loadHTMLString("<title>Imports</title><link rel=stylesheet href='/css/main.css'><p id=a>a</p><p id=b>b</p>",
                      server.url("/a/page.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->events.size() >= 3; }, 120));
  EXPECT_EQ(log->events.back(), "finish Imports");
  std::vector<std::string> paths;
  for (const auto& request : server.requests()) paths.push_back(request.path);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/css/more.css"), paths.end()) << "the import was not fetched";
  EXPECT_EQ(web->page()->boxesOf("#a").at(0).minX(), 38);
  EXPECT_EQ(web->page()->boxesOf("#b").at(0).minX(), 48) << "the imported sheet does not apply";
}

// Pages and sheets from the network and from disk reach the layout in the encoding they declare: a
// GBK page by its answer's header with a Big5 sheet by its own, a Shift_JIS file by its <meta> with
// a sheet in the page's encoding. "中文" is D6D0 CEC4 in GBK and A4A4 A4E5 in Big5, "日本" 93FA 967B
// in Shift_JIS.
TEST_F(WebViewTest, PagesAndSheetsAreReadInTheEncodingTheyDeclare) {
  devserver::DevServer server;
  server.route("/gbk.html", [](devserver::Exchange& exchange) {
    exchange.respond(200, "<title>\xD6\xD0\xCE\xC4</title><link rel=stylesheet href='big5.css'><p class=\xD6\xD0\xCE\xC4 id=p>\xD6\xD0\xCE\xC4</p>",
                     {{"Content-Type", "text/html; charset=GBK"}});
  });
  server.route("/big5.css", [](devserver::Exchange& exchange) {
    exchange.respond(200, "p.\xA4\xA4\xA4\xE5 { margin-left: 30px }",
                     {{"Content-Type", "text/css; charset=big5"}});
  });
  ASSERT_TRUE(server.start());
  web->loadRequest(server.url("/gbk.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->events.size() >= 3; }, 120));
  EXPECT_EQ(log->events.back(), "finish 中文");
  EXPECT_EQ(web->pageText(), "中文");
  EXPECT_EQ(web->page()->boxesOf("#p").at(0).minX(), 38) << "the sheet was not read in its encoding";

  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path folder = scratch.path();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sjis.html", std::ios::binary)
      << "<meta http-equiv=Content-Type content='text/html; charset=Shift_JIS'><title>\x93\xFA\x96\x7B</title>"
         "<link rel=stylesheet href='sjis.css'><p class=\x93\xFA\x96\x7B id=p>\x93\xFA\x96\x7B</p>";
  std::ofstream(folder / "sjis.css", std::ios::binary) << "p.\x93\xFA\x96\x7B { margin-left: 40px }";
  log->events.clear();
  web->loadRequest("file://" + (folder / "sjis.html").string());
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->events.size() >= 3; }, 120));
  EXPECT_EQ(log->events.back(), "finish 日本");
  EXPECT_EQ(web->pageText(), "日本");
  EXPECT_EQ(web->page()->boxesOf("#p").at(0).minX(), 48) << "the sheet was not read in the page's encoding";
}

// A NUL byte anywhere in a page is only a bad character: what follows it still shows (the parser
// stops at a raw NUL between elements, in a tag or an attribute, or at the start).
TEST_F(WebViewTest, TextAfterANulByteShows) {
  const char* const pages[] = {"<p>before~after</p><p>next</p>", "<p>before</p>~<p>next</p>",
                               "<p title='a~b'>before</p><p>next</p>", "~<p>before</p><p>next</p>",
                               "<p~>before</p><p>next</p>"};
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    std::string bytes = std::string("<title>Nul</title>") + page;
    std::replace(bytes.begin(), bytes.end(), '~', '\0');
    log->events.clear();
    web->loadHTMLString(bytes, "");
    settle();
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.back(), "finish Nul");
    const std::string text = web->pageText();
    EXPECT_NE(text.find("before"), std::string::npos) << text;
    EXPECT_NE(text.find("next"), std::string::npos) << text;
  }
}

// Bounds a page from anywhere meets: its size, then (inside the pre-pass) depth, elements and sheets.
TEST_F(WebViewTest, OversizedPagesFailAndBadPagesShow) {
  web->loadHTMLString(std::string(pf::WebView::kMaxPageBytes + 1, 'a'), "");
  settle();
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "fail -1103");
  std::string deep = "<title>Deep</title>";
  for (int i = 0; i < 2000; ++i) deep += "<blockquote>";
  deep += "bottom";
  web->loadHTMLString(deep, "");
  settle();
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "finish Deep");
  EXPECT_EQ(web->pageText().find("bottom"), std::string::npos) << "content past the depth bound is dropped";
  web->loadHTMLString("<title>\xff\xfe</title><p>\xc3\x28 ok</p>", "");
  settle();
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "finish \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_NE(web->pageText().find("ok"), std::string::npos);
}

// A long page is drawn in a few bands near what is visible, whatever its length; a fragment scrolls
// to its anchor.
TEST_F(WebViewTest, LongPagesScrollInBandsAndFragmentsScrollToTheirAnchor) {
  std::string page = "<p><a id=jump href='#end'>to the end</a></p>";
  for (int i = 0; i < 300; ++i) page += "<p>Paragraph " + std::to_string(i) + " of a long lecture.</p>";
  page += "<h2 id=end>The end</h2>";
  web->loadHTMLString(page, "");
  settle();
  web->layoutIfNeeded();
  const double height = web->scrollView()->contentSize().height;
  ASSERT_GT(height, 10000);
  auto bands = [&] {
    std::size_t count = 0;
    for (const auto& view : web->scrollView()->subviews()) count += std::string(view->objectClass().name()) == "PageTileView";
    return count;
  };
  EXPECT_LE(bands(), 3u);
  pf::HeadlessHost host(window);
  const auto link = web->page()->boxesOf("#jump").at(0);
  host.tap({link.minX() + 5, link.midY()});
  settle();
  const double end = web->page()->boxesOf("#end").at(0).minY();
  EXPECT_NEAR(web->scrollView()->contentOffset().y, std::min(end, height - 400), 1);
  EXPECT_LE(bands(), 3u);
  host.render();
  const auto after = web->page()->boxesOf("#end").at(0);
  bool drawn = false;
  for (double x = after.minX(); x < after.minX() + 60; x += 1)
    drawn = drawn || host.pixelAt({x, after.midY() - web->scrollView()->contentOffset().y}).red < 100;
  EXPECT_TRUE(drawn) << "the band at the anchor is drawn";
}

}  // namespace web_view_resources_test

namespace web_view_bounds_test {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WEB_VIEW_TEST_SANITIZED 1
#endif
#endif
#ifdef WEB_VIEW_TEST_SANITIZED
// The sanitizers slow the main thread's own work several times and hold freed memory back (their
// quarantine) and pad every block: 100 MB of pages in an optimised build is about 600 MB here.
constexpr long kWebMostMegabytes = 1000;
#else
constexpr long kWebMostMegabytes = 300;
#endif
// A layout of the slowest of these pages is cut when it has taken the budget's CPU time (on any
// machine, the budget being the laying thread's own): half of it in one turn of a load means the
// layout ran on the main thread, whose own part of a load is a few milliseconds.
const double kWebMostMainCpu = pf::PageLimits().layoutSeconds / 2;

std::string webNestedTables(int levels) {
  std::string html = "<title>Tables</title>";
  for (int i = 0; i < levels; ++i) html += "<table><tr><td>level " + std::to_string(i);
  for (int i = 0; i < levels; ++i) html += "</td></tr></table>";
  return html;
}

std::string webFloats(int count) {
  std::string html = "<title>Floats</title>";
  for (int i = 0; i < count; ++i)
    html += "<div style='float:left;width:" + std::to_string(20 + i % 37) + "px;height:" +
            std::to_string(10 + i % 23) + "px'>" + std::to_string(i) + "</div>";
  return html;
}

std::string webOneParagraph(std::size_t bytes) {
  std::string html = "<title>Paragraph</title><p>";
  while (html.size() + 16 < bytes) html += "lorem ipsum ";
  return html + "</p>";
}

// The process's resident memory at its highest since the last reset, in kilobytes.
long webPeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void webResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Pages made to be slow or large to lay out (nested tables triple the layout with each level, floats
// place in quadratic time, a paragraph of 8 MB makes millions of boxes) load, show and scroll with
// the main thread never laying them out and the memory bounded; each says it was cut where it was.
// What tells a layout on the main thread is its own CPU time in a turn of the load (a layout there
// takes the budget's seconds of it). Drawing the bands is the main thread's by design and takes what
// the machine makes it take: its figure is web_page_bench's, and here it only must leave the page in
// place, not send it for another layout.
TEST_F(WebViewTest, HostilePagesNeverHoldTheMainThreadNorTakeMuchMemory) {
  const struct {
    const char* what;
    std::string html;
  } pages[] = {
      {"17 levels of tables", webNestedTables(17)}, {"20 levels of tables", webNestedTables(20)},
      {"1,000 floats", webFloats(1000)},             {"2,000 floats", webFloats(2000)},
      {"4,000 floats", webFloats(4000)},             {"8 MB paragraph", webOneParagraph(WebView::kMaxPageBytes)},
  };
  pf::HeadlessHost host(window);
  settle();
  webResetPeak();
  const long idle = webPeakKilobytes();
  pf::TurnFigures loads;
  pf::TurnFigures drawing;
  for (const auto& page : pages) {
    SCOPED_TRACE(page.what);
    log->events.clear();
    {
      pf::TurnMonitor::Tally turns;
      {
        pf::TurnMonitor::Turn turn(std::string("load ") + page.what);
        web->loadHTMLString(page.html, "");
      }
      settle();
      loads.add(turns.figures());
    }
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.back().rfind("finish ", 0), 0u);
    const pf::PageDocument* shown = web->page();
    ASSERT_TRUE(shown);
    // The bands are drawn on the main thread: at the top and at the end of the page.
    pf::TurnMonitor::Tally turns;
    for (double y : {0.0, std::max(0.0, web->scrollView()->contentSize().height - 400)}) {
      pf::TurnMonitor::Turn turn(std::string("render ") + page.what);
      web->scrollView()->setContentOffset({0, y});
      host.render();
    }
    drawing.add(turns.figures());
    EXPECT_EQ(web->page(), shown) << "drawing and scrolling keep the page laid out";
    EXPECT_FALSE(web->isLoading());
  }
  const long megabytes = (webPeakKilobytes() - idle) / 1024;
  EXPECT_LT(loads.longestCpu, kWebMostMainCpu) << loads.longestCpuLabel;
  EXPECT_LT(megabytes, kWebMostMegabytes);
  std::printf("hostile pages: most main-thread CPU in a turn of a load %s (%s), of drawing %s (%s), "
              "longest turn %s, peak %ld MB above idle\n",
              pf::TurnMonitor::milliseconds(loads.longestCpu).c_str(), loads.longestCpuLabel.c_str(),
              pf::TurnMonitor::milliseconds(drawing.longestCpu).c_str(), drawing.longestCpuLabel.c_str(),
              pf::TurnMonitor::milliseconds(std::max(loads.longest, drawing.longest)).c_str(), megabytes);
}

// A page is laid out off the main thread, a spinner turning meanwhile; the view can go (the learner
// goes back) at once, its page dropped when its layout ends. "At once" is told by order, not by time:
// the load's work hands its answer back through the main loop, which the case does not run before
// the view goes, so work still in flight then is work the view neither waited for nor did itself.
TEST_F(WebViewTest, TheViewShowsASpinnerWhileThePageLaysOutAndMayGoMeanwhile) {
  web->loadHTMLString(webFloats(3000), "");
  ASSERT_TRUE(loop->runUntilTrue([&] { return !log->events.empty() && log->events.back() == "start loading"; }, 60));
  ASSERT_FALSE(web->page());
  const auto spinner = std::find_if(web->subviews().begin(), web->subviews().end(), [](const auto& view) {
    return std::string(view->objectClass().name()) == "ActivityIndicatorView";
  });
  ASSERT_NE(spinner, web->subviews().end());
  EXPECT_TRUE(std::static_pointer_cast<pf::ActivityIndicatorView>(*spinner)->isAnimating());
  ASSERT_GT(pf::RunLoop::pendingWorkCount(), 0) << "the page is being made";
  std::weak_ptr<WebView> gone = web;
  web->removeFromSuperview();
  web.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_GT(pf::RunLoop::pendingWorkCount(), 0) << "the view went without waiting for its page";
  // The work under way ends by itself (each layout within its budget); its page is dropped off the
  // main thread and nothing is told.
  ASSERT_TRUE(loop->runUntilTrue([] { return pf::RunLoop::pendingWorkCount() == 0; }, 120));
  EXPECT_EQ(log->events.back(), "start loading");
}

// A large page shows its first screen while the whole is styled and laid out, without the note of a
// page cut short; the load finishes on the whole page, which takes its place.
TEST_F(WebViewTest, ALargePageShowsItsFirstScreenBeforeTheWhole) {
  std::string html = "<title>Long</title><style>p { margin: 4px }</style><body>";
  for (int i = 0; i < 3000; ++i) html += "<p>Paragraph " + std::to_string(i) + " of the long page, in a few words.</p>";
  html += "<p>the very end</p></body>";
  web->loadHTMLString(html, "");
  ASSERT_TRUE(loop->runUntilTrue([&] { return web->page() != nullptr; }, 120));
  const std::string first = web->pageText();
  EXPECT_TRUE(web->isLoading());
  EXPECT_NE(first.find("Paragraph 0 of"), std::string::npos);
  EXPECT_EQ(first.find("the very end"), std::string::npos);
  EXPECT_EQ(first.find(pf::PageDocument::kCutShortNote), std::string::npos);
  EXPECT_GE(web->scrollView()->contentSize().height, web->bounds().height()) << "a screen of it";
  settle();
  EXPECT_NE(web->pageText().find("the very end"), std::string::npos);
  EXPECT_EQ(web->pageText().find(pf::PageDocument::kCutShortNote), std::string::npos);
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "finish Long"), 1);
}

// A large page laid out again after its finish (the view turned) and built again (a summary tapped)
// never shows its first part again: its content never gets shorter than the whole page, and it keeps
// its place.
TEST_F(WebViewTest, ALargePageBuiltAgainNeverShrinksToItsFirstPart) {
  std::string html = "<title>Long</title><style>p { margin: 4px }</style><body>";
  for (int i = 0; i < 3000; ++i) html += "<p>Paragraph " + std::to_string(i) + " of the long page, in a few words.</p>";
  html += "<details><summary id=end>The end</summary><p>the end's details</p></details></body>";
  web->loadHTMLString(html, "");
  settle();
  web->layoutIfNeeded();
  double shortest = web->scrollView()->contentSize().height;
  // Every turn's content is looked at until the page shown is done.
  const auto watchUntil = [&](const std::function<bool(const pf::PageDocument&)>& done) {
    return loop->runUntilTrue(
        [&] {
          shortest = std::min(shortest, web->scrollView()->contentSize().height);
          return web->page() && done(*web->page());
        },
        60);
  };
  const double whole = shortest;
  web->setFrame(pf::Rect(0, 0, 300, 400));
  web->layoutIfNeeded();
  ASSERT_TRUE(watchUntil([](const pf::PageDocument& page) { return page.width() == 300; }));
  EXPECT_GE(shortest, whole) << "laid out narrower, the whole page is only taller";

  const double resized = web->scrollView()->contentSize().height;
  shortest = resized;
  const double place = std::floor(web->page()->boxesOf("#end").at(0).minY() * web->pageScale()) - 100;
  web->scrollView()->setContentOffset({0, place});
  web->layoutIfNeeded();
  const pf::PageDocument* tapped = web->page();
  pf::HeadlessHost host(window);
  host.tap(onElement("#end"));
  ASSERT_TRUE(watchUntil([&](const pf::PageDocument& page) {
    return &page != tapped && page.text().find("the end's details") != std::string::npos;
  }));
  EXPECT_GE(shortest, resized) << "the first part never shows again";
  EXPECT_EQ(web->scrollView()->contentOffset().y, place);
  EXPECT_EQ(std::count(log->events.begin(), log->events.end(), "finish Long"), 1);
}

// The page shown is laid out again (the view turned) while the next one is being made: its return
// neither finishes the new load nor replaces it.
TEST_F(WebViewTest, AnEarlierPageLaidOutAgainDoesNotFinishTheNextLoad) {
  web->loadHTMLString("<title>First</title><p>first page</p>", "");
  settle();
  log->events.clear();
  web->loadHTMLString(webFloats(3000), "");
  web->setFrame(pf::Rect(0, 0, 300, 400));
  web->layoutIfNeeded();
  settle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank", "start loading", "finish Floats"}));
  ASSERT_TRUE(web->page());
  EXPECT_EQ(web->pageText().rfind("0\n1\n2", 0), 0u) << "the new page shows";
}

// A linked sheet whose server never answers holds the page only kStyleSheetWait: the page shows
// without it (the load finishes), and is styled again, in place, when the sheet comes.
TEST_F(WebViewTest, APageShowsWithoutASheetThatDoesNotComeAndIsStyledWhenItDoes) {
  devserver::DevServer server;
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  server.route("/lecture/slow.css", [opened](devserver::Exchange& exchange) {
    opened.wait();
    exchange.respond(200, "#p { margin-left: 40px }", {{"Content-Type", "text/css"}});
  });
  ASSERT_TRUE(server.start());
  std::string html = "<title>Held</title><link rel=stylesheet href='slow.css'><p id=p>styled late</p>";
  for (int i = 0; i < 40; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  web->loadHTMLString(html, server.url("/lecture/index.html"));
  const auto asked = [&] {
    const auto requests = server.requests();
    return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/lecture/slow.css"; });
  };
  // Nothing posts to the loop when the server is asked: a look every 50 ms.
  for (int looks = 0; looks < 600 && !asked(); ++looks) loop->runUntilTrue(asked, 0.05);
  ASSERT_TRUE(asked());
  // The fetch under way holds the virtual clock: the test moves it.
  clock->advance(WebView::kStyleSheetWait - 0.5);
  drain();
  EXPECT_FALSE(web->page()) << "the page waits for its sheet a while";
  clock->advance(0.5);
  ASSERT_TRUE(loop->runUntilTrue([&] { return !web->isLoading(); }, 300));
  EXPECT_EQ(log->events.back(), "finish Held");
  ASSERT_TRUE(web->page());
  EXPECT_EQ(web->page()->boxesOf("#p").at(0).minX(), 8) << "shown without the sheet";
  web->scrollView()->setContentOffset({0, 100});
  gate->set_value();
  ASSERT_TRUE(loop->runUntilTrue(
      [&] { return web->page() && web->page()->boxesOf("#p").at(0).minX() == 48; }, 60))
      << "styled again when the sheet came";
  EXPECT_EQ(web->scrollView()->contentOffset().y, 100) << "the page keeps its place";
  EXPECT_EQ(log->events.back(), "finish Held") << "the load finished once";
}

}  // namespace web_view_bounds_test

namespace web_view_hop_test {

bool webSpinnerTurns(const WebView& web) {
  for (const auto& view : web.subviews())
    if (std::string(view->objectClass().name()) == "ActivityIndicatorView")
      return std::static_pointer_cast<pf::ActivityIndicatorView>(view)->isAnimating();
  return false;
}

// Work of the load that throws (a disk that fails under the read) ends the load as a failure: the
// delegate hears it and the spinner stops, where it used to turn for ever.
TEST_F(WebViewTest, AWorkerThatThrowsFailsTheLoadAndStopsTheSpinner) {
  web->setFileReader([](const std::string&, std::size_t) -> pf::PageResources::LocalFile {
    throw std::runtime_error("the disk went away");
  });
  web->loadRequest("file:///tmp/any-page.html");
  EXPECT_TRUE(webSpinnerTurns(*web));
  settle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should file:///tmp/any-page.html", "start loading", "fail -1"}));
  EXPECT_FALSE(webSpinnerTurns(*web));
  EXPECT_FALSE(web->page());
}

// A large file page still being read when a small one is asked for never replaces it: the second
// load finishes once, and its page stays after the first read has come back.
TEST_F(WebViewTest, ALargeFilePageThenASmallOneFinishesOnTheSmallOneOnce) {
  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path folder = scratch.path();
  std::filesystem::create_directories(folder);
  {
    std::ofstream large(folder / "large.html");
    large << "<title>Large</title><p>";
    for (std::size_t written = 0; written < (4u << 20); written += 12) large << "lorem ipsum ";
    std::ofstream(folder / "small.html") << "<title>Small</title><p>small page</p>";
  }
  const std::string large = "file://" + (folder / "large.html").string();
  const std::string small = "file://" + (folder / "small.html").string();
  web->loadRequest(large);
  // The large page's read is under way once its load has started.
  loop->runUntilTrue([&] { return log->events.size() == 2; }, 120);
  web->loadRequest(small);
  settle();
  loop->runUntilTrue([] { return pf::RunLoop::pendingWorkCount() == 0; }, 120);
  drain();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should " + large, "start loading", "should " + small,
                                                   "start loading", "finish Small"}));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Small");
  EXPECT_TRUE(web->pageText() == "small page") << web->pageText().substr(0, 80);
}

}  // namespace web_view_hop_test
