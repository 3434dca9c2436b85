// The password change at a desktop keyboard: Tab goes from the old password to the new one and its
// repetition, and none of the three takes an input method's composition.

#include <gtest/gtest.h>

#include "app/controller/stg/ModifyViewController.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/app/controller/stg/StgJourneyTest.h"

namespace app {

namespace {

class PasswordKeysJourneyTest : public StgJourneyTest {};

// Faults caught: Tab out of the form's order, a password field composed into ("learner123" typed with
// the input method on gave seven dots).
TEST_F(PasswordKeysJourneyTest, TabGoesDownTheFormAndNoFieldComposes) {
  ASSERT_TRUE(openSettings());
  tapRow(SettingViewController::kModifyPassword);
  auto screen = std::dynamic_pointer_cast<ModifyViewController>(centre()->topViewController());
  ASSERT_TRUE(screen);
  pf::HeadlessHost host(window);
  const std::vector<std::shared_ptr<pf::TextField>> form{screen->oldPassword, screen->firstNewPW, screen->secondNewPW};
  for (const auto& field : form) {
    ASSERT_TRUE(host.pressTab());
    EXPECT_EQ(pf::Responder::firstResponder(), field);
    field->setMarkedText("mima");
    EXPECT_EQ(field->markedText(), "") << "no composition in a password";
    host.typeText("learner123");
    EXPECT_EQ(field->text(), "learner123");
  }
}

}  // namespace

}  // namespace app
