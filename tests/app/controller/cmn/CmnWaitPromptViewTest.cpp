/*
 * Checks the wait prompt on the common screen fixture: a new prompt starts hidden, places its
 * spinner and label side by side inside its frame, shows the text it is given, and show and hide
 * switch both its visibility and the spinner's animation.
 */
#include "app/controller/cmn/CmnWaitPromptView.h"

#include <gtest/gtest.h>

#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "tests/app/controller/cmn/CmnScreenTest.h"

namespace app {

namespace {

using CmnWaitPromptViewTest = CmnScreenTest;

TEST_F(CmnWaitPromptViewTest, ShowsItsSpinnerBesideThePromptAndRepeatsChangeNothing) {
  auto prompt = std::make_shared<CmnWaitPromptView>(pf::Rect(0, 100, 320, 30));
  window->addSubview(prompt);
  EXPECT_TRUE(prompt->isHidden());
  EXPECT_EQ(prompt->activityView->frame(), pf::Rect(40, 0, 30, 30));
  // The label begins where the spinner ends: 40 + 30 = 70.
  EXPECT_EQ(prompt->promptLabel->frame(), pf::Rect(70, 0, 290, 30));
  prompt->setPromptStr("正在加载…");
  EXPECT_EQ(prompt->promptLabel->text(), "正在加载…");
  prompt->hide();
  EXPECT_TRUE(prompt->isHidden());
  EXPECT_FALSE(prompt->activityView->isAnimating());
  prompt->show();
  // The second show must leave the prompt shown, the spinner turning and both subviews still
  // inside the prompt.
  prompt->show();
  EXPECT_FALSE(prompt->isHidden());
  EXPECT_TRUE(prompt->activityView->isAnimating());
  EXPECT_EQ(prompt->activityView->superview(), prompt);
  EXPECT_EQ(prompt->promptLabel->superview(), prompt);
  prompt->hide();
  EXPECT_TRUE(prompt->isHidden());
  EXPECT_FALSE(prompt->activityView->isAnimating());
}

}  // namespace

}  // namespace app
