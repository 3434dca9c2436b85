// Course comments against the demo stand-in: pages of the comment tab, writing a comment and a reply,
// the editor's limit in UTF-16 units (typed and pasted), its draft after a failed post, and the comment's
// time format.

#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/controller/cmn/CmnWaitPromptView.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/controller/cms/detail/CmsCommentCell.h"
#include "app/controller/cms/detail/CmsCommentDetailViewController.h"
#include "app/controller/cms/detail/CmsCommentReplyViewController.h"
#include "app/model/cms/Discuss.h"
#include "app/service/cms/CourseService.h"
#include "app/service/cms/OpenDiscussService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Utf16.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/textinput/TextView.h"
#include "tests/app/controller/cms/detail/CmsDetailJourneyTest.h"

namespace app {

namespace cms_comment_test {

constexpr char kDiscussed[] = "CRS-001";
constexpr char kCommentPath[] = "/v1/dsc/discuss/commentCourse";

}  // namespace cms_comment_test

using namespace cms_comment_test;

class CmsCommentJourneyTest : public CmsDetailJourneyTest {
 protected:
  std::shared_ptr<CmsCommentViewController> openComments(std::shared_ptr<CmsDetailViewController>& detail) {
    detail = openDetail(kDiscussed);
    pickTab(*detail, 2);
    auto tab = detail->commentTab();
    EXPECT_TRUE(loop->runUntilTrue([&] { return !tab->isRefreshing(); }, 120));
    settleDetail(0.5);
    return tab;
  }
  std::shared_ptr<CmsCommentReplyViewController> openEditor(CmsDetailViewController& detail) {
    tapRight(detail);
    settleDetail(0.8);
    return std::dynamic_pointer_cast<CmsCommentReplyViewController>(root->topViewController());
  }
  // Types the text into the editor as a keyboard does.
  void type(CmsCommentReplyViewController& editor, const std::string& text) {
    auto view = editor.commentReplyView.lock();
    view->becomeFirstResponder();
    view->insertText(text);
    JourneyDriver::settle(0.2);
  }
  // Posts and waits until the editor has left.
  void post(CmsCommentReplyViewController& editor) {
    editor.distribute();
    ASSERT_TRUE(loop->runUntilTrue([&] { return root->topViewController().get() != &editor; }, 120));
    settleDetail();
  }
};

// Faults caught: only the first page ever loading, load-more running past the server's total, and a
// second page replacing the first.
TEST_F(CmsCommentJourneyTest, TwentyFiveCommentsComeInTwoPages) {
  std::shared_ptr<CmsDetailViewController> detail;
  auto tab = openComments(detail);
  ASSERT_EQ(tab->comments.size(), 20u);
  EXPECT_TRUE(tab->canLoadMore());
  const auto first = tab->comments.front();
  ASSERT_TRUE(tab->loadMore());
  EXPECT_FALSE(tab->loadMore()) << "one load-more at a time";
  ASSERT_TRUE(loop->runUntilTrue([&] { return !tab->isLoadingMore(); }, 120));
  settleDetail(0.5);
  EXPECT_EQ(tab->comments.size(), 25u);
  EXPECT_EQ(tab->comments.front(), first);
  EXPECT_FALSE(tab->canLoadMore());
  EXPECT_FALSE(tab->loadMore());
}

class ThrowingDiscussions : public OpenDiscussService {
 public:
  using OpenDiscussService::OpenDiscussService;
  std::shared_ptr<Page> loadDiscuss(const std::shared_ptr<Page>&, const std::optional<std::string>&) override {
    throw std::runtime_error("the store went away");
  }
};

// Faults caught: a page whose read throws leaving the wait prompt turning or load-more stuck for good,
// or saying nothing.
TEST_F(CmsCommentJourneyTest, APageWhoseReadThrowsEndsAsAFailedOne) {
  std::shared_ptr<CmsDetailViewController> detail;
  auto tab = openComments(detail);
  ASSERT_TRUE(tab->canLoadMore());
  tab->discussServer = std::make_shared<ThrowingDiscussions>(tab->discussServer->delegate());
  ASSERT_TRUE(tab->loadMore());
  ASSERT_TRUE(loop->runUntilTrue([&] { return !tab->isLoadingMore(); }, 120));
  EXPECT_FALSE(tab->isLoadingMore());
  EXPECT_TRUE(loop->runUntilTrue([&] { return boxText() == ScreenErrors::kLoadFailed; }, 120));
  EXPECT_EQ(tab->comments.size(), 20u);

  tab->waitView->show();
  ASSERT_TRUE(tab->refreshData());
  ASSERT_TRUE(loop->runUntilTrue([&] { return tab->waitView->isHidden(); }, 120));
  EXPECT_TRUE(tab->waitView->isHidden());
  EXPECT_FALSE(tab->isRefreshing());
}

// Faults caught: a posted comment not shown on return; the editor staying after the post; a second
// "发表" during the post sending twice; the learner's comment signed with his login "learner".
TEST_F(CmsCommentJourneyTest, APostedCommentLeadsPageOneOnReturn) {
  std::shared_ptr<CmsDetailViewController> detail;
  auto tab = openComments(detail);
  auto editor = openEditor(*detail);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->oddWordQty.lock()->text(), "您还可以输入500字");
  type(*editor, "讲得好，受益匪浅");
  EXPECT_EQ(editor->oddWordQty.lock()->text(), "您还可以输入492字");
  const size_t before = callsTo(kCommentPath);
  editor->distribute();
  editor->distribute();
  ASSERT_TRUE(loop->runUntilTrue([&] { return root->topViewController() == detail; }, 120));
  ASSERT_TRUE(loop->runUntilTrue([&] { return !tab->isRefreshing(); }, 120));
  settleDetail();
  EXPECT_EQ(callsTo(kCommentPath) - before, 1u);
  ASSERT_FALSE(tab->comments.empty());
  EXPECT_EQ(tab->comments.front()->content, "讲得好，受益匪浅");
  // His own comment carries the name the menu shows, not his sign-in name.
  auto row = std::dynamic_pointer_cast<CmsCommentCell>(tab->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->userNameLabel.lock()->text(), "林晓");
}

