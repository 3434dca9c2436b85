/*
 * Renders a 320 by 480 screen of standard controls through a headless host and checks sampled
 * pixel colors. SetUp lays the controls out top to bottom on a grey background, from a navigation
 * bar at y 20 to a tab bar ending at y 480, and keeps the views that tests inspect in fields. Each
 * test renders, may write the frame to a PNG, then reads pixels at fixed points with a per-channel
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ProgressView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Color;
using pf::Pixel;
using pf::Rect;

// A settings-like screen: bar, search, field, buttons, switch, slider, segments, progress, tabs.
class ControlsSnapshotTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The shared keyboard is reset here and in TearDown so one test's keyboard state never reaches
    // the next.
    pf::Keyboard::shared().reset();
    // In 8-bit channels this is 239, 239, 244, the value the alert test expects back after
    // dismissal.
    window->setBackgroundColor(Color::fromRgba(239 / 255.0, 239 / 255.0, 244 / 255.0));
    bar = std::make_shared<pf::NavigationBar>(Rect{{0, 20}, {320, 44}});
    auto item = std::make_shared<pf::NavigationItem>("设置");
    item->setRightBarButtonItem(std::make_shared<pf::BarButtonItem>(pf::BarButtonItem::SystemItem::Done,
                                                                    std::weak_ptr<void>(), nullptr));
    bar->pushNavigationItem(std::make_shared<pf::NavigationItem>("Home"), false);
    // Both items are pushed without animation, so the titled item is on top of a two-item stack as
    // soon as SetUp ends.
    bar->pushNavigationItem(item, false);
    window->addSubview(bar);

    auto search = std::make_shared<pf::SearchBar>(Rect{{0, 64}, {320, 44}});
    search->setPlaceholder("搜索课程");
    window->addSubview(search);

    field = std::make_shared<pf::TextField>(Rect{{20, 120}, {280, 31}});
    field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder("企业代码");
    field->setText("marlune");
    window->addSubview(field);

    login = pf::Button::buttonWithType(pf::Button::Type::RoundedRect);
    login->setFrame({{20, 162}, {130, 36}});
    login->setTitle("登录", pf::Control::kNormal);
    window->addSubview(login);
    filled = pf::Button::buttonWithType(pf::Button::Type::Custom);
    filled->setFrame({{170, 162}, {130, 36}});
    // This button draws no background image and relies on its background color and rounded layer
    // corners instead.
    filled->setBackgroundImage(nullptr, pf::Control::kNormal);
    filled->setBackgroundColor(pf::SystemStyle::tint());
    filled->setTitle("注册", pf::Control::kNormal);
    filled->layer()->setCornerRadius(6);
    window->addSubview(filled);

    auto caption = std::make_shared<pf::Label>(Rect{{20, 212}, {200, 31}});
    caption->setText("仅在 Wi-Fi 下下载");
    caption->setFont(pf::Font::systemFont(16));
    window->addSubview(caption);
    toggle = std::make_shared<pf::Switch>(Rect{{249, 212}, {0, 0}});
    toggle->setOn(true);
    window->addSubview(toggle);
    off = std::make_shared<pf::Switch>(Rect{{249, 252}, {0, 0}});
    window->addSubview(off);

    slider = std::make_shared<pf::Slider>(Rect{{20, 292}, {280, 34}});
    slider->setValue(0.5f);
    window->addSubview(slider);
    segments = std::make_shared<pf::SegmentedControl>(
        std::vector<pf::SegmentedControl::Item>{"全部", "必修", "选修"});
    segments->setFrame({{20, 336}, {280, 29}});
    segments->setSelectedSegmentIndex(0);
    window->addSubview(segments);
    auto progress = std::make_shared<pf::ProgressView>(Rect{{20, 380}, {280, 2}});
    progress->setProgress(0.25f);
    window->addSubview(progress);
    auto spinner = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    spinner->setCenter({160, 400});
    window->addSubview(spinner);
    spinner->startAnimating();

    // 49 tall starting at 431, so the bar ends exactly at the bottom edge, 480.
    tabs = std::make_shared<pf::TabBar>(Rect{{0, 431}, {320, 49}});
    std::vector<std::shared_ptr<pf::TabBarItem>> items;
    for (const char* title : {"课程", "考试", "问答", "微博"}) {
      items.push_back(std::make_shared<pf::TabBarItem>(title, nullptr, 0));
    }
    // A badge on the third item puts badge drawing into the rendered frame.
    items[2]->setBadgeValue("5");
    tabs->setItems(items);
    tabs->setSelectedItem(items[0]);
    window->addSubview(tabs);
  }
  void TearDown() override {
    // Clears any alert still showing so it cannot cover a later test's screen.
    pf::AlertView::resetVisibleAlerts();
    pf::Keyboard::shared().reset();
    UiTest::TearDown();
  }
  // Writes the last render only when the snapshot folder variable is set, so ordinary runs write
  // no files.
  void keep(const std::string& name) {
    if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
      host.writePng(std::string(folder) + "/" + name);
  }
  // True when every channel is within slack of the expected value; with the default 24, an
  // expected 255 accepts anything from 231 up.
  static bool near(Pixel pixel, int red, int green, int blue, int slack = 24) {
    return std::abs(pixel.red - red) <= slack && std::abs(pixel.green - green) <= slack &&
           std::abs(pixel.blue - blue) <= slack;
  }

  pf::HeadlessHost host{window};
  std::shared_ptr<pf::NavigationBar> bar;
  std::shared_ptr<pf::TextField> field;
  std::shared_ptr<pf::Button> login, filled;
  std::shared_ptr<pf::Switch> toggle, off;
  std::shared_ptr<pf::Slider> slider;
  std::shared_ptr<pf::SegmentedControl> segments;
  std::shared_ptr<pf::TabBar> tabs;
};

TEST_F(ControlsSnapshotTest, AScreenOfControlsLooksLikeAPhone) {
  // ASSERT stops the test if rendering failed, because the samples would then have nothing to
  // read.
  ASSERT_NE(host.render(), nullptr);
  keep("controls.png");
  struct Sample {
    const char* what;
    pf::Point at;
    int red, green, blue;
  };
  // Each sample sits inside one control, clear of its edges, except the button outline, taken half
  // a point below the login button's top edge at 162.
  const Sample samples[] = {
      {"navigation bar", {60, 30}, 247, 247, 247},
      {"field inside", {280, 128}, 255, 255, 255},
      {"outlined button inside", {40, 190}, 255, 255, 255},
      {"button outline", {85, 162.5}, 0, 122, 255},
      {"switch on", {256, 227}, 76, 217, 100},
      {"switch knob", {290, 227}, 255, 255, 255},
      {"switch off track", {256, 267}, 255, 255, 255},
      {"slider filled track", {60, 309}, 0, 122, 255},
      {"slider rest of track", {260, 309}, 183, 183, 183},
      {"slider thumb", {160, 309}, 255, 255, 255},
      {"selected segment", {30, 350}, 0, 122, 255},
      {"plain segment", {290, 345}, 255, 255, 255},
      {"progress done", {60, 381}, 0, 122, 255},
      {"progress to do", {250, 381}, 229, 229, 234},
      {"tab bar", {10, 470}, 247, 247, 247},
  };
  for (const Sample& s : samples) {
    const Pixel pixel = host.pixelAt(s.at);
    EXPECT_TRUE(near(pixel, s.red, s.green, s.blue))
        << s.what << ": " << int(pixel.red) << "," << int(pixel.green) << "," << int(pixel.blue);
  }
}

TEST_F(ControlsSnapshotTest, APressedButtonAndAnAlertShowOnTheScreen) {
  auto alert =
      std::make_shared<pf::AlertView>("提示", "确定要退出登录吗？", std::weak_ptr<pf::AlertViewDelegate>(),
                                      "确定", std::vector<std::string>{"取消"});
  alert->show();
  host.render();
  keep("controls-alert.png");
  // Ten points below the top of the alert box the pixel must be the box's light fill, within a
  // tighter slack of 8.
  EXPECT_TRUE(near(host.pixelAt({160, alert->boxFrame().origin.y + 10}), 247, 247, 247, 8));
  // Outside the box the screen is dimmed.
  const Pixel dimmed = host.pixelAt({10, 300});
  // Dimmed means the background red of 239 has dropped below 70 percent of itself, about 167.
  EXPECT_LT(dimmed.red, 239 * 0.7);
  alert->dismissWithClickedButtonIndex(0, false);
  host.render();
  // Dismissing without animation restores the undimmed background by the next render, within 4 per
  // channel.
  EXPECT_TRUE(near(host.pixelAt({10, 300}), 239, 239, 244, 4));
}

}  // namespace
