/*
 * Checks that stack changes the platform makes by itself, such as a tap on the bar's back button
 * or a pop to root, still pass through a NavigationController subclass's overridden methods.
 * CountingNavigation writes each call's name to calls and then forwards it to the base class. The
 * fixture puts one at the window's root with a titled root page, so its bar is on screen for a
 * headless tap.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::NavigationController;
using pf::ViewController;

// Writes every push and pop that reaches it, then does what the platform does.
class CountingNavigation : public NavigationController {
 public:
  using NavigationController::NavigationController;
  // The name is written before forwarding, so it is in calls whatever the base push then does with
  // the controller.
  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) override {
    calls.push_back("push");
    NavigationController::pushViewController(controller, animated);
  }
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated) override {
    calls.push_back("pop");
    return NavigationController::popViewControllerAnimated(animated);
  }
  // The test expects popToRootViewControllerAnimated, which is not overridden here, to reach this
  // override and write "popTo".
  Stack popToViewController(const std::shared_ptr<ViewController>& controller, bool animated) override {
    calls.push_back("popTo");
    return NavigationController::popToViewController(controller, animated);
  }
  // The stack arrives by value and is moved on to the base.
  void setViewControllers(Stack controllers, bool animated) override {
    calls.push_back("set");
    NavigationController::setViewControllers(std::move(controllers), animated);
  }
  // Names in order of arrival; the test compares the whole sequence at once.
  std::vector<std::string> calls;
};

class NavigationOverrideTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root = std::make_shared<ViewController>();
    root->setTitle("Root");
    // The stack starts with root as its only controller.
    navigation = std::make_shared<CountingNavigation>(root);
    window->setRootViewController(navigation);
    drain();
  }
  void TearDown() override {
    // Clears the window's root before the base teardown, so the stack is let go while the window
    // still exists.
    window->setRootViewController(nullptr);
    UiTest::TearDown();
  }
  std::shared_ptr<ViewController> root;
  std::shared_ptr<CountingNavigation> navigation;
};

// Catches a back button or a pop-to-root that changes the stack around a subclass's override.
TEST_F(NavigationOverrideTest, TheBackButtonAndPopToRootGoThroughTheOverrides) {
  auto second = std::make_shared<ViewController>();
  second->setTitle("Second");
  navigation->pushViewController(second, false);
  // Runs the clock a second so the push has settled before the tap.
  runUntil(pf::Clock::now() + 1);
  pf::HeadlessHost host;
  // x 30 is near the bar's left end, where the back button sits; y is 20 past the status bar strip
  // plus 22 into the navigation bar.
  host.tap({30, 20 + 22});
  runUntil(pf::Clock::now() + 1);
  // The back tap popped second, so the override wrote "pop".
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // The same controller that was popped is pushed again.
  navigation->pushViewController(second, false);
  auto third = std::make_shared<ViewController>();
  navigation->pushViewController(third, false);
  navigation->popToRootViewControllerAnimated(false);
  navigation->setViewControllers({root, second}, false);
  // push from the first push, pop from the back tap, two pushes, popTo from the pop to root, and
  // set from setViewControllers.
  EXPECT_EQ(navigation->calls, (std::vector<std::string>{"push", "pop", "push", "push", "popTo", "set"}));
  // setViewControllers left root and second.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

}  // namespace
