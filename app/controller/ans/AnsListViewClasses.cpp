/*
 * Registers the Q&A list screens: runtime classes for the main tab controller, the question list
 * and the no-result prompt; interface-file definitions of the question list, its cell, both tab
 * bars and the prompt; then screen factories for all three screens.
 */
#include "app/controller/ans/AnsListViewClasses.h"

#include <string>

#include "app/controller/ans/AnsMainViewController.h"
#include "app/controller/ans/AnsNoResPromptViewController.h"
#include "app/controller/ans/AnsQuesListCell.h"
#include "app/controller/ans/AnsQuesViewController.h"
#include "app/controller/ans/AnsTabBar.h"
#include "app/controller/ans/AnsTopicTabBar.h"
#include "app/util/ViewUtil.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// Keys the factory by the screen's kClassName and builds each screen from the nib name it is
// given.
template <typename Screen>
void registerAnsListScreen() {
  ViewUtil::registerScreenClass(Screen::kClassName,
                                [](const std::string& nibName) { return std::make_shared<Screen>(nibName); });
}

}  // namespace

void registerAnsListViewClasses() {
  pf::registerClass<AnsMainViewController>();
  pf::registerClass<AnsQuesViewController>();
  pf::registerClass<AnsNoResPromptViewController>();
  pf::NibRegistry::define<AnsQuesViewController>();
  // Five outlets and no actions: the cell only shows a question's text, asker, time, answer count
  // and picture.
  pf::NibRegistry::define<AnsQuesListCell>([](pf::NibClassBuilder<AnsQuesListCell>& b) {
    b.outlet("questionContentLabel", &AnsQuesListCell::questionContentLabel)
        .outlet("quizerLabel", &AnsQuesListCell::quizerLabel)
        .outlet("quizTimeLabel", &AnsQuesListCell::quizTimeLabel)
        .outlet("answerQtyLabel", &AnsQuesListCell::answerQtyLabel)
        .outlet("userImgView", &AnsQuesListCell::userImgView);
  });
  // The three actions follow a bar item through touch-down, selection and cancel.
  pf::NibRegistry::define<AnsTabBar>([](pf::NibClassBuilder<AnsTabBar>& b) {
    b.outlet("backgroundImageView", &AnsTabBar::backgroundImageView)
        .action("itemTouchDown", &AnsTabBar::itemTouchDown)
        .action("selectedItem", &AnsTabBar::selectedItem)
        .action("touchCanceled", &AnsTabBar::touchCanceled);
  });
  // Its outlets and actions are the bar's.
  pf::NibRegistry::define<AnsTopicTabBar>();
  // The prompt binds its icon and its text label.
  pf::NibRegistry::define<AnsNoResPromptViewController>(
      [](pf::NibClassBuilder<AnsNoResPromptViewController>& b) {
        b.outlet("iconImgView", &AnsNoResPromptViewController::iconImgView)
            .outlet("promptLabel", &AnsNoResPromptViewController::promptLabel);
      });
  // The tab bar controller builds its own view: no interface file.
  ViewUtil::registerScreenClass(AnsMainViewController::kClassName,
                                [](const std::string&) { return std::make_shared<AnsMainViewController>(); });
  // Unlike the main controller's factory, these two use the nib name they are given.
  registerAnsListScreen<AnsQuesViewController>();
  registerAnsListScreen<AnsNoResPromptViewController>();
}

}  // namespace app
