/*
 * Tests how view controllers and the navigation, tab and modal containers built on them make
 * appearance, containment, layout, rotation and bar calls, and where they place their views. Scene
 * holds the window, a Journal each Page writes its calls to, and a settle function; show puts a
 * root on the window, settles and clears the journal, so a case checks only what its own action
 * writes. AppearanceOrder and Rotation run over case tables; AppearanceOrder splits the journal
 * into entries written at once and those written after the animation. Other tests render through a
 * headless host and read pixels, and several end with the journal helper's balance check.
 */
#include "platform/ui/controllers/ViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/NavigationBar.h"
#include "platform/ui/controls/NavigationItem.h"
#include "platform/ui/controls/TabBar.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/platform/ui/controllers/ControllerJournal.h"

namespace {

using pf::NavigationController;
using pf::TabBarController;
using pf::ViewController;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using Transition = pf::ViewController::ModalTransitionStyle;

// What a case builds on: the key window, the journal, and the controllers it made.
struct Scene {
  // Set in the fixture's SetUp to UiTest's window.
  std::shared_ptr<pf::Window> window;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  // Bound in SetUp to the fixture's settle, so case lambdas given only a Scene can let animations
  // finish.
  std::function<void()> settle;

  // Every page writes to the one journal, so the order across controllers is kept.
  std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, journal); }
  // Built empty and then filled; the last controller is the top. Filling writes each page's
  // willMoveTo parent and didMoveTo parent entries, as StackChangesOffScreenMakeNoAppearanceCalls
  // expects.
  std::shared_ptr<NavigationController> stack(std::vector<std::shared_ptr<ViewController>> controllers) {
    auto navigation = std::make_shared<NavigationController>();
    navigation->setViewControllers(std::move(controllers));
    return navigation;
  }
  // Puts the controller at the window's root and forgets what that wrote.
  void show(const std::shared_ptr<ViewController>& root) {
    window->setRootViewController(root);
    // Settles before clearing, so the root's own appearance entries do not leak into the entries a
    // case checks.
    settle();
    journal->clear();
  }
};

class ViewControllerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Turns view animations on so animated transitions take clock time and their later calls land
    // after the act, in afterAnimation.
    pf::View::setAnimationsEnabled(true);
    scene.window = window;
    // Captures this; scene is a member, so the lambda lives no longer than the fixture.
    scene.settle = [this] { settle(); };
  }
  void TearDown() override {
    window->setRootViewController(nullptr);
    // The orientation, status bar orientation and screen profile set by rotation and popover-style
    // tests are put back to portrait on the phone, so no test sees another's state.
    pf::Device::currentDevice().setOrientation(pf::Device::Orientation::Portrait);
    pf::Application::sharedApplication().setStatusBarOrientation(
        pf::Application::InterfaceOrientation::Portrait);
    pf::Screen::configure(pf::Screen::Profile::Phone);
    UiTest::TearDown();
  }
  // One second past now, which the tests count on being long enough for every transition they
  // start.
  void settle() { runUntil(pf::Clock::now() + 1); }

  Scene scene;
};

struct OrderCase {
  // Also the name of the instantiated test, through the last argument of INSTANTIATE_TEST_SUITE_P.
  const char* name;
  // Builds the scene and answers the action whose journal is checked.
  std::function<std::function<void()>(Scene&)> setUp;
  // Entries written while the action runs; afterAnimation holds those written during the settle
  // that follows.
  std::vector<std::string> atOnce;
  std::vector<std::string> afterAnimation;
};

