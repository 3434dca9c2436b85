// The web view on the browser engine, under a display: pages fetched through our loader, their sheets,
// pictures and scripts, undeclared encodings read by our detector, links, files kept to their folder,
// and pages the watchdog ends while the window still answers.
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/WebView.h"
#include "platform/web/EnginePage.h"
#include "platform/web/WebEngine.h"
#include "platform/ui/UiTest.h"
#include "support/DisplayPromise.h"
#include "support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace web_engine_test {

using pf::WebView;

class EngineLog : public pf::WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const std::string& url, NavigationType type) override {
    asked.push_back(url);
    types.push_back(type);
    return true;
  }
  void webViewDidFinishLoad(WebView& web) override {
    finished.push_back(web.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void didFailLoadWithError(WebView&, const pf::Error& error) override { failed.push_back(error.code()); }
  std::vector<std::string> asked;
  std::vector<NavigationType> types;
  std::vector<std::string> finished;
  std::vector<long> failed;
};

class WebEngineTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The engine's pages run on the real clock in processes of their own, as in the window.
    pf::Clock::install(nullptr);
    if (!pf::WebEngine::start()) return pf_test::noDisplay(pf::WebEngine::whyNotRunning());
    web = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
    // A loaded machine is no reason to cut a page short here: the watchdog's own cases set their budget.
    web->setPageBudget(90, 45);
    web->setDelegate(log);
    window->addSubview(web);
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    if (web) web->removeFromSuperview();
    web.reset();
    server.stop();
    UiTest::TearDown();
  }
  // Until the load has ended; a load the engine never ends fails the case at its bound.
  void settle() {
    ASSERT_TRUE(loop->runUntilTrue([&] { return !web->isLoading(); }, 120)) << "the load never ended";
  }
  // The colour drawn at a point of the view, as 0xRRGGBB.
  std::uint32_t colourAt(double x, double y) {
    const int width = 320, height = 400;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 0, 1);
    cairo_paint(cairo);
    web->enginePage()->paint(cairo, web->bounds());
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + static_cast<int>(y) * cairo_image_surface_get_stride(surface);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(x)] & 0xffffff;
    cairo_surface_destroy(surface);
    return pixel;
  }
  // Until the point shows the colour: pictures arrive after the load.
  bool showsColour(double x, double y, std::uint32_t colour) {
    return loop->runUntilTrue([&] { return colourAt(x, y) == colour; }, 60);
  }

  devserver::DevServer server;
  std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
  std::shared_ptr<WebView> web;
};

TEST_F(WebEngineTest, AUnitPageShowsItsSiblingSheetItsPictureAndWhatItsScriptWrites) {
  using devserver::answers::text;
  server.route("/course/unit/index.html",
               text(200,
                    "<html><head><title>第一单元</title><link rel=stylesheet href='../_static/unit.css'>"
                    "</head><body><div id=band></div><img src='../_static/dot.svg' width=40 height=40>"
                    "<p id=out></p><script src='write.js'></script></body></html>",
                    {{"Content-Type", "text/html; charset=utf-8"}}));
  server.route("/course/_static/unit.css",
               text(200, "body{margin:0;background:#ffffff} #band{height:60px;background:#00ff00}",
                    {{"Content-Type", "text/css"}}));
  server.route("/course/_static/dot.svg",
               text(200, "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                         "<rect width='40' height='40' fill='#0000ff'/></svg>",
                    {{"Content-Type", "image/svg+xml"}}));
  server.route("/course/unit/write.js",
               text(200, "document.getElementById('out').textContent='要点对照 written';",
                    {{"Content-Type", "text/javascript"}}));
  web->loadRequest(server.url("/course/unit/index.html"));
  settle();
  EXPECT_EQ(log->finished, (std::vector<std::string>{"第一单元"}));
  EXPECT_TRUE(log->failed.empty());
  EXPECT_NE(web->pageText().find("要点对照 written"), std::string::npos) << web->pageText();
  EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML").find("id=\"band\""),
            std::string::npos);
  EXPECT_TRUE(showsColour(100, 30, 0x00ff00)) << "the sibling folder's sheet is not drawn";
  EXPECT_TRUE(showsColour(20, 80, 0x0000ff)) << "the sibling folder's picture is not drawn";
}

