// Every interface file of the survey screens and the question lists loads on the phone and on the
// tablet, with the outlets its owner reads connected.

#include <gtest/gtest.h>

#include "app/controller/ans/AnsListViewClasses.h"
#include "app/controller/ans/AnsNoResPromptViewController.h"
#include "app/controller/ans/AnsQuesListCell.h"
#include "app/controller/ans/AnsQuesViewController.h"
#include "app/controller/ans/AnsTabBar.h"
#include "app/controller/ans/AnsTopicTabBar.h"
#include "app/controller/qsm/QsmAllTableViewCell.h"
#include "app/controller/qsm/QsmAllViewController.h"
#include "app/controller/qsm/QsmDescViewController.h"
#include "app/controller/qsm/QsmProcessViewController.h"
#include "app/controller/qsm/QsmReplyView.h"
#include "app/controller/qsm/QsmSubmitResultViewController.h"
#include "app/controller/qsm/QsmViewClasses.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/TableView.h"
#include "tests/app/controller/cmn/CmnScreenTest.h"

namespace app {

namespace qsm_interface_files_test {

// Fixture that loads each interface file on its own, either with a fresh screen as its owner or
// with no owner, so the test can check outlets without showing any screen.
class QsmInterfaceFilesTest : public CmnScreenTest {
 protected:
  void TearDown() override {
    // The test leaves the profile on the tablet, so it is set back to the phone here, before the
    // base teardown, and the next test starts on the phone.
    pf::Screen::configure(pf::Screen::Profile::Phone);
    CmnScreenTest::TearDown();
  }

  // The screen's file with a fresh screen of the class as owner (its view is not loaded).
  template <typename Screen>
  std::shared_ptr<Screen> ownerOf() {
    // The owner is built directly rather than from its file, so only this one file's outlets get
    // connected to it.
    auto owner = std::make_shared<Screen>();
    // The class name is streamed into the failure message, so a file that fails to load is named
    // in the output.
    EXPECT_TRUE(ViewUtil::viewFromNib(Screen::kClassName, owner)) << Screen::kClassName;
    return owner;
  }
};

// Faults caught: a tablet file missing or naming an unknown class, outlet or action; an outlet
// left unconnected on one profile.
TEST_F(QsmInterfaceFilesTest, EveryFileLoadsOnBothProfiles) {
  // These registrations come before the loop because the files name these classes, and both
  // profiles need them.
  registerQsmViewClasses();
  registerAnsListViewClasses();
  for (const auto profile : {pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet}) {
    // The profile is set before any file loads, so each load in this pass takes that profile's
    // version of the file.
    pf::Screen::configure(profile);
    SCOPED_TRACE(profile == pf::Screen::Profile::Phone ? "phone" : "tablet");
    // lock() returns an empty pointer when the file never connected the outlet, so each check
    // fails for a missing connection.
    EXPECT_TRUE(ownerOf<QsmAllViewController>()->listContainer.lock());
    auto desc = ownerOf<QsmDescViewController>();
    EXPECT_TRUE(desc->scrollView.lock() && desc->enterBtmView.lock() && desc->replySepImageView.lock());
    auto process = ownerOf<QsmProcessViewController>();
    EXPECT_TRUE(process->questionContainer.lock() && process->nextQuesBtn.lock() &&
                process->processLabel.lock());
    auto result = ownerOf<QsmSubmitResultViewController>();
    EXPECT_TRUE(result->bgMidImageView.lock() && result->bgBtmImageView.lock());
    EXPECT_TRUE(ownerOf<AnsNoResPromptViewController>()->promptLabel.lock());

    // Views loaded without an owner are cast to their class, which checks the file's top view is
    // of that class; a failed ASSERT ends the whole test, the second profile included.
    auto cell = std::dynamic_pointer_cast<QsmAllTableViewCell>(
        ViewUtil::viewFromNibOfClass(QsmAllTableViewCell::kClassName));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->statusBtn.lock() && cell->discussImageView.lock() && cell->bgMidImageView.lock());
    auto reply =
        std::dynamic_pointer_cast<QsmReplyView>(ViewUtil::viewFromNibOfClass(QsmReplyView::kClassName));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->bgBtmImageView.lock() && reply->replyInfoLabel.lock());
    auto row =
        std::dynamic_pointer_cast<AnsQuesListCell>(ViewUtil::viewFromNibOfClass(AnsQuesListCell::kClassName));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->userImgView.lock() && row->answerQtyLabel.lock());
    auto bar = std::dynamic_pointer_cast<AnsTabBar>(ViewUtil::viewFromNibOfClass(AnsTabBar::kClassName));
    ASSERT_TRUE(bar);
    // The item count is taken as the file defines it: three items here and two on the topic bar
    // below.
    EXPECT_EQ(bar->items.size(), 3u);
    auto topicBar =
        std::dynamic_pointer_cast<AnsTopicTabBar>(ViewUtil::viewFromNibOfClass(AnsTopicTabBar::kClassName));
    ASSERT_TRUE(topicBar);
    EXPECT_EQ(topicBar->items.size(), 2u);
    EXPECT_TRUE(topicBar->backgroundImageView.lock());
    auto list = std::dynamic_pointer_cast<AnsQuesViewController>(
        ViewUtil::viewControllerFromNibOfClass(AnsQuesViewController::kClassName));
    // The nib name the controller records must be the name ViewUtil maps the class to under the
    // current profile, so on the tablet it must match the tablet file.
    EXPECT_EQ(list->nibName(), ViewUtil::nibNameOfClass(AnsQuesViewController::kClassName));
  }
}

}  // namespace qsm_interface_files_test

}  // namespace app