class AppearanceOrder : public ViewControllerTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(AppearanceOrder, FollowsThePlatformOrder) {
  auto act = GetParam().setUp(scene);
  act();
  // A copy taken before settling, so its size marks where the later entries start.
  const Journal atOnce = *scene.journal;
  settle();
  // With atOnce of 4 entries and 7 in the journal after settling, after holds entries 4 to 6.
  const Journal after(scene.journal->begin() + static_cast<std::ptrdiff_t>(atOnce.size()),
                      scene.journal->end());
  EXPECT_THAT(atOnce, ElementsAreArray(GetParam().atOnce)) << "at once";
  EXPECT_THAT(after, ElementsAreArray(GetParam().afterAnimation)) << "after the animation";
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, AppearanceOrder,
    testing::Values(
        OrderCase{"WindowRoot",
                  [](Scene& s) {
                    auto navigation = s.stack({s.page("A")});
                    // stack() already wrote A's containment entries, so they are cleared before
                    // the action.
                    s.journal->clear();
                    return std::function<void()>(
                        [&s, navigation] { s.window->setRootViewController(navigation); });
                  },
                  {"A load", "A willAppear", "A didAppear"},
                  {}},
        OrderCase{"Push",
                  [](Scene& s) {
                    auto navigation = s.stack({s.page("A")});
                    // A becomes the top at once; B is built after show so its load falls inside
                    // the action.
                    s.show(navigation);
                    auto b = s.page("B");
                    return std::function<void()>(
                        [navigation, b] { navigation->pushViewController(b, true); });
                  },
                  {"B willMoveTo parent", "B load", "A willDisappear animated", "B willAppear animated"},
                  {"A didDisappear animated", "B didAppear animated", "B didMoveTo parent"}},
        OrderCase{"Pop",
                  [](Scene& s) {
                    auto navigation = s.stack({s.page("A"), s.page("B")});
                    // A sat under B when the stack was shown, so its view was never loaded and its
                    // load is written during the pop.
                    s.show(navigation);
                    return std::function<void()>(
                        [navigation] { navigation->popViewControllerAnimated(true); });
                  },
                  {"B willMoveTo none", "A load", "B willDisappear animated", "A willAppear animated"},
                  {"B didDisappear animated", "A didAppear animated", "B didMoveTo none"}},
        OrderCase{
            "PopToRoot",
            [](Scene& s) {
              auto navigation = s.stack({s.page("A"), s.page("B"), s.page("C")});
              // B and C both leave the stack, but only C was showing, so B gets move entries and
              // no appearance calls.
              s.show(navigation);
              return std::function<void()>(
                  [navigation] { navigation->popToRootViewControllerAnimated(true); });
            },
            {"B willMoveTo none", "C willMoveTo none", "A load", "C willDisappear animated",
             "A willAppear animated"},
            {"C didDisappear animated", "A didAppear animated", "B didMoveTo none", "C didMoveTo none"}},
        OrderCase{"Present",
                  [](Scene& s) {
                    auto a = s.page("A");
                    // A page can be the window's root on its own, with no container.
                    s.show(a);
                    auto m = s.page("M");
                    return std::function<void()>([a, m] { a->presentViewController(m, true); });
                  },
                  {"M load", "A willDisappear animated", "M willAppear animated"},
                  {"A didDisappear animated", "M didAppear animated"}},
        OrderCase{"Dismiss",
                  [](Scene& s) {
                    auto a = s.page("A");
                    s.show(a);
                    // Presented without animation and then cleared, so M is already loaded and no
                    // load entry is expected.
                    a->presentViewController(s.page("M"), false);
                    s.journal->clear();
                    return std::function<void()>([a] { a->dismissViewControllerAnimated(true); });
                  },
                  {"M willDisappear animated", "A willAppear animated"},
                  {"M didDisappear animated", "A didAppear animated"}},
        OrderCase{"PartialCurlLeavesThePresenterShowing",
                  [](Scene& s) {
                    auto a = s.page("A");
                    s.show(a);
                    auto m = s.page("M");
                    // A partial curl leaves A showing, so A gets neither willDisappear nor
                    // didDisappear.
                    m->setModalTransitionStyle(Transition::PartialCurl);
                    return std::function<void()>([a, m] { a->presentViewController(m, true); });
                  },
                  {"M load", "M willAppear animated"},
                  {"M didAppear animated"}},
        OrderCase{"TabSwitch",
                  [](Scene& s) {
                    auto tabs = std::make_shared<TabBarController>();
                    tabs->setViewControllers({s.page("A"), s.page("B")});
                    s.show(tabs);
                    // A tab switch is not animated: every entry is written at once and none after.
                    return std::function<void()>([tabs] { tabs->setSelectedIndex(1); });
                  },
                  {"B load", "A willDisappear", "B willAppear", "A didDisappear", "B didAppear"},
                  {}},
        OrderCase{"ChildInTheParentsView",
                  [](Scene& s) {
                    auto parent = s.page("P");
                    auto child = s.page("C");
                    auto hidden = s.page("H");
                    parent->addChildViewController(child);
                    // H is a child whose view is never added to P's view, so it gets no appearance
                    // calls when P shows.
                    parent->addChildViewController(hidden);
                    parent->view()->addSubview(child->view());
                    child->didMoveToParentViewController(parent.get());
                    // Asking for the views loaded P and C, and the clear drops those loads and the
                    // containment entries, leaving only appearance.
                    s.journal->clear();
                    return std::function<void()>([&s, parent] { s.window->setRootViewController(parent); });
                  },
                  {"P willAppear", "C willAppear", "P didAppear", "C didAppear"},
                  {}},
        OrderCase{"ChildRemoved",
                  [](Scene& s) {
                    auto parent = s.page("P");
                    auto child = s.page("C");
                    // C is a child but its view is never put in P's view, so it never appeared and
                    // its removal writes only move entries.
                    parent->addChildViewController(child);
                    s.show(parent);
                    return std::function<void()>([parent, child] {
                      child->willMoveToParentViewController(nullptr);
                      child->removeFromParentViewController();
                    });
                  },
                  {"C willMoveTo none", "C didMoveTo none"},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults caught: layout hooks that never run, run before the view's own layout, or run for the
// layout of a subview.
TEST_F(ViewControllerTest, LayoutHooksFrameTheLayoutOfTheControllersOwnView) {
  // Writes "layout" after the base layout, so the hooks' place around it can be seen.
  struct Logged : pf::View {
    std::vector<std::string>* log = nullptr;
    void layoutSubviews() override {
      pf::View::layoutSubviews();
      log->push_back("layout");
    }
  };
  struct Hooked : ViewController {
    std::vector<std::string> log;
    void loadView() override {
      auto root = std::make_shared<Logged>();
      // The pointer is into the controller's own log; the view is the controller's, so the log
      // outlives every call through it.
      root->log = &log;
      setView(root);
    }
    void viewWillLayoutSubviews() override { log.push_back("will"); }
    void viewDidLayoutSubviews() override { log.push_back("did"); }
  };
  auto controller = std::make_shared<Hooked>();
  scene.show(controller);
  // Showing laid the view out; those entries are dropped.
  controller->log.clear();
  auto child = std::make_shared<pf::View>();
  controller->view()->addSubview(child);
  child->setNeedsLayout();
  child->layoutIfNeeded();
  // Laying out only a subview must not run the controller's hooks.
  EXPECT_THAT(controller->log, IsEmpty());
  controller->view()->setNeedsLayout();
  controller->view()->layoutIfNeeded();
  // will before the view's own layoutSubviews and did after it.
  EXPECT_THAT(controller->log, ElementsAre("will", "layout", "did"));
}

TEST_F(ViewControllerTest, PopDuringPushEndsInAConsistentStack) {
  auto a = scene.page("A"), b = scene.page("B");
  auto navigation = scene.stack({a});
  scene.show(navigation);
  navigation->pushViewController(b, true);
  // A tenth of a second, not settle's full second, so the pop lands while the push is under way.
  runUntil(pf::Clock::now() + 0.1);
  // The pop answers the controller it took off, which is b even mid-push.
  EXPECT_EQ(navigation->popViewControllerAnimated(true), b);
  settle();
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a));
  EXPECT_EQ(a->appearanceState(), ViewController::AppearanceState::Appeared);
  EXPECT_EQ(b->appearanceState(), ViewController::AppearanceState::Disappeared);
  EXPECT_EQ(b->view()->superview(), nullptr);
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_TRUE(a->view()->isDescendantOfView(window.get()));
  // a's view is back at x 0 rather than left where the push's slide put it.
  EXPECT_EQ(a->view()->frame().origin.x, 0);
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

TEST_F(ViewControllerTest, StackOperationsAnswerWhatTheyPopped) {
  auto a = scene.page("A"), b = scene.page("B"), c = scene.page("C"), d = scene.page("D");
  auto navigation = scene.stack({a, b, c});
  scene.show(navigation);
  // d is not on the stack, so nothing is popped.
  EXPECT_THAT(navigation->popToViewController(d, true), IsEmpty());
  // c is already the top, so nothing is popped either.
  EXPECT_THAT(navigation->popToViewController(c, true), IsEmpty());
  navigation->pushViewController(b, false);  // already on the stack
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a, b, c));
  // The popped controllers come back in stack order, lowest first.
  EXPECT_THAT(navigation->popToViewController(a, false), ElementsAre(b, c));
  // At the root there is nothing to pop, and the answer is null.
  EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr);
  navigation->setViewControllers({d, b}, false);
  EXPECT_EQ(navigation->topViewController(), b);
  EXPECT_EQ(b->navigationController(), navigation);
  // a left the stack with setViewControllers, so it loses its navigation controller.
  EXPECT_EQ(a->navigationController(), nullptr);
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