TEST_F(WebEngineTest, AnUndeclaredPageReadsInTheEncodingOurDetectorFinds) {
  // "课程介绍：学习计划与考试安排" in GBK, served with no charset anywhere.
  const std::string gbk =
      "\xbf\xce\xb3\xcc\xbd\xe9\xc9\xdc\xa3\xba\xd1\xa7\xcf\xb0\xbc\xc6\xbb\xae\xd3\xeb\xbf\xbc\xca\xd4\xb0\xb2"
      "\xc5\xc5";
  server.route("/gbk.html", devserver::answers::text(200, "<html><body><p>" + gbk + "</p></body></html>",
                                                     {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/gbk.html"));
  settle();
  EXPECT_EQ(web->pageText(), "课程介绍：学习计划与考试安排");
}

TEST_F(WebEngineTest, AFilePageReadsOnlyWithinItsFolderOrTheRootItIsGiven) {
  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path root = scratch.path();
  const std::filesystem::path unit = root / "unit";
  std::filesystem::create_directories(unit);
  std::filesystem::create_directories(root / "_static");
  std::ofstream(unit / "page.html") << "<html><head><title>disk</title><link rel=stylesheet href='../_static/s.css'>"
                                       "</head><body style='margin:0'><div id=band></div></body></html>";
  std::ofstream(root / "_static" / "s.css") << "#band{height:60px;background:#ff0000}";
  const std::string page = "file://" + (unit / "page.html").string();

  web->loadRequest(page);
  settle();
  EXPECT_EQ(log->finished, (std::vector<std::string>{"disk"}));
  EXPECT_TRUE(loop->runUntilTrue([&] { return colourAt(100, 30) == 0xffffff; }, 60));
  EXPECT_NE(colourAt(100, 30), 0xff0000u) << "a sheet outside the page's folder was read";

  web->setFileRoot(root.string());
  web->loadRequest(page);
  settle();
  EXPECT_TRUE(showsColour(100, 30, 0xff0000)) << "the root's sheet is not drawn";
}

// The engine ends a load that a newer one replaces with a finish of its own: the newer page finishes
// once, with its own title, not when the replaced load ends.
TEST_F(WebEngineTest, ALoadReplacedByANewerOneFinishesOnlyAsTheNewerPage) {
  server.route("/slow.html", devserver::answers::stall(120));
  server.route("/b.html", devserver::answers::text(200, "<title>B</title><p>second</p>",
                                                   {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/slow.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return server.requests().size() == 1; }, 60));
  web->loadRequest(server.url("/b.html"));
  settle();
  EXPECT_EQ(log->finished, (std::vector<std::string>{"B"}));
  EXPECT_TRUE(log->failed.empty());
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "B");
}

TEST_F(WebEngineTest, ATappedLinkAsksTheDelegateAndLoadsInTheView) {
  using devserver::answers::text;
  server.route("/a.html", text(200,
                               "<html><head><title>A</title></head><body style='margin:0'>"
                               "<a href='b.html' style='display:block;height:200px'>next</a></body></html>",
                               {{"Content-Type", "text/html"}}));
  server.route("/b.html", text(200, "<title>B</title><p>second</p>", {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/a.html"));
  settle();
  ASSERT_EQ(log->finished, (std::vector<std::string>{"A"}));
  ASSERT_TRUE(showsColour(5, 5, 0xffffff));
  web->enginePage()->click({50, 50});
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->finished.size() == 2; }, 120));
  EXPECT_EQ(log->finished.back(), "B");
  ASSERT_EQ(log->asked.size(), 2u);
  EXPECT_EQ(log->asked[1], server.url("/b.html"));
  EXPECT_EQ(log->types[1], pf::WebViewDelegate::NavigationType::LinkClicked);
}

TEST_F(WebEngineTest, APageThatNeverEndsIsCutShortWhileTheWindowStillAnswers) {
  web->setPageBudget(3, 2);
  auto button = std::make_shared<pf::Button>(pf::Rect(0, 420, 320, 40));
  window->addSubview(button);
  int pressed = 0;
  button->addAction([&](pf::Control&, unsigned) { ++pressed; }, pf::Control::kTouchUpInside);
  server.route("/spin.html",
               devserver::answers::text(200, "<title>spin</title><p>before</p><script>for(;;){}</script>",
                                        {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/spin.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return web->isLoading() && web->enginePage(); }, 60));
  // While the page spins in its process, a tap on the window is answered, long before the watchdog
  // ends the page (the time it took is recorded; the bound that holds is the order of events, which
  // a loaded machine keeps).
  pf::HeadlessHost host(window);
  const auto tapped = std::chrono::steady_clock::now();
  host.tap({160, 440});
  ASSERT_TRUE(loop->runUntilTrue([&] { return pressed == 1; }, 60));
  const auto answeredIn = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tapped);
  RecordProperty("tap_answered_ms", static_cast<int>(answeredIn.count()));
  EXPECT_TRUE(web->isLoading()) << "the tap was answered only after the page ended, in " << answeredIn.count() << " ms";
  settle();
  EXPECT_TRUE(web->wasCutShort());
  EXPECT_NE(web->pageText().find(WebView::kCutShortNote), std::string::npos);
  ASSERT_EQ(log->finished.size(), 1u) << "a page cut short still ends its load";

  // The next page loads in a fresh process.
  server.route("/calm.html", devserver::answers::text(200, "<title>calm</title><p>ok</p>",
                                                      {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/calm.html"));
  settle();
  EXPECT_FALSE(web->wasCutShort());
  EXPECT_EQ(log->finished.back(), "calm");
}

TEST_F(WebEngineTest, ADragScrollsThePage) {
  server.route("/long.html", devserver::answers::text(200, "<title>long</title><body style='margin:0'>"
                                                           "<div style='height:1500px;background:#00ff00'></div>"
                                                           "<div style='height:400px;background:#0000ff'></div>",
                                                      {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/long.html"));
  settle();
  ASSERT_TRUE(showsColour(100, 100, 0x00ff00));
  pf::HeadlessHost host(window);
  for (int i = 0; i < 20 && colourAt(100, 100) != 0x0000ff; ++i) {
    host.drag({{100, 380}, {100, 200}, {100, 20}}, 0.2);
    loop->runUntilTrue([&] { return colourAt(100, 100) == 0x0000ff; }, 2);
  }
  EXPECT_EQ(colourAt(100, 100), 0x0000ffu) << "the page did not scroll to its end under drags";
}

// Catches: a field of the page that a tap focused taking no keys, a finger held still then moved
// scrolling instead of selecting, and selected text a copy could not take.
TEST_F(WebEngineTest, ATappedFieldTakesTypedTextAndAHeldFingerSelects) {
  server.route("/form.html", devserver::answers::text(200,
                                                      "<title>form</title><body style='margin:0;font:20px sans-serif'>"
                                                      "<input id=f style='display:block;width:300px;height:60px'>"
                                                      "<p id=t style='margin:0;height:60px'>select these words here</p>",
                                                      {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/form.html"));
  settle();
  pf::HeadlessHost host(window);
  host.tap({100, 30});
  ASSERT_TRUE(loop->runUntilTrue([&] { return web->isFirstResponder(); }, 60)) << "the field took no focus";
  ASSERT_TRUE(host.typeText("学习 ok"));
  host.pressBackspace();
  std::string value;
  const auto read = [&](const std::string& script) {
    value.clear();
    bool answered = false;
    web->enginePage()->evaluate(script, [&](std::string json) {
      value = std::move(json);
      answered = true;
    });
    EXPECT_TRUE(loop->runUntilTrue([&] { return answered; }, 60));
    return value;
  };
  EXPECT_TRUE(loop->runUntilTrue([&] { return read("document.getElementById('f').value") == "\"学习 o\""; }, 60))
      << value;

  host.drag({{5, 70}, {5, 70}, {5, 70}, {60, 70}, {120, 70}, {180, 70}, {250, 70}}, 1.8);
  EXPECT_TRUE(loop->runUntilTrue([&] { return read("window.getSelection().toString().length > 5") == "true"; }, 60))
      << "nothing was selected";
  // What a copy takes: the selected words, held by the view, which has the keys.
  ASSERT_TRUE(loop->runUntilTrue([&] { return web->selectedText().size() > 5; }, 60)) << "the view holds no selection";
  EXPECT_EQ(std::string("select these words here").rfind(web->selectedText(), 0), 0u) << web->selectedText();
  EXPECT_TRUE(web->isFirstResponder());
  EXPECT_FALSE(web->acceptsComposition()) << "selected text is no field to compose into";

  // A tap on the page's text ends the selection: nothing is left to copy and the keys go back.
  host.tap({280, 100});
  EXPECT_TRUE(loop->runUntilTrue([&] { return web->selectedText().empty() && !web->isFirstResponder(); }, 60))
      << "still holds \"" << web->selectedText() << "\"";
}

// Catches: a page drawn by the engine that the window never shows (its view not drawn again when the
// engine's picture changed), as the course description's cell showed nothing.
TEST_F(WebEngineTest, TheWindowShowsWhatTheEngineDrew) {
  web->loadHTMLString("<body style='margin:0;background:#ff0000'><p>简介</p></body>", "");
  settle();
  pf::HeadlessHost host(window);
  const auto shown = [&] {
    host.render();
    const pf::Pixel pixel = host.pixelAt({160, 300});
    return pixel.red > 200 && pixel.green < 60 && pixel.blue < 60;
  };
  EXPECT_TRUE(loop->runUntilTrue(shown, 60)) << "the window does not show the page";
}

// The resident memory of this process, in MB.
double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// Pages that froze or crashed the old layout engine, and pages made to spin, grow or nest: each is
// drawn or ended by the watchdog, with the note, and what it costs is the web process's, not ours.
TEST_F(WebEngineTest, EveryHostilePageIsDrawnOrEndedWithinItsBudget) {
  web->setPageBudget(8, 4);
  std::vector<std::pair<std::string, std::string>> pages;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(MARLUNE_FIXTURES) / "platform/web/hostile")) {
    std::ifstream in(entry.path(), std::ios::binary);
    pages.emplace_back(entry.path().filename().string(),
                       std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  std::string nested;
  for (int i = 0; i < 8; ++i) nested += "var(";
  std::string attributes = "<p";
  for (int i = 0; i < 30000; ++i) attributes += " a" + std::to_string(i) + "=x";
  attributes += ">many</p>";
  std::string uses = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:x='http://www.w3.org/1999/xlink'>"
                     "<defs><g id='l0'><circle r='1'/></g>";
  for (int level = 1; level <= 8; ++level) {
    uses += "<g id='l" + std::to_string(level) + "'>";
    for (int i = 0; i < 10; ++i) uses += "<use x:href='#l" + std::to_string(level - 1) + "'/>";
    uses += "</g>";
  }
  uses += "</defs><use x:href='#l8'/></svg>";
  pages.insert(pages.end(), {
      {"table-cell root", "<style>html{display:table-cell}</style><p>cell</p>"},
      {"nested var", "<style>p::before{content:\"" + nested + "\"}</style><p>x</p>"},
      {"30000 attributes", attributes},
      {"svg uses", uses},
      {"grows without end", "<p>grow</p><script>var a=[];for(;;)a.push(new Array(1e6).fill(1));</script>"},
      {"spins after load", "<p>loaded</p><script>onload=function(){for(;;){}}</script>"},
  });
  int number = 0;
  for (const auto& [name, html] : pages) {
    SCOPED_TRACE(name);
    log->finished.clear();
    log->failed.clear();
    const std::string path = "/hostile/" + std::to_string(++number) + ".html";
    server.route(path, devserver::answers::text(200, html, {{"Content-Type", "text/html"}}));
    const auto started = std::chrono::steady_clock::now();
    const double before = residentMegabytes();
    web->loadRequest(server.url(path));
    settle();
    EXPECT_LT(residentMegabytes() - before, 50) << "the page grew our process, not its own";
    EXPECT_EQ(log->finished.size() + log->failed.size(), 1u);
    EXPECT_TRUE(log->failed.empty());
    if (web->wasCutShort()) EXPECT_NE(web->pageText().find(WebView::kCutShortNote), std::string::npos);
    std::fprintf(stderr, "%s: %s in %.1f s\n", name.c_str(), web->wasCutShort() ? "cut short" : "drawn",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

// Catches: the next spare view made while the page that took the spare still loads. Making a view holds
// the main thread while its process is launched, and that process takes the CPU the page needs: on two
// busy CPUs it held a lecture's first picture back by a third of a second.
TEST_F(WebEngineTest, TheNextSpareViewStartsOnlyOnceThePageThatTookTheSpareHasLoaded) {
  // What earlier cases left: a spare ready to take.
  ASSERT_TRUE(loop->runUntilTrue([] { return pf::WebEngine::hasSpare(); }, 60));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> asked{false};
  server.route("/held.html", [released, &asked](devserver::Exchange& exchange) {
    asked = true;
    released.wait_for(std::chrono::seconds(60));
    exchange.respond(200, "<title>held</title><p>held</p>", {{"Content-Type", "text/html"}});
  });
  auto page = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
  page->setDelegate(log);
  window->addSubview(page);
  page->loadRequest(server.url("/held.html"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return asked.load(); }, 60));
  EXPECT_FALSE(pf::WebEngine::hasSpare()) << "the view took the spare";
  // While the page waits for its answer the engine is idle: a spare made too early is made now.
  EXPECT_FALSE(loop->runUntilTrue([] { return pf::WebEngine::hasSpare(); }, 2))
      << "the next spare started while the page that took the spare was loading";
  release.set_value();
  ASSERT_TRUE(loop->runUntilTrue([&] { return !page->isLoading(); }, 120));
  EXPECT_EQ(log->finished, (std::vector<std::string>{"held"}));
  EXPECT_TRUE(loop->runUntilTrue([] { return pf::WebEngine::hasSpare(); }, 60)) << "no spare once the page loaded";
  page->removeFromSuperview();
}

}  // namespace web_engine_test
