// A table screen's selection as the learner comes back to it: the row tapped to open another screen
// is no longer marked when the list shows again, unless the screen keeps its selection on purpose.

#include "platform/ui/controllers/TableViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/TableViewCell.h"
#include "tests/platform/ui/UiTest.h"

namespace table_view_controller_test {

// Ten plain rows.
class Rows : public pf::TableViewController {
 public:
  long numberOfRowsInSection(pf::TableView&, long) override { return 10; }
};

class TableViewControllerTest : public UiTest {
 protected:
  void settle() { runUntil(pf::Clock::now() + 1); }
  // The list's row 2 selected, as a tap leaves it before the next screen shows.
  void select(pf::TableViewController& list) {
    list.tableView()->selectRowAtIndexPath(pf::IndexPath::forRow(2, 0), false, pf::TableView::ScrollPosition::None);
    ASSERT_TRUE(list.tableView()->indexPathForSelectedRow());
  }
};

// Where the list sits, and how the learner leaves it and comes back.
struct Way {
  const char* name;
  bool keeps;
  // Puts the list (its controller or a screen holding it) on the window, and answers the leaving and the
  // coming back.
  std::function<std::pair<std::function<void()>, std::function<void()>>(
      const std::shared_ptr<pf::Window>&, const std::shared_ptr<Rows>&)>
      build;
};

std::pair<std::function<void()>, std::function<void()>> pushAndPop(const std::shared_ptr<pf::Window>& window,
                                                                   const std::shared_ptr<pf::ViewController>& first) {
  auto stack = std::make_shared<pf::NavigationController>(first);
  window->setRootViewController(stack);
  return {[stack] { stack->pushViewController(std::make_shared<pf::ViewController>(), true); },
          [stack] { stack->popViewControllerAnimated(true); }};
}

// Faults caught: a row tapped to open a screen still marked (blue) when the learner comes back to the
// list, by the back button, another tab or a closed modal screen, also where the list is a part of a
// screen; a screen that keeps its selection on purpose (an answer sheet's chosen options) losing it.
TEST_F(TableViewControllerTest, AListClearsItsSelectionWhenItShowsAgainUnlessItKeepsIt) {
  const Way ways[] = {
      {"pushed over and popped", false,
       [](const auto& window, const auto& list) { return pushAndPop(window, list); }},
      {"a part of a screen pushed over and popped", false,
       [](const auto& window, const auto& list) {
         auto screen = std::make_shared<pf::ViewController>();
         screen->addChildViewController(list);
         screen->view()->addSubview(list->view());
         list->didMoveToParentViewController(screen.get());
         return pushAndPop(window, screen);
       }},
      {"another tab and back", false,
       [](const auto& window, const auto& list) {
         auto tabs = std::make_shared<pf::TabBarController>();
         tabs->setViewControllers({list, std::make_shared<pf::ViewController>()});
         window->setRootViewController(tabs);
         return std::pair<std::function<void()>, std::function<void()>>{[tabs] { tabs->setSelectedIndex(1); },
                                                                         [tabs] { tabs->setSelectedIndex(0); }};
       }},
      {"a modal screen closed", false,
       [](const auto& window, const auto& list) {
         auto stack = std::make_shared<pf::NavigationController>(list);
         window->setRootViewController(stack);
         return std::pair<std::function<void()>, std::function<void()>>{
             [stack] { stack->presentViewController(std::make_shared<pf::ViewController>(), true); },
             [stack] { stack->dismissViewControllerAnimated(true); }};
       }},
      {"kept on purpose", true,
       [](const auto& window, const auto& list) {
         list->setClearsSelectionOnViewWillAppear(false);
         return pushAndPop(window, list);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    auto list = std::make_shared<Rows>();
    EXPECT_TRUE(list->clearsSelectionOnViewWillAppear() || way.keeps) << "a list clears it unless told";
    const auto [leave, comeBack] = way.build(window, list);
    settle();
    select(*list);
    const auto cell = list->tableView()->cellForRowAtIndexPath(pf::IndexPath::forRow(2, 0));
    ASSERT_TRUE(cell);
    leave();
    settle();
    EXPECT_TRUE(list->tableView()->indexPathForSelectedRow()) << "the row stays marked while the next screen shows";
    comeBack();
    settle();
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow().has_value(), way.keeps);
    EXPECT_EQ(cell->isSelected(), way.keeps) << "the row as drawn";
    window->setRootViewController(nullptr);
    settle();
  }
}

}  // namespace table_view_controller_test
