#pragma once
// Fixture for the text editors of every module opened the way their screens open them: the demo
// learner signed in on the stand-in, every screen class registered, a navigation controller on the
// key window, and one opener per editor that answers the editor's main text area.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/ScreenClasses.h"
#include "app/controller/ans/AnsDistributeView.h"
#include "app/controller/ans/AnsQuesDetailViewController.h"
#include "app/controller/ans/AnsQuesQuizViewController.h"
#include "app/controller/ans/AnsTabBar.h"
#include "app/controller/blg/detail/BlgCommentEditViewController.h"
#include "app/controller/blg/detail/BlgForwardEditViewController.h"
#include "app/controller/blg/detail/WriteBlogViewController.h"
#include "app/controller/cms/detail/CmsCommentReplyViewController.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/service/ans/AnsService.h"
#include "platform/ui/textinput/TextView.h"
#include "tests/app/controller/lgn/SignInJourneyTest.h"
#include "ui/base/BaseTextView.h"

namespace app {

class EditorJourneyTest : public SignInJourneyTest {
 protected:
  struct Editor {
    const char* name;
    // Opens the editor as its screen does and answers its main text area.
    std::function<std::shared_ptr<pf::TextView>()> open;
  };

  explicit EditorJourneyTest(pf::Screen::Profile screenProfile = pf::Screen::Profile::Phone)
      : SignInJourneyTest(screenProfile) {}

  void SetUp() override {
    SignInJourneyTest::SetUp();
    if (HasFatalFailure()) return;
    registerScreenClasses();
    openSession();
    becomeCurrentUser("U0001");
    root = std::make_shared<pf::NavigationController>(std::make_shared<pf::ViewController>());
    window->setRootViewController(root);
    settle();
  }

  template <typename Screen>
  std::shared_ptr<Screen> pushed(std::function<void(Screen&)> prepare = nullptr) {
    auto screen = std::dynamic_pointer_cast<Screen>(ViewUtil::viewControllerFromNibOfClass(Screen::kClassName));
    if (prepare) prepare(*screen);
    screen->setHidesBottomBarWhenPushed(true);
    root->pushViewController(screen, true);
    settle();
    return screen;
  }
  // The question's detail with its answer overlay opened from the bar.
  std::shared_ptr<AnsDistributeView> answerOverlay(const std::string& questionId) {
    auto detail = pushed<AnsQuesDetailViewController>(
        [&](AnsQuesDetailViewController& screen) { screen.question = AnsService().getQuestionById(questionId); });
    for (const auto& item : detail->ansTabBar->items)
      if (item->tag() == 103) tapView(item);
    return detail->disV;
  }

  std::vector<Editor> editors() {
    return {
        {"answer", [this] { return std::shared_ptr<pf::TextView>(answerOverlay("QA-003")->editView.lock()); }},
        {"ask", [this] { return pushed<AnsQuesQuizViewController>()->questionView.lock(); }},
        {"new blog", [this] { return pushed<WriteBlogViewController>()->blogText.lock(); }},
        {"repost",
         [this] {
           return pushed<BlgForwardEditViewController>(
                      [](BlgForwardEditViewController& screen) { screen.originBlgID = "WB-001"; })
               ->textView.lock();
         }},
        {"blog comment",
         [this] {
           return pushed<BlgCommentEditViewController>(
                      [](BlgCommentEditViewController& screen) { screen.blogID = "WB-003"; })
               ->textView.lock();
         }},
        {"course comment",
         [this] {
           return pushed<CmsCommentReplyViewController>([](CmsCommentReplyViewController& screen) {
                    screen.viewType = CmsCommentReplyViewController::kViewTypeComment;
                    screen.courseViewInfo = std::make_shared<CourseViewInfo>();
                    screen.courseViewInfo->id = "CRS-001";
                  })
               ->commentReplyView.lock();
         }},
    };
  }
};

}  // namespace app
