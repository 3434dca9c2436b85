/*
 * Loads the demo lecture from a local DevServer into a scaled WebView and checks its layout,
 * drawing and links. SetUp routes the lecture folder to the sheet, the diagram and the two pages,
 * starts the server, and adds a 480 by 276 view whose delegate records each finished title and
 * each failure code. load() starts a load and runs the loop until enough pages have finished or
 * one has failed, then lays the view out. onLink turns a page box into a window point that the
 * headless host can tap.
 */
#include "tools/devserver/demo/DemoLecture.h"

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/WebView.h"
#include "platform/web/PageDocument.h"
#include "tests/platform/ui/UiTest.h"
#include "tools/devserver/DevServer.h"

namespace {

// Tests wait on how many titles this has gathered, so every finish since SetUp counts, not only
// the latest load's.
class DemoLectureLog : public pf::WebViewDelegate {
 public:
  void webViewDidFinishLoad(pf::WebView& web) override {
    finished.push_back(web.stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void didFailLoadWithError(pf::WebView&, const pf::Error& error) override { failed.push_back(error.code()); }
  std::vector<std::string> finished;
  std::vector<long> failed;
};

// The demo lecture as the lecture player shows it: scaled from its 640-pixel viewport, styled by its
// sheet, with its table and its diagram; its link leads to the long second page and back.
class DemoLectureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The file name is the path after the route's prefix; any other name gets a 404 with an empty
    // body.
    server.route("/media/cms/lecture/*", [](devserver::Exchange& exchange) {
      const std::string name = exchange.request().path.substr(std::string("/media/cms/lecture/").size());
      if (name == devserver::DemoLecture::kStyleSheetName)
        return exchange.respond(200, devserver::DemoLecture::styleSheet(), {{"Content-Type", "text/css"}});
      if (name == devserver::DemoLecture::kDiagramName)
        return exchange.respond(200, devserver::DemoLecture::diagramPng(), {{"Content-Type", "image/png"}});
      if (name == "SCO-1.html")
        return exchange.respond(200, devserver::DemoLecture::firstPage("SCO-1", "读懂三张报表"));
      if (name == "SCO-1-2.html")
        return exchange.respond(200, devserver::DemoLecture::secondPage("SCO-1", "读懂三张报表"));
      exchange.respond(404, "");
    });
    ASSERT_TRUE(server.start());
    web = std::make_shared<pf::WebView>(pf::Rect(0, 0, 480, 276));
    web->setScalesPageToFit(true);
    web->setDelegate(log);
    window->addSubview(web);
  }
  void load(const std::function<void()>& start, std::size_t finishes) {
    start();
    // finishes is a running total: the first load waits for 1 and a later one for 2 or 3.
    ASSERT_TRUE(loop->runUntilTrue([&] { return log->finished.size() >= finishes || !log->failed.empty(); }, 120));
    ASSERT_TRUE(log->failed.empty());
    web->layoutIfNeeded();
  }
  // Page boxes are in page units, so they are scaled into the scroll view's content; +4 lands just
  // inside the link's left edge. At scale 0.75 a box at x 100 gives (104) * 0.75 = 78.
  pf::Point onLink(const char* id) const {
    const auto box = web->page()->boxesOf(id).at(0);
    const double scale = web->pageScale();
    return web->scrollView()->convertPointToView({(box.minX() + 4) * scale, box.midY() * scale}, nullptr);
  }
  devserver::DevServer server;
  std::shared_ptr<DemoLectureLog> log = std::make_shared<DemoLectureLog>();
  std::shared_ptr<pf::WebView> web;
};

TEST_F(DemoLectureTest, TheLectureShowsStyledWithItsTableAndDiagramAndLinksBothWays) {
  load([&] { web->loadRequest(server.url("/media/cms/lecture/SCO-1.html")); }, 1);
  ASSERT_FALSE(log->finished.empty());
  EXPECT_EQ(log->finished.back(), "读懂三张报表");
  // The view is 480 wide and the page's viewport is 640, so 480 / 640 = 0.75.
  EXPECT_DOUBLE_EQ(web->pageScale(), 480.0 / 640);
  const auto& page = *web->page();
  // The diagram at its size, within the sheet's one-pixel border.
  EXPECT_EQ(page.boxesOf("img").at(0).size, (pf::Size{devserver::DemoLecture::kDiagramWidth + 2,
                                                      devserver::DemoLecture::kDiagramHeight + 2}));
  EXPECT_EQ(page.boxesOf("td").size(), 9u);
  EXPECT_EQ(page.boxesOf("table").at(0).width(), 640 - 48) << "the sheet's padding and table width apply";
  EXPECT_EQ(page.boxesOf(".banner").at(0).minX(), 0) << "the banner's negative margins apply";
  pf::HeadlessHost host(window);
  host.render();
  // (240, 10) is in the view's own points, near the middle of its top, where the banner lies; the
  // host reads pixels in window points.
  const pf::Point banner = web->convertPointToView({240, 10}, nullptr);
  EXPECT_EQ(host.pixelAt(banner).blue, 0x9f) << "the banner's background from the sheet";

  // Scrolls to the bottom: content height minus the view's 276 brings the #next link on screen
  // before the tap.
  web->scrollView()->setContentOffset({0, web->scrollView()->contentSize().height - 276});
  host.tap(onLink("#next"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->finished.size() >= 2; }, 120));
  web->layoutIfNeeded();
  EXPECT_EQ(log->finished.back(), "读懂三张报表 · 练习");
  EXPECT_GT(web->scrollView()->contentSize().height, 4 * 276) << "the second page is long and scrolls";
  // The new page opens at its top and does not keep the scroll offset from the first page.
  EXPECT_EQ(web->scrollView()->contentOffset().y, 0);
  host.tap(onLink("#back"));
  ASSERT_TRUE(loop->runUntilTrue([&] { return log->finished.size() >= 3; }, 120));
  EXPECT_EQ(log->finished.back(), "读懂三张报表");
}

}  // namespace
