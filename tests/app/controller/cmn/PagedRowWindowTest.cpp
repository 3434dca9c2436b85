// A paged list of 200 posts, 44 points a row on a 480-point table, held by a PagedRowWindow whose
// pages come from a server the test changes between asks.

#include "app/controller/cmn/PagedRowWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/controller/cmn/PagedRow.h"
#include "app/model/blg/Blog.h"
#include "app/model/cmn/Page.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "tests/platform/ui/UiTest.h"

namespace app {

namespace paged_row_window_test {

constexpr std::uint32_t kPageSize = 20;
constexpr std::uint32_t kPages = 10;

// The server's posts: ids P0..P199, each post's content the edition it was written in. Row 5 has no id.
struct Server {
  std::string edition = "v1";
  bool throws = false;

  std::shared_ptr<Blog> post(std::uint32_t index) const {
    auto blog = std::make_shared<Blog>();
    if (index != 5) blog->blogId = "P" + std::to_string(index);
    blog->content = edition;
    return blog;
  }
  std::vector<std::shared_ptr<Blog>> page(std::uint32_t pageNo) const {
    std::vector<std::shared_ptr<Blog>> rows;
    for (std::uint32_t i = (pageNo - 1) * kPageSize; i < pageNo * kPageSize; ++i) rows.push_back(post(i));
    return rows;
  }
};

class PostRows : public pf::TableViewDataSource, public pf::TableViewDelegate {
 public:
  long numberOfRowsInSection(pf::TableView&, long) override { return list ? static_cast<long>(list->size()) : 0; }
  std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, const pf::IndexPath&) override {
    return PagedRowWindow::placeholderCell(table);
  }
  std::optional<double> heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) override { return 44.0; }

  std::optional<std::vector<PagedRow<Blog>>> list;
};

class PagedRowWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    table = std::make_shared<pf::TableView>(pf::Rect(0, 0, 320, 480));
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    // The server as it is when the page is asked for.
    rowWindow = std::make_shared<PagedRowWindow>(PagedRowWindow::rowsOf(rows->list, &Blog::blogId), table, [this] {
      return PagedRowWindow::Fetch([server = server](const std::shared_ptr<Page>& asked) {
        if (server.throws) throw std::runtime_error("the store went away");
        auto answer = std::make_shared<Page>();
        answer->pageNo = asked->pageNo;
        answer->pageSize = asked->pageSize;
        answer->rows = std::make_shared<pf::Array>();
        for (auto& blog : server.page(asked->pageNo)) answer->rows->push_back(pf::Value(blog));
        return answer;
      });
    });
  }

  // A refresh then a load-more of every later page, each shown as the list shows it.
  void pageAll() {
    rows->list = PagedRow<Blog>::all(server.page(1));
    rowWindow->restart(1, kPageSize);
    table->reloadData();
    for (std::uint32_t pageNo = 2; pageNo <= kPages; ++pageNo) {
      auto more = PagedRow<Blog>::all(server.page(pageNo));
      rows->list->insert(rows->list->end(), more.begin(), more.end());
      rowWindow->appended(pageNo, kPageSize);
    }
    table->reloadData();
  }
  void scrollTo(double y) {
    table->setContentOffset({0, y});
    rowWindow->follow();
  }
  void scrollToEnd() { scrollTo(table->contentSize().height - table->bounds().height()); }
  std::optional<std::string> contentOf(std::size_t row) const {
    return (*rows->list)[row].visit([](const auto& blog) { return blog->content; },
                                    [] { return std::optional<std::string>(); });
  }
  bool holds(std::size_t from, std::size_t to) const {
    for (std::size_t row = from; row < to; ++row)
      if (!(*rows->list)[row].isHeld()) return false;
    return true;
  }

  std::shared_ptr<PostRows> rows = std::make_shared<PostRows>();
  std::shared_ptr<pf::TableView> table;
  std::shared_ptr<PagedRowWindow> rowWindow;
  Server server;
};

// Fault caught: a row without an id dropped with the far rows, though no answer could ever be matched
// to it again: it would stay a placeholder or leave the list.
TEST_F(PagedRowWindowTest, ARowWithoutAnIdIsNeverDropped) {
  pageAll();
  scrollToEnd();
  EXPECT_FALSE((*rows->list)[6].isHeld()) << "the rows around it are far above";
  EXPECT_TRUE((*rows->list)[5].isHeld());

  scrollTo(0);
  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 120));
  EXPECT_EQ(rows->list->size(), kPages * kPageSize);
  EXPECT_EQ(contentOf(5), "v1");
}

// Faults caught: a page asked for before a refresh and answered after it put into the refreshed rows,
// showing the older edition of the posts in their places; or dropped and never asked for again, the
// rows on the screen left as placeholders.
TEST_F(PagedRowWindowTest, APageAnsweredAfterARefreshIsAskedForAgain) {
  pageAll();
  scrollToEnd();
  scrollTo(0);  // asks page 1 of the first edition; its answer waits in the main queue
  ASSERT_TRUE(rowWindow->isFetching());

  server.edition = "v2";
  pageAll();
  scrollToEnd();
  scrollTo(0);
  ASSERT_FALSE((*rows->list)[0].isHeld());
  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 120));
  for (std::size_t row = 0; row < 25; ++row) EXPECT_EQ(contentOf(row), "v2") << "row " << row;
}

// Faults caught: a fetch that throws leaving the window fetching for good (the rows near the screen
// stay placeholders and nothing is asked for again), or ending the program.
TEST_F(PagedRowWindowTest, AFetchThatThrowsIsTriedAgainLater) {
  pageAll();
  scrollToEnd();
  server.throws = true;
  scrollTo(0);
  ASSERT_TRUE(rowWindow->isFetching());
  ASSERT_TRUE(loop->runUntilTrue([&] { return !rowWindow->isFetching(); }, 120)) << "the failed ask ended";
  EXPECT_FALSE((*rows->list)[0].isHeld());

  server.throws = false;
  ASSERT_TRUE(loop->runUntilTrue([&] { return holds(0, 25); }, 60)) << "asked again";
  EXPECT_EQ(contentOf(0), "v1");
}

}  // namespace paged_row_window_test

}  // namespace app