TEST_F(ViewControllerTest, RepeatedPushesAndPopsStayBalanced) {
  auto a = scene.page("A");
  auto navigation = scene.stack({a});
  scene.show(navigation);
  std::vector<std::shared_ptr<Page>> pages{scene.page("B"), scene.page("C"), scene.page("D")};
  // Three animated pushes without settling in between.
  for (auto& p : pages) navigation->pushViewController(p, true);
  navigation->popViewControllerAnimated(true);
  navigation->popToRootViewControllerAnimated(true);
  // D was popped above and is pushed again, so the final stack is a then D.
  navigation->pushViewController(pages[2], true);
  settle();
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a, pages[2]));
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
  EXPECT_EQ(pages[2]->appearanceState(), ViewController::AppearanceState::Appeared);
  // B and C end Disappeared even though their transitions were cut short.
  for (auto& p : {pages[0], pages[1]})
    EXPECT_EQ(p->appearanceState(), ViewController::AppearanceState::Disappeared);
}

// Writes the delegate's calls into the same journal as the pages, so their order relative to
// appearance calls shows.
class Delegate : public pf::NavigationControllerDelegate {
 public:
  explicit Delegate(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void willShowViewController(NavigationController&, ViewController& c, bool) override {
    // Every controller the stack shows in this test is a Page, which is what makes the cast give a
    // name.
    journal_->push_back("delegate willShow " + static_cast<Page&>(c).name());
  }
  void didShowViewController(NavigationController&, ViewController& c, bool) override {
    journal_->push_back("delegate didShow " + static_cast<Page&>(c).name());
  }

 private:
  std::shared_ptr<Journal> journal_;
};

TEST_F(ViewControllerTest, DelegateHearsOfTheNewTopAroundItsAppearance) {
  auto navigation = scene.stack({scene.page("A")});
  auto delegate = std::make_shared<Delegate>(scene.journal);
  navigation->setDelegate(delegate);
  scene.show(navigation);
  navigation->pushViewController(scene.page("B"), true);
  settle();
  // willShow comes after load and before the appearance calls; didShow comes last, after didMoveTo
  // parent.
  EXPECT_THAT(*scene.journal,
              ElementsAre("B willMoveTo parent", "B load", "delegate willShow B", "A willDisappear animated",
                          "B willAppear animated", "A didDisappear animated", "B didAppear animated",
                          "B didMoveTo parent", "delegate didShow B"));
}

TEST_F(ViewControllerTest, StackChangesOffScreenMakeNoAppearanceCalls) {
  auto a = scene.page("A"), b = scene.page("B");
  auto navigation = scene.stack({a});
  // The stack is never put on the window.
  navigation->pushViewController(b, true);
  navigation->popViewControllerAnimated(true);
  // Only containment entries: no load and no appearance call for either page.
  EXPECT_THAT(*scene.journal, ElementsAre("A willMoveTo parent", "A didMoveTo parent", "B willMoveTo parent",
                                          "B didMoveTo parent", "B willMoveTo none", "B didMoveTo none"));
}

TEST_F(ViewControllerTest, HiddenBarGivesItsPlaceToTheTop) {
  auto a = scene.page("A");
  auto navigation = scene.stack({a});
  scene.show(navigation);
  const double height = navigation->view()->bounds().height();
  // Below the bar: y starts at kNavigationBarHeight and the height loses the same amount; 320 is
  // the phone screen's width.
  EXPECT_EQ(a->view()->convertRectToView(a->view()->bounds(), navigation->view().get()),
            pf::Rect(0, NavigationController::kNavigationBarHeight, 320,
                     height - NavigationController::kNavigationBarHeight));
  // Hidden with animation, so the settle lets the bar's slide finish before the frames are read.
  navigation->setNavigationBarHidden(true, true);
  settle();
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_TRUE(navigation->navigationBar()->isHidden());
  // With the bar hidden the top fills the whole stack view.
  EXPECT_EQ(a->view()->convertRectToView(a->view()->bounds(), navigation->view().get()),
            pf::Rect(0, 0, 320, height));
}

// Faults caught: a screen that hides the status bar (a landscape player turning its bars along the
// screen's full height) keeping the 20-point strip out of its view, so its bars are clipped; the strip
// not given back when the status bar shows again.
TEST_F(ViewControllerTest, HidingTheStatusBarGivesItsStripToTheRootStack) {
  auto player = scene.page("A");
  auto navigation = scene.stack({scene.page("B"), player});
  scene.show(navigation);
  // With the bar hidden, the player's view fills the stack's area, so the stack's own frame is
  // what is measured.
  navigation->setNavigationBarHidden(true);
  auto& application = pf::Application::sharedApplication();
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // nullptr converts to window coordinates.
  const auto inWindow = [&] { return player->view()->convertRectToView(player->view()->bounds(), nullptr); };
  // The frames are read with no settle, so the change must reach the stack at once.
  application.setStatusBarHidden(true);
  EXPECT_EQ(inWindow(), screen);
  application.setStatusBarHidden(false);
  EXPECT_EQ(inWindow(), pf::Screen::mainScreen().applicationFrame());
  // With the status bar showing, the view starts kStatusBarHeight down the window.
  EXPECT_EQ(inWindow().minY(), pf::Application::kStatusBarHeight);
}

// Faults caught: a stack whose first top is framed before the stack's own content area is laid out
// (its view squeezed to nothing and grown back askew), so a tab's stack without its bar, inside
// another stack, lays its top out of place; a bar hidden before the view loads still showing.
TEST_F(ViewControllerTest, AStackInTabsInAStackFillsItsTabWithItsBarHidden) {
  auto a = scene.page("A");
  auto inner = std::make_shared<NavigationController>(a);
  // Hidden before the stack's view is loaded.
  inner->setNavigationBarHidden(true);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({inner, scene.page("B")});
  auto outer = std::make_shared<NavigationController>(tabs);
  scene.show(outer);
  const double bar = NavigationController::kNavigationBarHeight;
  const pf::Rect below = pf::Screen::mainScreen().applicationFrame();
  EXPECT_EQ(a->view()->convertRectToView(a->view()->bounds(), nullptr),
            pf::Rect(0, below.minY() + bar, 320, below.height() - bar - TabBarController::kTabBarHeight));
  EXPECT_TRUE(inner->navigationBar()->isHidden());
  auto pushed = scene.page("C");
  inner->pushViewController(pushed, true);
  settle();
  // A pushed top gets the same frame as the root it covers.
  EXPECT_EQ(pushed->view()->frame(), a->view()->frame());
}

TEST_F(ViewControllerTest, ControllerThatHidesTheBottomBarHidesTheTabBarWhilePushed) {
  auto root = scene.page("A"), detail = scene.page("B");
  detail->setHidesBottomBarWhenPushed(true);
  auto navigation = scene.stack({root});
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navigation, scene.page("C")});
  scene.show(tabs);
  const double height = tabs->view()->bounds().height();
  // The tab bar takes kTabBarHeight off the stack's height.
  EXPECT_EQ(navigation->view()->frame().height(), height - TabBarController::kTabBarHeight);
  // Pushed without animation, so the new frames hold at once.
  navigation->pushViewController(detail, false);
  // While detail is on top the stack fills the tabs' view and the tab bar sits at or below its
  // bottom edge.
  EXPECT_EQ(navigation->view()->frame().height(), height);
  EXPECT_GE(tabs->tabBar()->frame().minY(), height);
  navigation->popViewControllerAnimated(false);
  // Popping back to root gives the tab bar its height back.
  EXPECT_EQ(navigation->view()->frame().height(), height - TabBarController::kTabBarHeight);
  EXPECT_EQ(root->tabBarController(), tabs);
  // Both container links hold for a controller in a stack in tabs.
  EXPECT_EQ(root->navigationController(), navigation);
}

