/*
 * Checks the accessibility store: the label, hint, frame and modal flag kept for each view, and
 * the log of posted notifications. SetUp calls Accessibility::reset() after the UiTest base, so
 * values and posted notifications from an earlier test cannot leak into the next one.
 */
#include "platform/ui/application/Accessibility.h"

#include <gtest/gtest.h>

#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Accessibility;
using Kind = pf::Accessibility::Notification;

class AccessibilityTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Reset after the base setup so every test starts with an empty notification log.
    Accessibility::reset();
  }
};

TEST_F(AccessibilityTest, ValuesBelongToTheirViewAndStartEmpty) {
  auto view = std::make_shared<pf::View>();
  auto other = std::make_shared<pf::View>();
  EXPECT_FALSE(Accessibility::label(*view));
  EXPECT_FALSE(Accessibility::hint(*view));
  EXPECT_FALSE(Accessibility::frame(*view));
  EXPECT_FALSE(Accessibility::viewIsModal(*view));
  // A non-ASCII label checks that the text comes back unchanged.
  Accessibility::setLabel(*view, std::string("关闭"));
  Accessibility::setHint(*view, std::string("Closes the menu"));
  Accessibility::setFrame(*view, pf::Rect{270, 0, 50, 480});
  Accessibility::setViewIsModal(*view, true);
  EXPECT_EQ(Accessibility::label(*view), "关闭");
  EXPECT_EQ(Accessibility::hint(*view), "Closes the menu");
  EXPECT_EQ(Accessibility::frame(*view), (pf::Rect{270, 0, 50, 480}));
  EXPECT_TRUE(Accessibility::viewIsModal(*view));
  // The second view was never given values, so these checks show that values are kept per view and
  // not shared.
  EXPECT_FALSE(Accessibility::label(*other));
  EXPECT_FALSE(Accessibility::viewIsModal(*other));
  // Passing nullopt clears the label back to the unset state.
  Accessibility::setLabel(*view, std::nullopt);
  EXPECT_FALSE(Accessibility::label(*view));
}

TEST_F(AccessibilityTest, AnnouncementsAreRecordedInOrderUntilReset) {
  Accessibility::post(Kind::ScreenChanged);
  Accessibility::post(Kind::Announcement, std::string("Saved"));
  Accessibility::post(Kind::ScreenChanged);
  // ASSERT rather than EXPECT, so the indexing below cannot run past a short log.
  ASSERT_EQ(Accessibility::posted().size(), 3u);
  EXPECT_EQ(Accessibility::posted()[1].kind, Kind::Announcement);
  EXPECT_EQ(Accessibility::posted()[1].argument, "Saved");
  // count tallies by kind: two ScreenChanged posts, and zero for a kind that was never posted.
  EXPECT_EQ(Accessibility::count(Kind::ScreenChanged), 2u);
  EXPECT_EQ(Accessibility::count(Kind::LayoutChanged), 0u);
  Accessibility::reset();
  EXPECT_TRUE(Accessibility::posted().empty());
}

}  // namespace
