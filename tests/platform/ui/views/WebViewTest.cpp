// The web view where no browser engine runs (the headless host, tests without a display): it reads
// the page itself, shows its title and text under a note, and answers the delegate and the evaluated
// title and markup as with the engine. The engine's own road is in tests/web.
#include "platform/ui/views/WebView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/views/Label.h"
#include "platform/web/PageLoader.h"
#include "platform/web/WebEngine.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/DevServer.h"

namespace web_view_test {

using pf::WebView;

class PageLog : public pf::WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const std::string& url, NavigationType) override {
    events.push_back("should " + url);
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
  bool allow = true;
};

class WebViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_FALSE(pf::WebEngine::isRunning()) << "this program never starts the engine";
    web = std::make_shared<WebView>(pf::Rect(0, 0, 320, 400));
    web->setDelegate(log);
    window->addSubview(web);
  }
  void settle() {
    ASSERT_TRUE(loop->runUntilTrue([&] { return !web->isLoading(); }, 120)) << "the load never ended";
    drain();
  }
  std::shared_ptr<PageLog> log = std::make_shared<PageLog>();
  std::shared_ptr<WebView> web;
};

constexpr char kPage[] =
    "<html><head><title>第一章</title><script>alert('x')</script></head>"
    "<body><h1>Unit  one</h1><p>First\n   line<br>second line</p>"
    "<ul><li>alpha</li><li>beta</li></ul><script>document.write('no')</script><div>end</div></body></html>";

TEST_F(WebViewTest, AStringLoadsAfterTheDelegateAgreesAndShowsItsTextUnderTheNote) {
  web->loadHTMLString(kPage, "http://127.0.0.1/lecture/");
  EXPECT_EQ(log->events, (std::vector<std::string>{"should http://127.0.0.1/lecture/"}));
  EXPECT_TRUE(web->isLoading());
  settle();
  EXPECT_EQ(log->events,
            (std::vector<std::string>{"should http://127.0.0.1/lecture/", "start loading", "finish 第一章"}));
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"),
            "<h1>Unit  one</h1><p>First\n   line<br>second line</p><ul><li>alpha</li><li>beta</li></ul>"
            "<script>document.write('no')</script><div>end</div>");
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
  EXPECT_EQ(web->pageText(), "Unit one\nFirst line\nsecond line\nalpha\nbeta\nend");
  // What the view shows says why there is no page to see.
  std::function<bool(const pf::View&)> holdsNote = [&](const pf::View& view) {
    for (const auto& sub : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<pf::Label>(sub);
          label && label->text().value_or("").rfind(WebView::kHeadlessNote, 0) == 0 && !label->isHidden())
        return true;
      if (holdsNote(*sub)) return true;
    }
    return false;
  };
  EXPECT_TRUE(holdsNote(*web)) << "the note is not shown";
}

TEST_F(WebViewTest, RefusedStoppedAndFailedLoads) {
  log->allow = false;
  web->loadHTMLString(kPage, "");
  settle();
  EXPECT_EQ(log->events, (std::vector<std::string>{"should about:blank"}));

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
  std::filesystem::resize_file(folder / "huge.html", pf::PageLoader::kMaxBytes + 1);
  const struct {
    std::string url;
    std::string last;
  } cases[] = {
      {"file://" + (folder / "page.html").string(), "finish From disk"},
      {"file://" + (folder / "missing.html").string(), "fail -1100"},
      {"ftp://127.0.0.1/page.html", "fail -1002"},
      {"mailto:someone@example.invalid", "fail -1002"},
      // Local loads read regular files of a bounded size only.
      {"file://" + folder.string(), "fail -1102"},
      {"file:///dev/zero", "fail -1102"},
      {"file://" + (folder / "huge.html").string(), "fail -1103"},
  };
  for (const auto& c : cases) {
    log->events.clear();
    web->loadRequest(c.url);
    settle();
    ASSERT_EQ(log->events.size(), 3u) << c.url;
    EXPECT_EQ(log->events[1], "start loading");
    EXPECT_EQ(log->events[2], c.last) << c.url;
  }
}

// An answer of any status shows its body, as a browser shows a 404 page (the lecture screens look
// for "404 Not Found" in it); an undeclared page reads in the encoding our detector finds.
TEST_F(WebViewTest, ANetworkPageShowsWhateverItsStatusInItsEncoding) {
  devserver::DevServer server;
  ASSERT_TRUE(server.start());
  server.route("/missing.html", devserver::answers::text(404, "<h1>404 Not Found</h1>", {{"Content-Type", "text/html"}}));
  // "课程介绍：学习计划与考试安排" in GBK, with no charset anywhere.
  server.route("/gbk.html",
               devserver::answers::text(200,
                                        "<p>\xbf\xce\xb3\xcc\xbd\xe9\xc9\xdc\xa3\xba\xd1\xa7\xcf\xb0\xbc\xc6\xbb\xae"
                                        "\xd3\xeb\xbf\xbc\xca\xd4\xb0\xb2\xc5\xc5</p>",
                                        {{"Content-Type", "text/html"}}));
  web->loadRequest(server.url("/missing.html"));
  settle();
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"), "<h1>404 Not Found</h1>");
  web->loadRequest(server.url("/gbk.html"));
  settle();
  EXPECT_EQ(web->pageText(), "课程介绍：学习计划与考试安排");
  server.stop();
}

}  // namespace web_view_test