// Faults caught: a stack's tab showing an empty item of its own instead of its root screen's title and
// picture; an item set on the stack itself losing to the root's.
TEST_F(ViewControllerTest, AStacksTabShowsItsRootScreensItem) {
  auto courses = scene.page("A"), exams = scene.page("B");
  courses->setTitle("课程");
  // A 4 by 4 bitmap is enough to give the root's item a picture.
  courses->tabBarItem()->setImage(pf::Image::withBitmap(pf::Bitmap::create(4, 4)));
  exams->setTitle("考试");
  auto coursesStack = scene.stack({courses});
  auto examsStack = scene.stack({exams});
  // A distinct item set on the stack itself, kept to compare by pointer.
  auto own = std::make_shared<pf::TabBarItem>(std::string("自己"), nullptr, 7);
  examsStack->setTabBarItem(own);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({coursesStack, examsStack});
  scene.show(tabs);
  // The stack answers its root's item object itself.
  EXPECT_EQ(coursesStack->tabBarItem(), courses->tabBarItem());
  auto bar = std::dynamic_pointer_cast<pf::TabBar>(tabs->tabBar());
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->items().size(), 2u);
  EXPECT_EQ(bar->items()[0]->title(), "课程");
  EXPECT_TRUE(bar->items()[0]->image()) << "the root's picture is not on its tab";
  // An item set on the stack wins over its root's.
  EXPECT_EQ(bar->items()[1], own) << "the stack's own item lost to its root's";
  coursesStack->pushViewController(scene.page("C"), false);
  // After a push the stack still answers its root's item.
  EXPECT_EQ(coursesStack->tabBarItem(), courses->tabBarItem()) << "the tab follows the top, not the root";
}

