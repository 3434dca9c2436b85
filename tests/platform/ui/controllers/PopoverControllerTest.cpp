/*
 * Tests popovers on the tablet screen profile: construction is refused on the phone profile, the
 * box is placed beside its target by the allowed arrow directions, an outside tap asks the
 * delegate while a dismissal by code does not, and releasing the controller takes its views away.
 * The fixture switches to the tablet profile, sizes the window to that screen and adds a full-size
 * root view to present from; TearDown switches back to the phone profile. Page writes its load and
 * appearance calls by name to the shared Journal, which the delegate test compares in full.
 */
#include "platform/ui/controllers/PopoverController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Error.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/platform/ui/controllers/ControllerJournal.h"

namespace {

using pf::PopoverController;
using testing::ElementsAre;

// Writes "should" and "did" as the popover asks and tells it; allow is the answer to each
// outside-tap question.
class Listener : public pf::PopoverControllerDelegate {
 public:
  bool allow = true;
  std::vector<std::string> heard;
  bool popoverControllerShouldDismissPopover(PopoverController&) override {
    heard.push_back("should");
    return allow;
  }
  void popoverControllerDidDismissPopover(PopoverController&) override { heard.push_back("did"); }
};

class PopoverControllerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The profile is set before the window is framed, so the window takes the tablet screen's
    // bounds.
    pf::Screen::configure(pf::Screen::Profile::Tablet);
    window->setFrame(pf::Screen::mainScreen().bounds());
    root = std::make_shared<pf::View>(window->bounds());
    window->addSubview(root);
  }
  void TearDown() override {
    // Puts the phone profile back so later tests start from it.
    pf::Screen::configure(pf::Screen::Profile::Phone);
    UiTest::TearDown();
  }
  std::shared_ptr<pf::View> root;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(PopoverControllerTest, OnlyTheTabletHasPopovers) {
  pf::Screen::configure(pf::Screen::Profile::Phone);
  // The fixture chose the tablet, so the profile is switched here before the constructor runs; the
  // constructor throws ContractViolation on the phone profile.
  EXPECT_THROW(PopoverController(std::make_shared<pf::ViewController>()), pf::ContractViolation);
}

TEST_F(PopoverControllerTest, BoxSitsBesideItsTargetByTheAllowedArrows) {
  struct Case {
    pf::Rect target;
    unsigned allowed;
    unsigned arrow;
  };
  // With any arrow allowed, a target at the top left gets Up and a small one near the bottom (y
  // 900 of 1024) gets Down; with only Left or Right allowed, a target at x 10 gets Left and one at
  // x 700 gets Right.
  const Case cases[] = {
      {pf::Rect(0, 0, 300, 300), PopoverController::kArrowDirectionAny, PopoverController::kArrowDirectionUp},
      {pf::Rect(300, 900, 40, 40), PopoverController::kArrowDirectionAny,
       PopoverController::kArrowDirectionDown},
      {pf::Rect(10, 400, 40, 40),
       PopoverController::kArrowDirectionLeft | PopoverController::kArrowDirectionRight,
       PopoverController::kArrowDirectionLeft},
      {pf::Rect(700, 400, 40, 40),
       PopoverController::kArrowDirectionLeft | PopoverController::kArrowDirectionRight,
       PopoverController::kArrowDirectionRight},
  };
  for (const auto& c : cases) {
    // A fresh popover per case, so no case inherits the last one's placement.
    auto popover = std::make_shared<PopoverController>(std::make_shared<pf::ViewController>());
    popover->setPopoverContentSize({300, 400});
    popover->presentPopoverFromRect(c.target, root, c.allowed, false);
    EXPECT_EQ(popover->popoverArrowDirection(), c.arrow);
    const pf::Rect box = popover->popoverView()->frame();
    // The streamed arrow names the failing case.
    EXPECT_FALSE(box.intersects(c.target)) << c.arrow;
    // 768 by 1024 is the tablet screen in portrait; the box must stay wholly on it.
    EXPECT_TRUE(pf::Rect(0, 0, 768, 1024).contains(box)) << c.arrow;
    // The box is the content size plus kBorder on each side: 300 wide content gives 300 + 2 *
    // kBorder.
    EXPECT_EQ(box.size,
              (pf::Size{300 + 2 * PopoverController::kBorder, 400 + 2 * PopoverController::kBorder}));
  }
}

TEST_F(PopoverControllerTest, TouchOutsideAsksTheDelegateWhileDismissingByCodeDoesNot) {
  auto content = std::make_shared<Page>("P", journal);
  auto popover = std::make_shared<PopoverController>(content);
  auto listener = std::make_shared<Listener>();
  popover->setDelegate(listener);
  popover->presentPopoverFromRect(pf::Rect(0, 0, 300, 300), root, PopoverController::kArrowDirectionAny,
                                  true);
  // Lets the animated presentation finish before checking where the content's view is.
  runUntil(pf::Clock::now() + 1);
  EXPECT_TRUE(content->view()->isDescendantOfView(window.get()));
  pf::HeadlessHost host;
  // With allow false, the tap outside asks the delegate, is refused, and the popover stays.
  listener->allow = false;
  // Bottom right of the screen, well away from the box shown beside the top-left target.
  host.tap({700, 1000});
  EXPECT_TRUE(popover->isPopoverVisible());
  listener->allow = true;
  host.tap({700, 1000});
  runUntil(pf::Clock::now() + 1);
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_FALSE(content->view()->isDescendantOfView(window.get()));
  // One "should" for each tap, and "did" only after the tap that was allowed.
  EXPECT_THAT(listener->heard, ElementsAre("should", "should", "did"));

  listener->heard.clear();
  popover->presentPopoverFromRect(pf::Rect(0, 0, 300, 300), root, PopoverController::kArrowDirectionAny,
                                  false);
  // Dismissing by code makes no delegate calls, as the empty heard list checks.
  popover->dismissPopoverAnimated(false);
  EXPECT_TRUE(listener->heard.empty());
  // The first showing was animated and the second not, so only its first four entries carry
  // "animated"; load appears once since the view stays loaded.
  EXPECT_THAT(*journal, ElementsAre("P load", "P willAppear animated", "P didAppear animated",
                                    "P willDisappear animated", "P didDisappear animated", "P willAppear",
                                    "P didAppear", "P willDisappear", "P didDisappear"));
}

TEST_F(PopoverControllerTest, ReleasedPopoverLeavesNothingOnScreen) {
  auto content = std::make_shared<pf::ViewController>();
  auto popover = std::make_shared<PopoverController>(content);
  popover->presentPopoverFromRect(pf::Rect(0, 0, 10, 10), root, PopoverController::kArrowDirectionAny, false);
  // The window's subview count with the popover up.
  const size_t shown = window->subviews().size();
  popover.reset();
  // Releasing the shown controller must take two views away from the window.
  EXPECT_EQ(window->subviews().size(), shown - 2);
  // The content is told it disappeared even though nothing dismissed it.
  EXPECT_EQ(content->appearanceState(), pf::ViewController::AppearanceState::Disappeared);
}

}  // namespace
