// The web view on the browser engine, under a display: pages fetched through our loader, their sheets,
// pictures and scripts, undeclared encodings read by our detector, links, files kept to their folder,
// and pages the watchdog ends while the window still answers.
#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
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
    if (!pf::WebEngine::start()) return pf_test::noDisplay(pf::WebEngine::whyNotRunning());
    web = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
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
  server.route("/spin.html",
               devserver::answers::text(200, "<title>spin</title><p>before</p><script>for(;;){}</script>",
                                        {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/spin.html"));
  // While the page spins, the main loop turns: a task posted now runs at once.
  ASSERT_TRUE(loop->runUntilTrue([&] { return web->isLoading() && web->enginePage(); }, 60));
  const auto asked = std::chrono::steady_clock::now();
  bool answered = false;
  loop->post([&] { answered = true; });
  ASSERT_TRUE(loop->runUntilTrue([&] { return answered; }, 60));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));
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