// Writes the delegate's questions and notices as "should i" and "did i", with i the tab index;
// allow is the answer to each question.
class TabDelegate : public pf::TabBarControllerDelegate {
 public:
  bool allow = true;
  std::vector<std::string> heard;
  bool shouldSelectViewController(TabBarController& tabs, ViewController& c) override {
    heard.push_back("should " + std::to_string(indexOf(tabs, c)));
    return allow;
  }
  void didSelectViewController(TabBarController& tabs, ViewController& c) override {
    heard.push_back("did " + std::to_string(indexOf(tabs, c)));
  }
  static size_t indexOf(TabBarController& tabs, ViewController& c) {
    const auto& all = tabs.viewControllers();
    for (size_t i = 0; i < all.size(); ++i) {
      // Compares by address, since the tabs hold shared pointers and the delegate gets a
      // reference.
      if (all[i].get() == &c) return i;
    }
    // 99 marks a controller not among the tabs.
    return 99;
  }
};

TEST_F(ViewControllerTest, TabSelectionByCodeIsQuietAndByTouchAsksTheDelegate) {
  auto tabs = std::make_shared<TabBarController>();
  auto delegate = std::make_shared<TabDelegate>();
  tabs->setDelegate(delegate);
  auto first = scene.stack({scene.page("A")});
  tabs->setViewControllers({first, scene.page("B"), scene.page("C")});
  scene.show(tabs);
  pf::HeadlessHost host;
  // The tab bar's frame in window coordinates, which is where taps land.
  const pf::Rect bar = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr);
  const auto tapTab = [&](int index) {
    // Three equal tabs: tab i's centre is at width / 3 * (i + 0.5), so on a 320-point bar tab 1 is
    // tapped at x 160.
    host.tap({bar.width() / 3 * (index + 0.5), bar.midY()});
    settle();
  };

  // Selection by code asks and tells the delegate nothing.
  tabs->setSelectedIndex(2);
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  EXPECT_THAT(delegate->heard, IsEmpty());

  tapTab(1);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_THAT(delegate->heard, ElementsAre("should 1", "did 1"));

  delegate->heard.clear();
  delegate->allow = false;
  // The refused tap leaves tab 1 selected and writes only the question.
  tapTab(0);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_THAT(delegate->heard, ElementsAre("should 0"));

  // Tapping the selected stack's tab again takes it back to its root and still tells the delegate.
  delegate->allow = true;
  tabs->setSelectedIndex(0);
  // A page is pushed onto the first tab's stack so there is something to pop.
  first->pushViewController(scene.page("D"), false);
  delegate->heard.clear();
  tapTab(0);
  // Tapping the already selected stack's tab popped it back to its root.
  EXPECT_EQ(first->viewControllers().size(), 1u);
  EXPECT_THAT(delegate->heard, ElementsAre("should 0", "did 0"));
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