// Faults caught: a posted reply missing from the detail or shown last.
TEST_F(CmsCommentJourneyTest, APostedReplyShowsFirstInTheDetail) {
  std::shared_ptr<CmsDetailViewController> detail;
  auto tab = openComments(detail);
  long row = -1;
  for (size_t i = 0; i < tab->comments.size(); ++i)
    if (!tab->comments[i]->discussList.empty()) row = static_cast<long>(i);
  ASSERT_GE(row, 0);
  tapRow(*tab->tableView(), row);
  settleDetail();
  auto commentDetail = std::dynamic_pointer_cast<CmsCommentDetailViewController>(root->topViewController());
  ASSERT_TRUE(commentDetail);
  const size_t replies = commentDetail->replies().size();
  commentDetail->reply();
  settleDetail();
  auto editor = std::dynamic_pointer_cast<CmsCommentReplyViewController>(root->topViewController());
  ASSERT_TRUE(editor);
  type(*editor, "同意楼上");
  post(*editor);
  ASSERT_EQ(root->topViewController(), commentDetail);
  ASSERT_EQ(commentDetail->replies().size(), replies + 1);
  EXPECT_EQ(commentDetail->replies().front()->content, "同意楼上");
  auto count = std::dynamic_pointer_cast<pf::TableViewCell>(
      commentDetail->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(count);
}

// Faults caught: the limit counted in bytes or characters instead of UTF-16 units; a cut splitting an
// emoji into a broken half.
TEST_F(CmsCommentJourneyTest, The501stUnitAlertsAndTheCutKeepsWholeCharacters) {
  std::shared_ptr<CmsDetailViewController> detail;
  openComments(detail);
  auto editor = openEditor(*detail);
  ASSERT_TRUE(editor);
  std::string text;
  for (int i = 0; i < 500; ++i) text += "字";
  type(*editor, text);
  EXPECT_EQ(editor->oddWordQty.lock()->text(), "您还可以输入0字");
  EXPECT_TRUE(alerts.empty());
  type(*editor, "多");
  settleDetail(0.5);
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back(), "您最多只能输500个字哦！");
  EXPECT_EQ(pf::utf16::length(editor->commentReplyView.lock()->text()), 500u);

  std::string emoji(text, 0, text.size() - 3);  // 499 units, then an emoji across the 500th
  emoji += "😀";
  EXPECT_EQ(CmsCommentReplyViewController::limitedText(emoji), std::string(text, 0, text.size() - 3));
}

// A paste that takes the comment past 500 units: the alert comes at once, closing it cuts at whole
// characters, and the post sends what the field then holds. Faults caught: a paste slipping past the
// limit unannounced, a cut splitting the emoji across the 500th unit, a post of more than the field shows.
TEST_F(CmsCommentJourneyTest, APastePast500IsCutAtWholeCharactersAndPostedAsShown) {
  std::shared_ptr<CmsDetailViewController> detail;
  openComments(detail);
  auto editor = openEditor(*detail);
  ASSERT_TRUE(editor);
  type(*editor, "开头");
  std::string pasted;
  for (int i = 0; i < 497; ++i) pasted += "字";
  const std::string kept = "开头" + pasted;  // 499 units; the emoji after it would take the 500th and 501st
  pasted += "😀结尾";
  holdAlerts = true;
  ASSERT_TRUE(pf::HeadlessHost(window).pasteText(pasted));
  settleDetail(0.5);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts.back(), "您最多只能输500个字哦！");
  EXPECT_EQ(editor->oddWordQty.lock()->text(), "您还可以输入0字");
  holdAlerts = false;
  settleDetail(0.5);
  EXPECT_TRUE(editor->commentReplyView.lock()->text() == kept) << "the first 499 units, without the emoji";
  post(*editor);
  const auto calls = server->calls(kCommentPath);
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(nlohmann::json::parse(calls.back().parameters.at("content")) == kept) << "the post sends the field";
}

