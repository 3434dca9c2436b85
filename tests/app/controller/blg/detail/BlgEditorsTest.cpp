// The repost and comment editors: what reaches the stand-in (the check boxes, the default repost text),
// the comment's refusals in their order, the clear button's counter, and a paste in every editor.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgForwardEditViewController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/controls/Button.h"
#include "tests/app/controller/blg/detail/BlgDetailJourneyTest.h"

namespace app {

namespace blg_editors_test {

class BlgEditorsTest : public BlgDetailJourneyTest {};

// 139 units: a few typed, the rest pasted, then an emoji across the 140th unit and more after it.
const std::string kTypedReply = "先说两句：";
std::string pastedReply() {
  std::string text;
  for (int i = 0; i < 134; ++i) text += "好";
  return text + "😀" + "后面的字";
}
std::string keptReply() { return kTypedReply + pastedReply().substr(0, 134 * 3); }

// Every micro-blog editor takes a paste whole and then cuts it as typing is cut: 140 units at whole
// characters, counted on the counter and sent as the field holds it. Faults caught: a paste escaping the
// limit, a cut splitting the emoji across the 140th unit into a broken half, a counter or a post that
// disagrees with the field.
TEST_F(BlgEditorsTest, APasteIsCutAtWholeCharactersAndSentAsTheFieldHoldsIt) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<pf::ViewController>()> open;
    std::function<std::shared_ptr<pf::TextView>(pf::ViewController&)> text;
    std::function<std::string(pf::ViewController&)> counter;
    std::function<std::string()> sentText;
  };
  const auto editorText = [](pf::ViewController& screen) {
    return dynamic_cast<BlgEditBaseViewController&>(screen).textView.lock();
  };
  const auto editorCounter = [](pf::ViewController& screen) {
    return dynamic_cast<BlgEditBaseViewController&>(screen).numLabel.lock()->text().value_or("");
  };
  const auto sentContent = [this](const char* path) {
    return [this, path] { return nlohmann::json::parse(sent(path, "content")).get<std::string>(); };
  };
  const std::vector<Case> cases = {
      {"comment",
       [this] {
         auto comment = makeScreen<BlgCommentEditViewController>();
         comment->blogID = "WB-003";
         return push(comment);
       },
       editorText, editorCounter, sentContent("/v1/wb/comment/comment")},
      {"repost",
       [this] {
         auto repost = makeScreen<BlgForwardEditViewController>();
         repost->originBlgID = "WB-001";
         return push(repost);
       },
       editorText, editorCounter, sentContent("/v1/wb/blog/repost")},
      {"new blog", [this] { return push(makeScreen<WriteBlogViewController>()); },
       [](pf::ViewController& screen) { return dynamic_cast<WriteBlogViewController&>(screen).blogText.lock(); },
       [](pf::ViewController& screen) {
         return dynamic_cast<WriteBlogViewController&>(screen).numLabel.lock()->text().value_or("");
       },
       [this] { return nlohmann::json::parse(sent("/v1/wb/blog/post", "blog"))["content"].get<std::string>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = c.open();
    auto text = c.text(*screen);
    tapView(text);
    pf::HeadlessHost host(window);
    ASSERT_TRUE(host.typeText(kTypedReply));
    ASSERT_TRUE(host.pasteText(pastedReply()));
    EXPECT_EQ(text->text(), keptReply());
    EXPECT_EQ(pf::utf16::length(text->text()), 139u);
    EXPECT_EQ(c.counter(*screen), "1");
    tapRightButton(*screen);
    EXPECT_EQ(boxText(), "发布成功！");
    EXPECT_EQ(c.sentText(), keptReply());
    waitForBoxToHide();
    tabStack()->popToRootViewControllerAnimated(false);
    settle();
  }
}

// Catches check boxes that never reach the server and an empty repost sent without its default text.
TEST_F(BlgEditorsTest, CheckBoxesAndTheDefaultRepostTextReachTheStandIn) {
  auto repost = makeScreen<BlgForwardEditViewController>();
  repost->originBlgID = "WB-002";
  push(repost);
  tapView(repost->checkbox.lock());
  EXPECT_TRUE(repost->asComment);
  EXPECT_TRUE(repost->checkbox.lock()->imageForState(pf::Control::kNormal));
  tapRightButton(*repost);
  EXPECT_EQ(boxText(), "发布成功！");
  EXPECT_EQ(sent("/v1/wb/blog/repost", "content"), "\"转发微博\"");
  EXPECT_EQ(sent("/v1/wb/blog/repost", "asComment"), "true");
  waitForBoxToHide();
  EXPECT_NE(top<BlgForwardEditViewController>(), repost);

  auto comment = makeScreen<BlgCommentEditViewController>();
  comment->blogID = "WB-003";
  push(comment);
  tapView(comment->textView.lock());
  pf::HeadlessHost(window).typeText("写得好");
  tapView(comment->checkbox.lock());
  tapView(comment->checkbox.lock());
  tapView(comment->checkbox.lock());
  EXPECT_TRUE(comment->asBlog);
  tapRightButton(*comment);
  EXPECT_EQ(boxText(), "发布成功！");
  EXPECT_EQ(sent("/v1/wb/comment/comment", "asBlog"), "true");
  tapRightButton(*comment);
  EXPECT_EQ(server->calls("/v1/wb/comment/comment").size(), 1u)
      << "one comment however often send is tapped";
}

// Catches a comment refused for the wrong reason (blank before offline), a repost refused when empty,
// and a counter left stale by the clear button.
TEST_F(BlgEditorsTest, RefusalsComeInTheirOrderAndClearingResetsTheCounter) {
  auto comment = makeScreen<BlgCommentEditViewController>();
  comment->blogID = "WB-003";
  push(comment);
  tapView(comment->textView.lock());
  pf::HeadlessHost host(window);
  host.typeText(" \n ");
  EXPECT_EQ(comment->numLabel.lock()->text(), "137");
  setOnline(false);
  tapRightButton(*comment);
  EXPECT_EQ(boxText(), "你得说点什么...") << "blank is refused before offline";
  waitForBoxToHide();
  tapView(comment->textView.lock());
  host.typeText("好");
  tapRightButton(*comment);
  EXPECT_EQ(boxText(), "当前网络不可用");
  waitForBoxToHide();
  comment->cleanBtn();
  EXPECT_EQ(comment->textView.lock()->text(), "");
  EXPECT_EQ(comment->numLabel.lock()->text(), "140");
  setOnline(true);
  tapRightButton(*comment);
  EXPECT_EQ(boxText(), "你得说点什么...");
  waitForBoxToHide();

  auto repost = makeScreen<BlgForwardEditViewController>();
  repost->originBlgID = "WB-001";
  repost->forwardText = std::string(139, 'q');
  push(repost);
  EXPECT_EQ(repost->numLabel.lock()->text(), "-1") << "the quote is not cut before an edit";
  setOnline(false);
  tapRightButton(*repost);
  EXPECT_EQ(boxText(), "当前网络不可用");
}

}  // namespace blg_editors_test

}  // namespace app
