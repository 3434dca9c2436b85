/*
 * Tests that BaseTableView links the text fields in its header form. It gives each visible field
 * Next, and the last one Done. It becomes the delegate of fields that have none, moves the typing
 * down on Return and ends it at the last field. It makes room for the keyboard with its insets and
 * ends the typing on a touch. Each test first lays out the fixture's table, which fills the
 * window, has a data source with no rows and has a tall header view that holds one row per field.
 */
#include "ui/base/BaseTableView.h"

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/textinput/Keyboard.h"
#include "tests/platform/ui/UiTest.h"

namespace ui {

namespace {

// An empty delegate that exists only to be told apart from the table, which must not replace it.
class OwnFieldDelegate : public pf::TextFieldDelegate {};

// A form in the table's header, no rows.
class HeaderOnly : public pf::TableViewDataSource {
 public:
  // With no rows, every field the table finds lies in the header view.
  long numberOfRowsInSection(pf::TableView&, long) override { return 0; }
  std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) override {
    return nullptr;
  }
};

class BaseTableViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    table = std::make_shared<BaseTableView>(window->bounds());
    form = std::make_shared<pf::View>(pf::Rect{{0, 0}, {320, 1000}});
    // The source is shared with the table here. The fixture keeps the only other reference, so the
    // source lives as long as the test.
    table->setDataSource(source);
    table->setTableHeaderView(form);
    window->addSubview(table);
  }
  // A field in its own row of the form, so the search goes through the tree.
  std::shared_ptr<pf::TextField> addField(double top) {
    // The row starts 5 points above top and the field sits 5 points into the row, so the field's
    // top in form coordinates is top. For example, addField(50) gives a field spanning 50 to 80.
    auto row = std::make_shared<pf::View>(pf::Rect{{0, top - 5}, {320, 40}});
    auto field = std::make_shared<pf::TextField>(pf::Rect{{10, 5}, {300, 30}});
    row->addSubview(field);
    form->addSubview(row);
    return field;
  }
  std::shared_ptr<BaseTableView> table;
  std::shared_ptr<pf::View> form;
  std::shared_ptr<HeaderOnly> source = std::make_shared<HeaderOnly>();
};

TEST_F(BaseTableViewTest, ReturnMovesDownTheFormAndTheLastFieldEndsTheTyping) {
  auto a = addField(10);
  auto b = addField(50);
  // C ties with B on height, so it takes Done only if equal heights are ordered by their place in
  // the view tree.
  auto c = addField(50);  // level with B, later in the tree
  table->layoutIfNeeded();
  EXPECT_EQ(a->returnKeyType(), pf::ReturnKeyType::Next);
  EXPECT_EQ(b->returnKeyType(), pf::ReturnKeyType::Next);
  EXPECT_EQ(c->returnKeyType(), pf::ReturnKeyType::Done);
  // The delegate is held weakly, so it is locked and compared as a raw pointer through the
  // delegate interface.
  EXPECT_EQ(a->delegate().lock().get(), static_cast<pf::TextFieldDelegate*>(table.get()));

  pf::HeadlessHost host(window);
  // The point is inside A's bounds, converted to window coordinates, so the tap lands on the
  // field.
  host.tap(a->convertPointToView({50, 15}, nullptr));
  ASSERT_TRUE(a->isFirstResponder());
  ASSERT_TRUE(host.pressReturn());
  EXPECT_TRUE(b->isFirstResponder());
  ASSERT_TRUE(host.pressReturn());
  EXPECT_TRUE(c->isFirstResponder());
  ASSERT_TRUE(host.pressReturn());  // C does not bounce back to B
  EXPECT_FALSE(c->isFirstResponder());
  EXPECT_FALSE(b->isFirstResponder());
  EXPECT_FALSE(pf::Keyboard::shared().isVisible());
}

TEST_F(BaseTableViewTest, TheLastOfTwoFieldsGetsDoneAndResignsOnReturn) {
  auto a = addField(10);
  auto b = addField(50);
  auto hiddenRow = std::make_shared<pf::View>(pf::Rect{{0, 90}, {320, 40}});
  hiddenRow->addSubview(std::make_shared<pf::TextField>(pf::Rect{{10, 5}, {300, 30}}));
  // The field in the hidden row has to be skipped, which leaves B as the last field and gives it
  // Done.
  hiddenRow->setHidden(true);
  form->addSubview(hiddenRow);
  table->layoutIfNeeded();
  EXPECT_EQ(a->returnKeyType(), pf::ReturnKeyType::Next);
  EXPECT_EQ(b->returnKeyType(), pf::ReturnKeyType::Done);
  ASSERT_TRUE(b->becomeFirstResponder());
  pf::HeadlessHost host(window);
  ASSERT_TRUE(host.pressReturn());
  EXPECT_FALSE(b->isFirstResponder());
}

TEST_F(BaseTableViewTest, AFieldWithItsOwnDelegateKeepsItAndItsReturnKey) {
  auto own = std::make_shared<OwnFieldDelegate>();
  auto a = addField(10);
  a->setDelegate(own);
  a->setReturnKeyType(pf::ReturnKeyType::Search);
  auto b = addField(50);
  table->layoutIfNeeded();
  EXPECT_EQ(a->delegate().lock(), own);
  EXPECT_EQ(a->returnKeyType(), pf::ReturnKeyType::Search);
  EXPECT_EQ(b->delegate().lock().get(), static_cast<pf::TextFieldDelegate*>(table.get()));
}

TEST_F(BaseTableViewTest, MovingBetweenFieldsThenHidingGivesBackTheInset) {
  table->setContentInset({64, 0, 0, 0});
  table->setScrollIndicatorInsets({64, 0, 0, 0});
  auto a = addField(200);
  auto b = addField(400);
  table->layoutIfNeeded();
  ASSERT_TRUE(a->becomeFirstResponder());
  // Only the bottom grows, by the 216-point keyboard, and the 64-point top set above is kept.
  EXPECT_EQ(table->contentInset(), (pf::EdgeInsets{64, 0, 216, 0}));
  EXPECT_EQ(table->scrollIndicatorInsets(), table->contentInset());
  pf::HeadlessHost host(window);
  ASSERT_TRUE(host.pressReturn());  // to B: the keyboard posts another show
  ASSERT_TRUE(b->isFirstResponder());
  EXPECT_EQ(table->contentInset(), (pf::EdgeInsets{64, 0, 216, 0}));
  // Lets the scroll to B finish before B's position on the 480-point screen is checked against the
  // keyboard's top edge.
  runUntil(1);
  const pf::Rect onScreen = b->convertRectToView(b->bounds(), nullptr);
  EXPECT_LE(onScreen.maxY(), 480 - 216);
  ASSERT_TRUE(host.pressReturn());  // B is the last: the keyboard goes
  EXPECT_EQ(table->contentInset(), (pf::EdgeInsets{64, 0, 0, 0}));
  EXPECT_EQ(table->scrollIndicatorInsets(), (pf::EdgeInsets{64, 0, 0, 0}));
}

TEST_F(BaseTableViewTest, ATouchOnTheTableEndsTheTyping) {
  auto a = addField(10);
  table->layoutIfNeeded();
  ASSERT_TRUE(a->becomeFirstResponder());
  pf::HeadlessHost host(window);
  // The tap lands on the table's empty area below the field, not on another input.
  host.tap({160, 300});
  EXPECT_FALSE(a->isFirstResponder());
}

}  // namespace

}  // namespace ui
