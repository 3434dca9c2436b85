/*
 * Tests ProgressHUDKivExtension's toast helpers against a simulated clock, once on a phone profile
 * (18-point font) and once on a tablet profile (30-point). showAndDismissOnView adds a text-only
 * HUD with the message in its details label and a margin of 5. The HUD stays opaque until 1.5 s,
 * fades out by 1.8 s, runs its block while still attached and then leaves its view.
 * showAndDismissWithMessage restyles an existing HUD, shown or not; its hide has to survive a
 * later show, but it must not hide a HUD that was reshown with a newer message. readingDelay is
 * checked on its own as a function of character count.
 */
#include "ui/extension/ProgressHUDKivExtension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/views/Label.h"
#include "tests/platform/ui/UiTest.h"
#include "ui/hud/ProgressHUD.h"

namespace ui {

namespace {

// Records the clock time of every hudWasHidden call, and whether the HUD still had a superview at
// that moment.
class ToastJournal : public ProgressHUDDelegate {
 public:
  void hudWasHidden(ProgressHUD& hud) override {
    hiddenAt.push_back(pf::Clock::now());
    inViewWhenTold = hud.superview() != nullptr;
  }
  std::vector<double> hiddenAt;
  bool inViewWhenTold = false;
};

struct ToastProfile {
  pf::Screen::Profile profile;
  double fontSize;
};

// The screen profile is configured before the window is made and shown, and a fresh journal is
// made for each test.
class ToastTest : public UiTest, public testing::WithParamInterface<ToastProfile> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    pf::Screen::configure(GetParam().profile);
    window = std::make_shared<pf::Window>();
    window->makeKeyAndVisible();
    journal = std::make_shared<ToastJournal>();
  }
  std::shared_ptr<ToastJournal> journal;
};

TEST_P(ToastTest, ATextBoxInTheIdiomsFontHidesAfterOneAndAHalfSecondsThenRunsItsBlockAndLeaves) {
  std::vector<std::string> events;
  std::shared_ptr<ProgressHUD> toast;
  // The block records the clock time and whether the toast is still attached. It captures toast by
  // reference because toast is assigned only when the call returns.
  toast = ProgressHUDKivExtension::showAndDismissOnView(window, "登录信息失效，请重新登录!", [&] {
    events.push_back(std::string("completion at ") + std::to_string(pf::Clock::now()) +
                     (toast->superview() ? " in view" : " removed"));
  });
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->superview(), window);
  EXPECT_EQ(toast->mode(), ProgressHUD::kText);
  EXPECT_EQ(toast->indicator(), nullptr);
  EXPECT_EQ(toast->detailsLabelText(), "登录信息失效，请重新登录!");
  EXPECT_EQ(toast->detailsLabelFont()->pointSize(), GetParam().fontSize);
  EXPECT_FALSE(toast->detailsLabelFont()->isBold());
  EXPECT_EQ(toast->margin(), 5);
  toast->layoutIfNeeded();
  const pf::Size text = pf::StringDrawing::sizeOfText("登录信息失效，请重新登录!", *toast->detailsLabelFont());
  // The box is the text's size plus the margin of 5 on each side, 10 in each dimension.
  EXPECT_EQ(toast->size(), (pf::Size{text.width + 10, text.height + 10}));

  // At 1.49 s the toast is still fully opaque; by 1.51 s it has nearly faded, but the block waits
  // until the fade ends at 1.8 s, when the toast is still in view.
  runUntil(1.49);
  EXPECT_EQ(toast->alpha(), 1);
  runUntil(1.51);
  EXPECT_LT(toast->alpha(), 0.1);
  EXPECT_TRUE(events.empty());
  runUntil(1.9);
  EXPECT_EQ(events, std::vector<std::string>{"completion at " + std::to_string(1.8) + " in view"});
  EXPECT_EQ(toast->superview(), nullptr);
}

TEST_P(ToastTest, AMessageOnAShownOverlayTellsItsDelegateAfterTheHide) {
  auto hud = ProgressHUD::showHUDAddedTo(window, true);
  hud->setDelegate(journal);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, "网络连接失败");
  // The message replaces the spinner of a HUD that was shown as busy; its delegate hears of the
  // hide at 1.8 s, while the HUD is still attached, and then the HUD is removed.
  EXPECT_EQ(hud->indicator(), nullptr);  // the spinner gave way to the text
  EXPECT_EQ(hud->detailsLabel()->text(), "网络连接失败");
  EXPECT_EQ(hud->detailsLabel()->font()->pointSize(), GetParam().fontSize);
  runUntil(3);
  ASSERT_EQ(journal->hiddenAt.size(), 1u);
  EXPECT_NEAR(journal->hiddenAt[0], 1.8, 1e-6);
  EXPECT_TRUE(journal->inViewWhenTold);
  EXPECT_EQ(hud->superview(), nullptr);
}

// On a HUD never shown, alpha stays 0 throughout. With nothing to fade, the delegate hears of the
// hide at 1.5 s, not 1.8 s.
TEST_P(ToastTest, AMessageOnAnOverlayNeverShownStaysInvisibleYetHidesAndLeaves) {
  auto hud = ProgressHUD::initWithView(window);
  window->addSubview(hud);
  hud->setDelegate(journal);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, "提交成功");
  for (double t : {0.5, 1.0, 1.49}) {
    runUntil(t);
    EXPECT_EQ(hud->alpha(), 0) << t;
  }
  runUntil(2);
  EXPECT_EQ(journal->hiddenAt, std::vector<double>{1.5});
  EXPECT_EQ(hud->superview(), nullptr);
}

