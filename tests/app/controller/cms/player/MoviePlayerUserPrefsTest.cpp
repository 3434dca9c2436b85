#include "app/controller/cms/player/MoviePlayerUserPrefs.h"

#include <gtest/gtest.h>

#include "app/model/lgn/User.h"
#include "app/service/cmn/CommonService.h"
#include "tests/app/support/AppSandbox.h"

namespace app {

namespace {

class MoviePlayerUserPrefsTest : public AppSandbox {
 protected:
  void SetUp() override {
    AppSandbox::SetUp();
    launch();
  }
  static void signIn(const char* learner) {
    auto user = std::make_shared<User>();
    user->userId = learner;
    CommonService().updateCurrentUser(user);
  }
  void TearDown() override {
    CommonService().updateCurrentUser(nullptr);
    AppSandbox::TearDown();
  }
};

// Learners sharing the desktop each keep their own speed and captions. Fault caught: one choice for
// the whole app, so a learner signing in met the speed the one before him chose.
TEST_F(MoviePlayerUserPrefsTest, EachLearnerKeepsHisOwnSpeedAndCaptions) {
  signIn("U1");
  MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(1.5);
  MoviePlayerUserPrefs::setCaptionsShownUserSetting(true);
  signIn("U2");
  EXPECT_EQ(MoviePlayerUserPrefs::playbackSpeedUserSetting(), 1);
  EXPECT_FALSE(MoviePlayerUserPrefs::captionsShownUserSetting());
  MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(2);
  signIn("U1");
  EXPECT_EQ(MoviePlayerUserPrefs::playbackSpeedUserSetting(), 1.5);
  EXPECT_TRUE(MoviePlayerUserPrefs::captionsShownUserSetting());
}

}  // namespace

}  // namespace app