TEST_F(ViewControllerTest, DismissedBeforeItsPresentationFinishedLeavesNothingOnScreen) {
  auto a = scene.page("A"), m = scene.page("M");
  scene.show(a);
  bool presentedDone = false, dismissedDone = false;
  a->presentViewController(m, true, [&] { presentedDone = true; });
  // 0.05 s in, so the dismissal starts before the presentation has finished.
  runUntil(pf::Clock::now() + 0.05);
  m->dismissViewControllerAnimated(true, [&] { dismissedDone = true; });
  settle();
  // Both completion blocks still run.
  EXPECT_TRUE(presentedDone);
  EXPECT_TRUE(dismissedDone);
  EXPECT_EQ(m->view()->superview(), nullptr);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(m->presentingViewController(), nullptr);
  // The presenter's view comes back visible after the interrupted presentation.
  EXPECT_FALSE(a->view()->isHidden());
  EXPECT_EQ(a->appearanceState(), ViewController::AppearanceState::Appeared);
  EXPECT_EQ(m->appearanceState(), ViewController::AppearanceState::Disappeared);
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

TEST_F(ViewControllerTest, PresentationLinksAndASecondPresentationRefused) {
  auto a = scene.page("A"), m = scene.page("M"), other = scene.page("O");
  auto navigation = scene.stack({a});
  scene.show(navigation);
  a->presentViewController(m, false);
  // The child presents through the top of its containment.
  EXPECT_EQ(m->presentingViewController(), navigation);
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(navigation->visibleViewController(), m);
  // A full-screen presentation hides the view it covers.
  EXPECT_TRUE(navigation->view()->isHidden());
  // a already has a presentation, so this one is refused and other is left unpresented.
  a->presentViewController(other, false);
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(other->presentingViewController(), nullptr);
  // A controller presented by the presented one goes with it.
  m->presentViewController(other, false);
  EXPECT_EQ(other->presentingViewController(), m);
  // Dismissing from a takes away m and the controller m presented.
  a->dismissViewControllerAnimated(false);
  EXPECT_EQ(other->view()->superview(), nullptr);
  EXPECT_EQ(m->view()->superview(), nullptr);
  EXPECT_FALSE(navigation->view()->isHidden());
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

// Fault caught: the curl moved the presenter up, so its top (a bar, a title) left the screen and its
// lower part showed over the sheet instead.
TEST_F(ViewControllerTest, PartialCurlKeepsThePresentersTopInPlaceAndATapOnItTakesTheCurlDown) {
  auto a = scene.page("A"), sheet = scene.page("S");
  // White presenter, a green bar over its top 44 points and a blue sheet, so each region can be
  // told by its pixel.
  a->view()->setBackgroundColor(pf::Color::white());
  auto bar = std::make_shared<pf::View>(pf::Rect(0, 0, 320, 44));
  bar->setBackgroundColor(pf::Color::green());
  a->view()->addSubview(bar);
  sheet->view()->setBackgroundColor(pf::Color::blue());
  scene.show(a);
  // The presenter's frame in window coordinates before the curl.
  const pf::Rect before = a->view()->convertRectToView(a->view()->bounds(), nullptr);
  sheet->setModalTransitionStyle(Transition::PartialCurl);
  a->presentViewController(sheet, true);
  settle();
  EXPECT_EQ(a->view()->convertRectToView(a->view()->bounds(), nullptr), before) << "the presenter stays where it was";
  pf::HeadlessHost host;
  host.render();
  // Low on the screen the blue sheet shows, with no red.
  EXPECT_EQ(host.pixelAt({160, 470}).blue, 255);
  EXPECT_EQ(host.pixelAt({160, 470}).red, 0);
  // Halfway down the presenter's 44-point bar its green shows.
  EXPECT_EQ(host.pixelAt({160, before.minY() + 22}).green, 255) << "the presenter's top bar shows";
  EXPECT_EQ(host.pixelAt({160, before.minY() + 22}).red, 0);
  // The height of the presenter left showing above the curl: before's height times 1 -
  // kPartialCurlShare.
  const double strip = before.height() * (1 - pf::ViewController::kPartialCurlShare);
  // 4 points above that edge is the white presenter, red 255; 4 below it the blue sheet, red 0.
  EXPECT_EQ(host.pixelAt({160, before.minY() + strip - 4}).red, 255) << "the presenter above the curl";
  EXPECT_EQ(host.pixelAt({160, before.minY() + strip + 4}).red, 0) << "the sheet below it";
  // y 40 is on the presenter's bar, above the curl; the tap takes the curl down.
  host.tap({160, 40});
  settle();
  EXPECT_EQ(a->presentedViewController(), nullptr);
  host.render();
  // With the sheet gone, the white presenter shows at the bottom again.
  EXPECT_EQ(host.pixelAt({160, 470}).red, 255);
  // The presenter is framed to the application frame after the curl.
  EXPECT_EQ(a->view()->frame(), pf::Screen::mainScreen().applicationFrame());
}

struct RotationCase {
  const char* name;
  pf::Screen::Profile profile;
  pf::Device::Orientation device;
  // Whether attemptRotationToDeviceOrientation is expected to turn the interface for this device
  // orientation on this profile.
  bool turns;
};

class Rotation : public ViewControllerTest, public testing::WithParamInterface<RotationCase> {};

TEST_P(Rotation, FollowsTheProfilesOrientations) {
  pf::Screen::configure(GetParam().profile);
  // The window takes the profile's screen bounds before anything is shown.
  window->setFrame(pf::Screen::mainScreen().bounds());
  auto a = scene.page("A");
  auto navigation = scene.stack({a});
  scene.show(navigation);
  pf::Device::currentDevice().setOrientation(GetParam().device);
  // true asks for an animated turn; the answer is whether a turn happened.
  EXPECT_EQ(ViewController::attemptRotationToDeviceOrientation(true), GetParam().turns);
  settle();
  if (!GetParam().turns) {
    // No turn means no rotation calls at all.
    EXPECT_THAT(*scene.journal, IsEmpty());
    return;
  }
  // The journal writes orientations as their integer values.
  const int to = static_cast<int>(GetParam().device);
  EXPECT_THAT(*scene.journal, ElementsAre("A willRotate " + std::to_string(to), "A didRotate from 1"));
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  const bool landscape = pf::Device::isLandscape(GetParam().device);
  // A landscape turn swaps the axes: the stack's width becomes the screen's height.
  EXPECT_EQ(navigation->view()->bounds().width(), landscape ? screen.height() : screen.width());
  EXPECT_EQ(a->view()->bounds().width(), navigation->view()->bounds().width());
}

// The phone turns to landscape but not upside down or face up; the tablet turns both upside down
// and to landscape.
INSTANTIATE_TEST_SUITE_P(Profiles, Rotation,
                         testing::Values(RotationCase{"PhoneLandscape", pf::Screen::Profile::Phone,
                                                      pf::Device::Orientation::LandscapeLeft, true},
                                         RotationCase{"PhoneUpsideDown", pf::Screen::Profile::Phone,
                                                      pf::Device::Orientation::PortraitUpsideDown, false},
                                         RotationCase{"PhoneFaceUp", pf::Screen::Profile::Phone,
                                                      pf::Device::Orientation::FaceUp, false},
                                         RotationCase{"TabletUpsideDown", pf::Screen::Profile::Tablet,
                                                      pf::Device::Orientation::PortraitUpsideDown, true},
                                         RotationCase{"TabletLandscape", pf::Screen::Profile::Tablet,
                                                      pf::Device::Orientation::LandscapeRight, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewControllerTest, MemoryWarningReachesLivingControllers) {
  struct Counting : ViewController {
    int warnings = 0;
    void didReceiveMemoryWarning() override { ++warnings; }
  };
  auto counting = std::make_shared<Counting>();
  // The controller is only made, not shown or held by any container, yet it hears the warning
  // once.
  pf::Application::sharedApplication().receiveMemoryWarning();
  EXPECT_EQ(counting->warnings, 1);
  counting.reset();
  // No Counting is alive now; the test only needs this second warning to run through.
  pf::Application::sharedApplication().receiveMemoryWarning();
}

}  // namespace

namespace {

TEST_F(ViewControllerTest, NavigationStackInTabsDrawsBarsAroundTheTop) {
  auto a = scene.page("A"), b = scene.page("B");
  a->view()->setBackgroundColor(pf::Color::white());
  // 0.6 green is 153 in the rendered pixel, as checked at y 240.
  b->view()->setBackgroundColor(pf::Color::fromRgba(0, 0.6, 0));
  auto navigation = scene.stack({a});
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navigation, scene.page("C")});
  scene.show(tabs);
  navigation->pushViewController(b, true);
  // Half the push duration: the outgoing and incoming tops are both partly on screen.
  runUntil(pf::Clock::now() + NavigationController::kPushDuration / 2);
  pf::HeadlessHost host;
  host.render();
  // Halfway through the push both tops show side by side.
  EXPECT_EQ(host.pixelAt({20, 200}).red, 255);
  EXPECT_EQ(host.pixelAt({300, 200}).red, 0);
  settle();
  // Writes a snapshot only when the environment names a folder.
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/navigation-stack.png");
  host.render();
  // y 42 is inside the navigation bar, below the 20-point status strip.
  EXPECT_GT(host.pixelAt({300, 20 + 22}).red, 200);  // the light navigation bar
  ASSERT_TRUE(std::dynamic_pointer_cast<pf::NavigationBar>(navigation->navigationBar()));
  // One item for each controller on the stack, A and B.
  EXPECT_EQ(std::static_pointer_cast<pf::NavigationBar>(navigation->navigationBar())->items().size(), 2u);
  // The middle of the screen shows B's green, 0.6 of 255.
  EXPECT_EQ(host.pixelAt({160, 240}).green, 153);
  EXPECT_GT(host.pixelAt({160, 480 - 20}).red, 100);  // the tab bar, not the green top beneath
  EXPECT_EQ(host.pixelAt({160, 10}).red, 0);          // the status bar strip stays black
}

}  // namespace

namespace {

// The back item shows the controller below; popping the bar's top item pops its controller too.
TEST_F(ViewControllerTest, BarsShowTheControllersItemsAndTheBackItemPops) {
  auto a = scene.page("A"), b = scene.page("B"), c = scene.page("C");
  a->setTitle("课程");
  auto navigation = scene.stack({a});
  auto tabs = std::make_shared<TabBarController>();
  c->setTitle("我的");
  tabs->setViewControllers({navigation, c});
  scene.show(tabs);
  navigation->pushViewController(b, false);
  auto bar = std::dynamic_pointer_cast<pf::NavigationBar>(navigation->navigationBar());
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->items().size(), 2u);
  ASSERT_TRUE(bar->backItem());
  // The back item carries the title of the controller below the top.
  EXPECT_EQ(bar->backItem()->title(), "课程");
  EXPECT_EQ(bar->topItem(), b->navigationItem());
  // The back button pops the bar's top item: the controller goes with it.
  bar->popNavigationItemAnimated(true);
  settle();
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a));
  // The bar drops the popped item along with its controller.
  EXPECT_EQ(bar->items().size(), 1u);
  auto tabBar = std::dynamic_pointer_cast<pf::TabBar>(tabs->tabBar());
  ASSERT_TRUE(tabBar);
  ASSERT_EQ(tabBar->items().size(), 2u);
  EXPECT_EQ(tabBar->items()[1]->title(), "我的");
  tabs->setSelectedIndex(1);
  // The tab bar's selection follows the selected controller's item.
  EXPECT_EQ(tabBar->selectedItem(), c->tabBarItem());
  EXPECT_TRUE(appearanceBalanced(*scene.journal));
}

