// The sign-in form at a desktop keyboard, on the phone and the tablet: Tab and Shift+Tab go through
// corporation, user name and password in their order on screen, and the password takes no input
// method's composition (what it would show is the password in clear, with its candidates).

#include <gtest/gtest.h>

#include "platform/ui/events/Responder.h"
#include "platform/ui/textinput/TextField.h"
#include "tests/app/controller/lgn/SignInJourneyTest.h"

namespace app {

namespace {

class LoginKeysJourneyTest : public SignInJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  LoginKeysJourneyTest() : SignInJourneyTest(GetParam()) {}
};

// Faults caught: Tab going by the order the interface file lists the fields in, skipping one, not
// wrapping; a password composed into.
TEST_P(LoginKeysJourneyTest, TabGoesThroughTheFormAndThePasswordTakesNoComposition) {
  auto login = showLogin();
  pf::HeadlessHost host(window);
  const std::vector<std::shared_ptr<pf::Responder>> form{login->corpCode.lock(), login->userName.lock(),
                                                         login->passWord.lock()};
  std::vector<std::shared_ptr<pf::Responder>> visited;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(host.pressTab());
    visited.push_back(pf::Responder::firstResponder());
  }
  EXPECT_EQ(visited, (std::vector{form[0], form[1], form[2], form[0]}));
  ASSERT_TRUE(host.pressTab(true));
  EXPECT_EQ(pf::Responder::firstResponder(), form[2]) << "Shift+Tab wraps back to the password";

  auto password = login->passWord.lock();
  password->setText(std::nullopt);
  password->setMarkedText("mi");
  EXPECT_EQ(password->markedText(), "");
  host.typeText("learner123");
  EXPECT_EQ(password->text(), "learner123");
}

INSTANTIATE_TEST_SUITE_P(Profiles, LoginKeysJourneyTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace

}  // namespace app
