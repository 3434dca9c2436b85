/*
 * Checks appearance proxies: values set through Appearance::of<T>() reach views of T when they
 * enter a window, after the view's constructor has set its own defaults. AppearanceTinted counts
 * its setTint calls, so a test can tell how often a proxy value was replayed. TearDown resets the
 * registry so that no test's proxy values reach views in later tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/application/Appearance.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "tests/platform/ui/UiTest.h"

namespace {

class AppearanceTinted : public pf::View {
  PF_OBJECT(AppearanceTinted, pf::View)
  AppearanceTinted() { setTint(pf::Color::green()); }
  void setTint(pf::Color color) {
    tint = color;
    // Counts every call, the constructor's included, so the number of replays can be checked.
    ++sets;
  }
  void setWidth(double value) { width = value; }
  pf::Color tint;
  double width = 0;
  int sets = 0;
};

class AppearanceTintedMore : public AppearanceTinted {
  PF_OBJECT(AppearanceTintedMore, AppearanceTinted)
};

class AppearanceTest : public UiTest {
 protected:
  void TearDown() override {
    // Reset before the base teardown, so registered setters never reach views in the next test.
    pf::Appearance::reset();
    UiTest::TearDown();
  }
};

TEST_F(AppearanceTest, ValuesReachViewsOnTheirWayIntoAWindowAfterTheirOwnDefaults) {
  pf::Appearance::of<AppearanceTinted>().set(&AppearanceTinted::setTint, pf::Color::lightGray());
  auto view = std::make_shared<AppearanceTinted>();
  EXPECT_EQ(view->tint, pf::Color::green()) << "nothing changes before the view is shown";
  auto holder = std::make_shared<pf::View>();
  holder->addSubview(view);
  EXPECT_EQ(view->tint, pf::Color::green());
  // Adding holder carries view into the window with it, so the replay also reaches views nested in
  // an added subtree.
  window->addSubview(holder);
  EXPECT_EQ(view->tint, pf::Color::lightGray()) << "a view inside a subtree added to the window";
}

TEST_F(AppearanceTest, ReplayedOnceAndTheLatestValueOfASetterWins) {
  auto proxy = pf::Appearance::of<AppearanceTinted>();
  // Fifty red sets and then one lightGray set: the checks below expect one replay, with lightGray,
  // so repeated sets of one setter replace each other rather than queue.
  for (int i = 0; i < 50; ++i) proxy.set(&AppearanceTinted::setTint, pf::Color::red());
  proxy.set(&AppearanceTinted::setTint, pf::Color::lightGray());
  proxy.set(&AppearanceTinted::setWidth, 3.0);
  auto view = std::make_shared<AppearanceTinted>();
  window->addSubview(view);
  EXPECT_EQ(view->sets, 2) << "the constructor and one replay, however often the proxy was set";
  EXPECT_EQ(view->tint, pf::Color::lightGray());
  EXPECT_EQ(view->width, 3.0);
  view->setTint(pf::Color::blue());
  // After removal and a second addition the replay does not run again, so the blue that the view
  // set itself survives.
  view->removeFromSuperview();
  window->addSubview(view);
  EXPECT_EQ(view->tint, pf::Color::blue()) << "a second trip into a window keeps the view's own value";
}

TEST_F(AppearanceTest, SubclassesInheritAndTheNearerClassWins) {
  // The subclass proxy is set before the base one, yet more still ends up red, so the nearer class
  // wins whatever the order; width still comes through from the base class.
  pf::Appearance::of<AppearanceTintedMore>().set(&AppearanceTinted::setTint, pf::Color::red());
  pf::Appearance::of<AppearanceTinted>().set(&AppearanceTinted::setTint, pf::Color::lightGray());
  pf::Appearance::of<AppearanceTinted>().set(&AppearanceTinted::setWidth, 4.0);
  auto more = std::make_shared<AppearanceTintedMore>();
  auto plain = std::make_shared<AppearanceTinted>();
  auto label = std::make_shared<pf::Label>();
  window->addSubview(more);
  window->addSubview(plain);
  window->addSubview(label);
  EXPECT_EQ(more->tint, pf::Color::red());
  EXPECT_EQ(more->width, 4.0);
  EXPECT_EQ(plain->tint, pf::Color::lightGray());
}

}  // namespace