using pf::Rect;

// A bar that paints its own background, as an app's branded bar does.
template <typename Bar>
class PaintedBar : public Bar {
 public:
  // Fills the bar's whole bounds orange, red 1, green 0.5, blue 0, whenever a current drawing
  // context exists.
  void drawRect(const pf::Rect&) override {
    if (auto* context = pf::CurrentContext::get()) {
      context->setFillColor(pf::Color::fromRgba(1, 0.5, 0));
      context->fillRect(this->bounds());
    }
  }
};

// A container whose bar is a subclass's own: a painted platform bar or any plain view.
class OwnNavigation : public NavigationController {
 public:
  // true builds the painted platform bar, false a plain blue view.
  explicit OwnNavigation(bool platformBar) : platformBar_(platformBar) {}
 protected:
  // The container places whatever this returns; a plain view has no items and no back button.
  std::shared_ptr<pf::View> makeNavigationBar() override {
    if (platformBar_) return std::make_shared<PaintedBar<pf::NavigationBar>>();
    // The 10 by 10 frame is only a start; the container resizes the bar to its place.
    auto plain = std::make_shared<pf::View>(Rect(0, 0, 10, 10));
    plain->setBackgroundColor(pf::Color::fromRgba(0, 0, 1));
    return plain;
  }
 private:
  bool platformBar_;
};

