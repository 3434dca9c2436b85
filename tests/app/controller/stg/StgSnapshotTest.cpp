// Pictures of the settings screens on the phone and the tablet, checked by sampled pixels: the rows
// with their red buttons, the last help page, the password form and the update alert.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/controller/stg/HelpViewController.h"
#include "app/controller/stg/ModifyViewController.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/app/controller/stg/StgJourneyTest.h"

namespace app {

namespace stg_snapshot_test {

// Each test here runs once per screen profile, and every picture name and measurement follows that
// profile.
class StgSnapshotTest : public StgJourneyTest, public ::testing::WithParamInterface<pf::Screen::Profile> {
 protected:
  // The profile goes to the base constructor, so the signed-in fixture is built at that screen
  // size before SetUp runs.
  StgSnapshotTest() : StgJourneyTest(GetParam()) {}
  // Any profile other than Phone counts as the tablet, so the pictures split into two sets.
  bool tablet() const { return GetParam() != pf::Screen::Profile::Phone; }
  // For example, name("settings") gives "settings-tablet.png" on the tablet and
  // "settings-phone.png" on the phone.
  std::string name(const std::string& screen) const { return screen + (tablet() ? "-tablet.png" : "-phone.png"); }
  // Converting to a nil view gives window coordinates, the same ones the host's pixels are read
  // in.
  static pf::Point centreOf(const std::shared_ptr<pf::View>& view) {
    const pf::Rect frame = view->convertRectToView(view->bounds(), nullptr);
    return {frame.midX(), frame.midY()};
  }
};

// Settings, help, password and update are visited in turn; each is rendered and pictured before
// its pixels are sampled.
TEST_P(StgSnapshotTest, SettingsHelpPasswordAndUpdate) {
  auto screen = openSettings();
  ASSERT_TRUE(screen);
  pf::HeadlessHost host(window);
  host.render();
  writeSnapshot(host, name("settings"));
  {
    auto button = row(0)->btn.lock();
    const pf::Rect frame = button->convertRectToView(button->bounds(), nullptr);
    // Sampled 6 points in from the button's left edge at half its height, so the check reads the
    // button's colour at the side rather than its middle.
    const pf::Pixel red = host.pixelAt({frame.minX() + 6, frame.midY()});
    // Red must beat blue by more than 60.
    EXPECT_GT(red.red, red.blue + 60) << "the red row button";
    EXPECT_LE(frame.maxX(), window->bounds().width()) << "the button inside the screen";
    // Row 6 is the logout row, whose text carries the learner's name and so runs longest.
    const pf::Rect title = row(6)->content.lock()->convertRectToView(row(6)->content.lock()->bounds(), nullptr);
    EXPECT_LT(title.maxX(), frame.minX()) << "the logout text clear of its button";
  }

  tapRow(SettingViewController::kHelp);
  auto help = std::dynamic_pointer_cast<HelpViewController>(centre()->topViewController());
  ASSERT_TRUE(help);
  auto pages = help->scrollView.lock();
  // An offset of five page widths shows the sixth page, which is why the picture is named help-6.
  pages->setContentOffset({pages->bounds().width() * 5, 0});
  settle();
  host.render();
  writeSnapshot(host, name("help-6"));
  const pf::Pixel page = host.pixelAt({window->bounds().width() / 2, window->bounds().height() * 0.8});
  EXPECT_GT(page.red, page.blue + 40) << "the red last page";
  // Two points above the window's bottom edge, where a strip under the page would show.
  const pf::Pixel foot = host.pixelAt({window->bounds().width() / 2, window->bounds().height() - 2});
  EXPECT_GT(foot.red, foot.blue + 40) << "the page reaches the foot of the screen, no white strip under it";
  // Popping without animation puts settings back on top before the next tapRow looks up its rows.
  centre()->popViewControllerAnimated(false);
  settle();

  tapRow(SettingViewController::kModifyPassword);
  auto password = std::dynamic_pointer_cast<ModifyViewController>(centre()->topViewController());
  ASSERT_TRUE(password);
  host.render();
  writeSnapshot(host, name("password"));
  // Sampled 12 points in from the confirm button's left edge, at its vertical centre.
  const pf::Pixel confirm = host.pixelAt({password->btn->convertRectToView(password->btn->bounds(), nullptr).minX() + 12,
                                          centreOf(password->btn).y});
  EXPECT_GT(confirm.blue, confirm.red + 60) << "the blue confirm button";
  const pf::Pixel field = host.pixelAt(centreOf(password->firstNewPW));
  EXPECT_GT(field.red, 230) << "a white field";
  centre()->popViewControllerAnimated(false);
  settle();

  // Publishing 1.1 makes the store newer than the running app; TearDown publishes nothing again.
  devserver::DemoStore::publish("1.1");
  auto prompt = VersionPrompt::sharedInstance();
  tapRow(SettingViewController::kCheckVersion);
  // The alert is only looked for once the lookup has ended, and settle lets it appear.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !prompt->currentlyChecking(); }, 120));
  settle();
  ASSERT_EQ(pf::AlertView::visibleAlerts().size(), 1u);
  host.render();
  writeSnapshot(host, name("update"));
  const auto alert = pf::AlertView::visibleAlerts().back();
  const pf::Rect box = alert->boxFrame();
  const pf::Pixel inside = host.pixelAt({box.minX() + 6, box.midY()});
  EXPECT_GT(inside.red, 220) << "the light alert box";
  // The bottom-left corner lies outside the alert box, so it shows the dimming.
  const pf::Pixel dimmed = host.pixelAt({4, window->bounds().height() - 4});
  EXPECT_LT(dimmed.red, 200) << "the screen dimmed behind it";
  ASSERT_TRUE(alert->messageLabel());
  EXPECT_TRUE(box.contains(alert->messageLabel()->frame())) << "the notes inside the box";
}

// Faults caught: help pages without a sign of where the learner is among them, and a last page whose
// way out (a clear button over the picture) shows nothing to tap, or shows it where no button is.
TEST_P(StgSnapshotTest, TheHelpPagesShowTheirDotsAndTheLastOneItsButton) {
  ASSERT_TRUE(openSettings());
  tapRow(SettingViewController::kHelp);
  auto help = std::dynamic_pointer_cast<HelpViewController>(centre()->topViewController());
  ASSERT_TRUE(help);
  auto pages = help->scrollView.lock();
  // Only the image views among the scroll view's subviews are pages; their count must match
  // kPageCount.
  std::vector<std::shared_ptr<pf::ImageView>> pictures;
  for (const auto& view : pages->subviews())
    if (auto picture = std::dynamic_pointer_cast<pf::ImageView>(view)) pictures.push_back(picture);
  ASSERT_EQ(pictures.size(), static_cast<size_t>(HelpViewController::kPageCount));
  pf::HeadlessHost host(window);
  // The lowest channel is high only when all three are high, so this measures nearness to white.
  const auto brightness = [&](pf::Point at) {
    const pf::Pixel pixel = host.pixelAt(at);
    return std::min({pixel.red, pixel.green, pixel.blue});
  };
  for (int page = 0; page < HelpViewController::kPageCount; ++page) {
    SCOPED_TRACE(page + 1);
    pages->setContentOffset({pages->bounds().width() * page, 0});
    settle();
    host.render();
    // The dots sit on the picture at y 444 of 480, 16 apart about its middle.
    const pf::Rect shown = pictures[page]->convertRectToView(pictures[page]->bounds(), nullptr);
    // Positions scale from a 320 by 480 picture, and the 2.5 centres six dots. On a 640-wide
    // picture, dot 0 sits 2.5 × 16 × 2 = 80 points left of the middle.
    const auto dot = [&](int index) {
      return pf::Point(shown.midX() + (index - 2.5) * 16 * shown.width() / 320, shown.minY() + 444 * shown.height() / 480);
    };
    for (int index = 0; index < HelpViewController::kPageCount; ++index) {
      // The current page's dot must read above 240, and every other dot below 235.
      if (index == page)
        EXPECT_GT(brightness(dot(index)), 240) << "its own dot filled";
      else
        EXPECT_LT(brightness(dot(index)), 235) << "dot " << index + 1 << " dim";
    }
  }
  // After the loop the last page is showing, with its button.
  writeSnapshot(host, name("help-6-button"));
  const pf::Rect button = help->enterButton()->convertRectToView(help->enterButton()->bounds(), nullptr);
  // Sampled a quarter of the button's height above its centre, inside the button.
  EXPECT_GT(brightness({button.midX(), button.midY() - button.height() / 4}), 240) << "the button drawn under it";
  // Three points outside the left and bottom edges must be darker, so the drawing stops at the
  // button.
  EXPECT_LT(brightness({button.minX() - 3, button.midY()}), 200) << "and not beyond it";
  EXPECT_LT(brightness({button.midX(), button.maxY() + 3}), 200);
}

// The phone and tablet runs share every assertion.
INSTANTIATE_TEST_SUITE_P(Profiles, StgSnapshotTest,
                         ::testing::Values(pf::Screen::Profile::Phone, pf::Screen::Profile::Tablet));

}  // namespace stg_snapshot_test

}  // namespace app