// Faults caught: a failed post losing the learner's text.
TEST_F(CmsCommentJourneyTest, AFailedPostReopensWithItsText) {
  std::shared_ptr<CmsDetailViewController> detail;
  openComments(detail);
  auto editor = openEditor(*detail);
  ASSERT_TRUE(editor);
  type(*editor, "断网时写下的评论");
  server->stop();
  post(*editor);
  EXPECT_EQ(root->topViewController(), detail);
  editor = openEditor(*detail);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->commentReplyView.lock()->text(), "断网时写下的评论");
}

class ThrowingCommentPosts : public CourseService {
 public:
  using CourseService::CourseService;
  bool addCommentForCourse(const std::optional<std::string>&, const std::optional<std::string>&) override {
    throw std::runtime_error("the comment went nowhere");
  }
};

class ThrowingReplyPosts : public OpenDiscussService {
 public:
  using OpenDiscussService::OpenDiscussService;
  std::shared_ptr<Discuss> replyCourse(const std::optional<std::string>&, const std::optional<std::string>&,
                                       const std::optional<std::string>&) override {
    throw std::runtime_error("the reply went nowhere");
  }
};

// A comment and then a reply, each posted through a service that throws. Faults caught: "发表" dead for
// good after the throw, the learner's text lost from the field or the draft, the failure unannounced,
// the editor never leaving.
TEST_F(CmsCommentJourneyTest, APostWhoseCallThrowsEndsAsAFailedOne) {
  std::shared_ptr<CmsDetailViewController> detail;
  auto tab = openComments(detail);
  std::shared_ptr<pf::ViewController> opener;
  struct Case {
    const char* kind;
    std::function<std::shared_ptr<CmsCommentReplyViewController>()> open;
    std::function<void(CmsCommentReplyViewController&)> breakService;
    std::string message;
  };
  const Case cases[] = {
      {"comment",
       [&] {
         opener = detail;
         return openEditor(*detail);
       },
       [](CmsCommentReplyViewController& editor) {
         editor.courseServer = std::make_shared<ThrowingCommentPosts>(editor.sharedAs<ServiceDelegate>());
       },
       CmsCommentReplyViewController::kPostFailed},
      {"reply",
       [&] {
         tapRow(*tab->tableView(), 0);
         settleDetail();
         opener = root->topViewController();
         std::dynamic_pointer_cast<CmsCommentDetailViewController>(opener)->reply();
         settleDetail();
         return std::dynamic_pointer_cast<CmsCommentReplyViewController>(root->topViewController());
       },
       [](CmsCommentReplyViewController& editor) {
         editor.discussServer = std::make_shared<ThrowingReplyPosts>(editor.sharedAs<ServiceDelegate>());
       },
       CmsCommentReplyViewController::kPostFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto editor = c.open();
    ASSERT_TRUE(editor);
    c.breakService(*editor);
    const std::string text = std::string("断线前写下的") + c.kind;
    type(*editor, text);
    editor->distribute();
    // The editor's own overlay says it, and no box tells the exception's words.
    EXPECT_TRUE(loop->runUntilTrue(
        [&] {
          const auto overlay = ProgressHUD::HUDForView(*editor->view());
          return overlay && overlay->labelText() == c.message;
        },
        120));
    EXPECT_FALSE(boxText()) << *boxText();
    ASSERT_TRUE(loop->runUntilTrue([&] { return !editor->isPosting(); }, 120));
    EXPECT_FALSE(editor->isPosting());
    EXPECT_EQ(editor->commentReplyView.lock()->text(), text);
    ASSERT_TRUE(loop->runUntilTrue([&] { return root->topViewController() == opener; }, 120));
    settleDetail();
    EXPECT_EQ(root->topViewController(), opener);
    EXPECT_EQ(editor->commonServer->getDraftOfDraftIdentifier(editor->draftKey()), text);
  }
}

// Faults caught: afternoon times shown on the 12-hour clock.
TEST_F(CmsCommentJourneyTest, CommentTimesUseTheTwentyFourHourClock) {
  auto cell = std::dynamic_pointer_cast<CmsCommentCell>(ViewUtil::viewFromNibOfClass(CmsCommentCell::kClassName));
  ASSERT_TRUE(cell);
  Discuss discuss;
  discuss.content = "下午的评论";
  discuss.createTime = CommonUtil::dateWithString(std::string("2025-03-01 15:30"), "yyyy-MM-dd HH:mm");
  cell->fillWithDiscuss(discuss, true);
  EXPECT_EQ(cell->dateTimeLabel.lock()->text(), "2025-03-01 15:30");
  EXPECT_EQ(cell->userNameLabel.lock()->text(), "") << "no author shows no name";
}

}  // namespace app