class OwnTabs : public TabBarController {
 public:
  explicit OwnTabs(bool platformBar) : platformBar_(platformBar) {}
 protected:
  // Same choice for the tab bar: a painted TabBar or a plain blue view.
  std::shared_ptr<pf::View> makeTabBar() override {
    if (platformBar_) return std::make_shared<PaintedBar<pf::TabBar>>();
    auto plain = std::make_shared<pf::View>(Rect(0, 0, 10, 10));
    plain->setBackgroundColor(pf::Color::fromRgba(0, 0, 1));
    return plain;
  }
 private:
  bool platformBar_;
};

TEST_F(ViewControllerTest, ASubclassesOwnBarsTakeTheBarsPlaces) {
  // Runs once with painted platform bars and once with plain views.
  for (bool platformBar : {true, false}) {
    auto a = scene.page("A"), b = scene.page("B"), c = scene.page("C");
    a->setTitle("A");
    for (auto& page : {a, b, c}) page->view()->setBackgroundColor(pf::Color::white());
    auto navigation = std::make_shared<OwnNavigation>(platformBar);
    navigation->setViewControllers({a});
    auto tabs = std::make_shared<OwnTabs>(platformBar);
    tabs->setViewControllers({navigation, c});
    scene.show(tabs);
    navigation->pushViewController(b, false);
    settle();
    // Each bar has its place whatever its kind: the top of the stack and the bottom of the tabs.
    EXPECT_EQ(navigation->navigationBar()->frame(), Rect(0, 0, 320, NavigationController::kNavigationBarHeight));
    // The tabs' view is 460 high, the screen's 480 less the status strip, so the tab bar starts at
    // 460 - kTabBarHeight.
    EXPECT_EQ(tabs->tabBar()->frame(), Rect(0, 460 - TabBarController::kTabBarHeight, 320,
                                            TabBarController::kTabBarHeight));
    // The top fills what the two bars leave: 460 - kNavigationBarHeight - kTabBarHeight.
    EXPECT_EQ(b->view()->frame().height(), 460 - NavigationController::kNavigationBarHeight -
                                               TabBarController::kTabBarHeight);
    pf::HeadlessHost host;
    host.render();
    // Orange from the override, blue from the plain view.
    const pf::Pixel top = host.pixelAt({300, 20 + 4});
    const pf::Pixel bottom = host.pixelAt({2, 480 - 4});
    // Orange reads red 255 and blue 0; the plain blue reads red 0 and blue 255.
    EXPECT_EQ(top.red, platformBar ? 255 : 0) << platformBar;
    EXPECT_EQ(top.blue, platformBar ? 0 : 255) << platformBar;
    EXPECT_EQ(bottom.red, platformBar ? 255 : 0) << platformBar;
    EXPECT_EQ(bottom.blue, platformBar ? 0 : 255) << platformBar;
    if (platformBar) {
      // A platform bar still shows the items and its back item still pops.
      auto bar = std::dynamic_pointer_cast<pf::NavigationBar>(navigation->navigationBar());
      ASSERT_TRUE(bar);
      EXPECT_EQ(bar->items().size(), 2u);
      bar->popNavigationItemAnimated(false);
      settle();
      EXPECT_THAT(navigation->viewControllers(), ElementsAre(a));
      auto tabBar = std::dynamic_pointer_cast<pf::TabBar>(tabs->tabBar());
      ASSERT_TRUE(tabBar);
      EXPECT_EQ(tabBar->items().size(), 2u);
      // Two tabs on 320 points: the second's centre is at x 240, and y 460 is inside the tab bar.
      host.tap({240, 480 - 20});
      settle();
      EXPECT_EQ(tabs->selectedIndex(), 1u);
    } else {
      // A plain view has no items or back button, so the pop and the tab change are made by code.
      navigation->popViewControllerAnimated(false);
      tabs->setSelectedIndex(1);
      settle();
      EXPECT_THAT(navigation->viewControllers(), ElementsAre(a));
      EXPECT_EQ(tabs->selectedIndex(), 1u);
    }
    if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
      host.writePng(std::string(folder) + (platformBar ? "/own-bars.png" : "/plain-bars.png"));
    // Clears the root so the second pass starts with an empty window.
    window->setRootViewController(nullptr);
    settle();
  }
}

}  // namespace
