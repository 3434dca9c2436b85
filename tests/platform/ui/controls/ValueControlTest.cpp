/*
 * Tests for value controls and indicator views. Each test drives a control with the headless
 * host's taps and drags or with plain setters, then checks the values reported through watch and
 * the control's final state. The fixture's values vector is shared by every watch action and holds
 * each reported value as a double, so tests that reuse it across cases clear it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ProgressView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Control;
using pf::Rect;

class ValueControlTest : public UiTest {
 protected:
  // Counts value-changed events of the control, noting the value each time.
  template <typename T, typename Read>
  void watch(T& control, Read read) {
    // The action casts the sender back to T so read can use the concrete control's accessors. It
    // captures this, so the fixture must outlive any control that still carries the action.
    control.addAction(
        [this, read](Control& sender, unsigned) { values.push_back(read(static_cast<T&>(sender))); },
        Control::kValueChanged);
  }
  // Sends synthetic touches into the fixture's window. Every touch-driven test first adds its
  // control as a subview of that window.
  pf::HeadlessHost host{window};
  // One reading is appended per value-changed event. Readings are converted to double so sliders,
  // switches, segment indexes and pages fit one list.
  std::vector<double> values;
};

TEST_F(ValueControlTest, AContinuousSliderReportsAsItMovesAReleasedOneOnlyAtTheEnd) {
  struct Case {
    const char* name;
    bool continuous;
    std::vector<pf::Point> path;
    size_t minEvents, maxEvents;  // a drag moves through many points on its way
    double lastValue;
  };
  // Track from x 34 to 286 (the thumb's half width in from each end of 20...300).
  const std::vector<Case> cases = {
      {"continuous drag", true, {{34, 100}, {97, 100}, {160, 100}, {286, 100}}, 10, 100, 1.0},
      {"released drag", false, {{34, 100}, {97, 100}, {160, 100}, {286, 100}}, 1, 1, 1.0},
      {"released back where it began", false, {{34, 100}, {160, 100}, {34, 100}}, 0, 0, 0.0},
      {"dragged past the end stays in range", true, {{160, 100}, {900, 100}}, 2, 12, 1.0},
  };
  // Each case gets a fresh slider. The round-trip case expects 0 with no events, so a new slider
  // starts at 0. With the track running 34 to 286, x 160 maps to (160 − 34) / 252 = 0.5 and x 286
  // to 1.0. The last case drags to x 900, far past the track, and still expects exactly 1.0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto slider = std::make_shared<pf::Slider>(Rect{{20, 80}, {280, 40}});
    window->addSubview(slider);
    slider->setContinuous(c.continuous);
    values.clear();
    watch(*slider, [](pf::Slider& s) { return static_cast<double>(s.value()); });
    // Over 0.2 seconds the drag also passes through points between the listed ones. That is why a
    // continuous drag allows 10 to 100 events rather than one per listed point.
    host.drag(c.path, 0.2);
    EXPECT_GE(values.size(), c.minEvents);
    EXPECT_LE(values.size(), c.maxEvents);
    // Every continuous path only moves right, so reported values must rise. No two equal
    // neighbours means no event fired without a change.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(std::adjacent_find(values.begin(), values.end()) == values.end());  // each a real change
    EXPECT_NEAR(slider->value(), c.lastValue, 1e-6);
    // Guarded because the round-trip case reports nothing: a released drag that ends where it
    // began is no change.
    if (!values.empty()) EXPECT_NEAR(values.back(), c.lastValue, 1e-6);
    // Removed so the next case's drag reaches only its own new slider.
    slider->removeFromSuperview();
  }
}

TEST_F(ValueControlTest, ASliderKeepsItsValueInsideItsRange) {
  pf::Slider slider;
  slider.setMinimumValue(10);
  slider.setMaximumValue(20);
  // Clamping applies both on set and when the range shrinks. 25 becomes the maximum 20, lowering
  // the maximum to 15 pulls the value down with it, and −3 rises to the minimum 10.
  slider.setValue(25);
  EXPECT_EQ(slider.value(), 20);
  slider.setMaximumValue(15);
  EXPECT_EQ(slider.value(), 15);
  slider.setValue(-3);
  EXPECT_EQ(slider.value(), 10);
}

TEST_F(ValueControlTest, ASwitchFlipsOnATapAndNotWhenSetByCode) {
  auto toggle = std::make_shared<pf::Switch>(Rect{{100, 100}, {200, 200}});
  // The requested 200 by 200 size is not kept; a switch takes its fixed kSize.
  EXPECT_EQ(toggle->frame().size, pf::Switch::kSize);
  window->addSubview(toggle);
  watch(*toggle, [](pf::Switch& s) { return s.isOn() ? 1.0 : 0.0; });
  // Setting by code reports nothing, so the first recorded value, 0, comes from the tap that turns
  // it off.
  toggle->setOn(true);
  host.tap({120, 115});
  host.tap({120, 115});
  EXPECT_THAT(values, testing::ElementsAre(0.0, 1.0));
}

TEST_F(ValueControlTest, SegmentsSelectOnATapAndAMomentaryControlKeepsNone) {
  auto segments =
      std::make_shared<pf::SegmentedControl>(std::vector<pf::SegmentedControl::Item>{"博客", "用户", "话题"});
  // Three segments share 300 points from x 10, so each is 100 wide: x 20 lands in index 0, x 160
  // in index 1 and x 300 in index 2.
  segments->setFrame({{10, 100}, {300, 29}});
  window->addSubview(segments);
  watch(*segments, [](pf::SegmentedControl& s) { return static_cast<double>(s.selectedSegmentIndex()); });
  host.tap({160, 110});
  host.tap({160, 110});  // the selected one again: no change
  // With segment 2 disabled, the tap at x 300 reports nothing and index 1 stays selected.
  segments->setEnabled(false, 2);
  host.tap({300, 110});
  EXPECT_THAT(values, testing::ElementsAre(1.0));
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  // In momentary mode a tap still reports the touched index, but afterwards the selection reads
  // kNoSegment, with no second event.
  segments->setMomentary(true);
  host.tap({20, 110});
  EXPECT_THAT(values, testing::ElementsAre(1.0, 0.0));
  EXPECT_EQ(segments->selectedSegmentIndex(), pf::SegmentedControl::kNoSegment);
  // Later segments shift down one index when an earlier one is removed.
  segments->removeSegmentAtIndex(0);
  EXPECT_EQ(segments->titleForSegmentAtIndex(0), "用户");
}

TEST_F(ValueControlTest, APageControlStepsTowardsTheTap) {
  auto pages = std::make_shared<pf::PageControl>(Rect{{0, 400}, {320, 36}});
  window->addSubview(pages);
  pages->setNumberOfPages(3);
  watch(*pages, [](pf::PageControl& p) { return static_cast<double>(p.currentPage()); });
  // Each tap near the right end advances one page (0 to 1, then 1 to 2). The third tap is on the
  // last page and reports nothing. The tap at x 10 steps back to 1.
  host.tap({300, 418});
  host.tap({300, 418});
  host.tap({300, 418});  // already on the last page
  host.tap({10, 418});
  EXPECT_THAT(values, testing::ElementsAre(1.0, 2.0, 1.0));
  // Shrinking to one page pulls current page 1 back to 0.
  pages->setNumberOfPages(1);
  EXPECT_EQ(pages->currentPage(), 0);
}

TEST_F(ValueControlTest, ProgressStaysBetweenZeroAndOne) {
  pf::ProgressView progress;
  // NaN is kept as 0, which also lets EXPECT_EQ compare it, since NaN never equals itself.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {2, 1}, {-1, 0}, {NAN, 0}}) {
    progress.setProgress(given);
    EXPECT_EQ(progress.progress(), kept);
  }
}

TEST_F(ValueControlTest, AnActivityIndicatorTurnsWhileAnimatingAndHidesWhenStopped) {
  auto spinner = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
  // The frame size is fixed by the style, not passed in.
  EXPECT_EQ(spinner->frame().size, (pf::Size{20, 20}));
  // Hidden before it starts, because hidesWhenStopped is on by default; the last two lines show
  // this.
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  runUntil(pf::Clock::now() + 0.5);
  EXPECT_EQ(spinner->phase(), 6);
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  runUntil(pf::Clock::now() + 0.5);
  // Once stopped, the phase stays where it was however long the loop runs.
  EXPECT_EQ(spinner->phase(), 6);
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
}

}  // namespace