// Fault caught: the show that follows the message cancelled the toast's hide, so it never went.
TEST_P(ToastTest, AToastStyledBeforeItIsShownStillHidesAndLeaves) {
  auto hud = ProgressHUD::initWithView(window);
  window->addSubview(hud);
  hud->setDelegate(journal);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, "收藏失败！");
  // A show that follows the message must not cancel the pending hide: the HUD becomes visible,
  // stays so until 1.49 s and is reported hidden at 1.8 s.
  hud->show(true);
  runUntil(1.49);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_EQ(hud->detailsLabel()->text(), "收藏失败！");
  runUntil(2);
  ASSERT_EQ(journal->hiddenAt.size(), 1u);
  EXPECT_NEAR(journal->hiddenAt[0], 1.8, 1e-6);
  EXPECT_EQ(hud->superview(), nullptr);
}

TEST_P(ToastTest, AReshownToastIsNotHiddenByTheEarlierTimer) {
  auto hud = ProgressHUD::initWithView(window);
  window->addSubview(hud);
  hud->setDelegate(journal);
  hud->show(true);
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, "已关注");
  runUntil(1);
  hud->show(true);  // the Q&A screens keep their overlay and reuse it
  ProgressHUDKivExtension::showAndDismissWithMessage(*hud, "已取消关注");
  runUntil(2.4);
  EXPECT_EQ(hud->alpha(), 1);
  EXPECT_TRUE(journal->hiddenAt.empty());
  runUntil(3);
  ASSERT_EQ(journal->hiddenAt.size(), 1u);
  EXPECT_NEAR(journal->hiddenAt[0], 2.8, 1e-6);
}

TEST_P(ToastTest, SnapshotOfADarkBoxWithWhiteText) {
  auto page = std::make_shared<pf::View>(window->bounds());
  page->setBackgroundColor(pf::Color::white());
  window->addSubview(page);
  // The toast sits on a white page, with no completion block.
  auto toast = ProgressHUDKivExtension::showAndDismissOnView(page, "您的账号已在其他设备登录", {});
  pf::HeadlessHost screen(window);
  screen.advance(0.5);
  ASSERT_TRUE(screen.render());
  // The PNG is written only when MARLUNE_SNAPSHOT_DIR is set, named by profile.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR")) {
    screen.writePng(std::string(folder) + (GetParam().profile == pf::Screen::Profile::Phone ? "/toast.png" : "/toast-tablet.png"));
  }
  // In window coordinates: 3 points left of the box is the white page; 2 points inside is the dark
  // box (red near 51); the label begins 5 points in from the box's edge; more than 10 pixels along
  // the label's middle line are white.
  const pf::Rect box = toast->convertRectToView(toast->boxRect(), nullptr);
  EXPECT_EQ(screen.pixelAt({box.origin.x - 3, box.midY()}), (pf::Pixel{255, 255, 255, 255}));
  EXPECT_NEAR(screen.pixelAt({box.origin.x + 2, box.midY()}).red, 51, 3);  // inside the margin of 5
  const pf::Rect text = toast->detailsLabel()->convertRectToView(toast->detailsLabel()->bounds(), nullptr);
  EXPECT_NEAR(text.origin.x - box.origin.x, 5, 0.5);
  int white = 0;
  for (double x = text.origin.x; x < text.maxX(); x += 1) white += screen.pixelAt({x, text.midY()}).red > 200;
  EXPECT_GT(white, 10);
  // Half a second plus 1.5 s gives 2 s in all, past the 1.8 s removal.
  screen.advance(1.5);
  EXPECT_EQ(toast->superview(), nullptr);
}

// A second to notice, eight characters a second (characters, not bytes), between 1.5 s and 10 s.
TEST(ToastReadingDelayTest, ATextStaysUpForItsLengthWithinTheShortestAndLongestDelay) {
  const auto repeated = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string text;
    double seconds;
  };
  // The expected delay is 1 + characters / 8, kept between 1.5 and 10: 16 letters give 3; 24
  // copies of "路" give 4, even though they are 72 bytes in UTF-8; 71 letters give 9.875; 72
  // letters reach the longest delay of 10.
  const Case cases[] = {
      {"", 1.5},
      {repeated("a", 4), 1.5},
      {repeated("a", 16), 3},
      {repeated("路", 24), 4},
      {repeated("a", 71), 9.875},
      {repeated("a", 72), 10},
      {repeated("a", 73), 10},
      {repeated("/home/learner/", 30), 10},
  };
  for (const Case& c : cases) {
    // The failure message shows the byte count, which differs from the character count for the
    // multibyte case.
    EXPECT_DOUBLE_EQ(ProgressHUDKivExtension::readingDelay(c.text), c.seconds) << c.text.size() << " bytes";
  }
}

// Runs each ToastTest on both profiles, with the font size each should use, and names the runs
// "Phone" and "Tablet".
INSTANTIATE_TEST_SUITE_P(Profiles, ToastTest,
                         testing::Values(ToastProfile{pf::Screen::Profile::Phone, 18},
                                         ToastProfile{pf::Screen::Profile::Tablet, 30}),
                         [](const testing::TestParamInfo<ToastProfile>& info) {
                           return info.param.profile == pf::Screen::Profile::Phone ? "Phone" : "Tablet";
                         });

}  // namespace

}  // namespace ui
