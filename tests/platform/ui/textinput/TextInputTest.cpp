#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Number.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/ActionSheet.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/textinput/TabOrder.h"
#include "platform/ui/textinput/TextBuffer.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using pf::Rect;
using pf::utf16::Range;

// Refuses any change that would make the text longer than the limit, in UTF-16 units.
class LimitDelegate : public pf::TextFieldDelegate {
 public:
  size_t limit = 4;
  bool allowReturn = true;
  std::vector<std::string> log;
  bool shouldChangeCharactersInRange(pf::TextField& field, Range range, const std::string& text) override {
    log.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + ":" + text);
    return field.text().empty()
               ? pf::utf16::length(text) <= limit
               : pf::utf16::length(field.text()) - range.length + pf::utf16::length(text) <= limit;
  }
  bool textFieldShouldReturn(pf::TextField&) override {
    log.push_back("return");
    return allowReturn;
  }
};

class TextInputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    pf::Keyboard::shared().reset();
    field = std::make_shared<pf::TextField>(Rect{{20, 100}, {280, 31}});
    field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    window->addSubview(field);
  }
  void TearDown() override {
    pf::Keyboard::shared().reset();
    UiTest::TearDown();
  }
  pf::HeadlessHost host{window};
  std::shared_ptr<pf::TextField> field;
};

TEST_F(TextInputTest, TypingGoesThroughTheDelegateWhichMayRefuse) {
  auto delegate = std::make_shared<LimitDelegate>();
  field->setDelegate(delegate);
  int changes = 0;
  field->addAction([&changes](pf::Control&, unsigned) { ++changes; }, pf::Control::kEditingChanged);
  host.tap({100, 115});
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(host.typeText("abc"));
  EXPECT_TRUE(host.typeText("😀"));  // two units: the fifth and sixth would pass the limit
  EXPECT_TRUE(host.typeText("d"));
  EXPECT_EQ(field->text(), "abcd");
  host.typeText("😀");
  EXPECT_EQ(field->text(), "abcd");  // refused: kept as it was
  EXPECT_EQ(changes, 4);
  ASSERT_GE(delegate->log.size(), 4u);
  EXPECT_EQ(delegate->log[3], "3,0:😀");
  host.pressBackspace();
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextInputTest, BackspaceRemovesAWholeSurrogatePair) {
  host.tap({100, 115});
  host.typeText("a😀");
  EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
  host.pressBackspace();
  EXPECT_EQ(field->text(), "a");
  host.pressBackspace();
  host.pressBackspace();
  EXPECT_EQ(field->text(), "");
}

TEST(TextBufferTest, RangesNeverSplitAPair) {
  struct Case {
    Range range;
    const char* replacement;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {{1, 1}, "x", "ax中b"},   // the first half of the pair takes the whole pair
      {{2, 0}, "x", "ax😀中b"},  // the middle of the pair moves the insertion point back
      {{0, 99}, "", ""},        // clipped to the text
      {{9, 3}, "!", "a😀中b!"},  // past the end: appended
      {{3, 1}, "", "a😀b"},
  };
  for (const Case& c : cases) {
    pf::TextBuffer buffer;
    buffer.setText("a😀中b");
    buffer.replace(c.range, c.replacement);
    EXPECT_EQ(buffer.text(), c.expected) << c.range.location << "," << c.range.length;
  }
}

TEST_F(TextInputTest, ReturnAsksTheDelegateAndAnExitActionEndsEditing) {
  auto delegate = std::make_shared<LimitDelegate>();
  field->setDelegate(delegate);
  int exits = 0;
  field->addAction([&exits](pf::Control&, unsigned) { ++exits; }, pf::Control::kEditingDidEndOnExit);
  field->becomeFirstResponder();
  delegate->allowReturn = false;
  host.pressReturn();
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(field->isEditing());
  delegate->allowReturn = true;
  host.pressReturn();
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(field->text(), "");  // return is never typed into a field
}

struct KeyboardNote {
  std::string name;
  Rect begin, end;
  double duration;
  double at;
};

TEST_F(TextInputTest, TheKeyboardRisesToTheBottomOfTheScreenAndFallsAgain) {
  std::vector<KeyboardNote> notes;
  std::vector<pf::NotificationCenter::Observation> observations;
  for (const char* name : {pf::Keyboard::kWillShowNotification, pf::Keyboard::kDidShowNotification,
                           pf::Keyboard::kWillHideNotification, pf::Keyboard::kDidHideNotification}) {
    observations.push_back(pf::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [&notes](const pf::Notification& n) {
          notes.push_back({n.name,
                           *pf::Keyboard::rectFromValue(n.userInfo.at(pf::Keyboard::kFrameBeginUserInfoKey)),
                           *pf::Keyboard::rectFromValue(n.userInfo.at(pf::Keyboard::kFrameEndUserInfoKey)),
                           n.userInfo.at(pf::Keyboard::kAnimationDurationUserInfoKey).number()->doubleValue(),
                           pf::Clock::now()});
        }));
  }
  auto other = std::make_shared<pf::TextView>(Rect{{20, 150}, {280, 80}});
  window->addSubview(other);
  auto bar = std::make_shared<pf::View>(Rect{{0, 0}, {320, 30}});
  field->setInputAccessoryView(bar);
  const double start = pf::Clock::now();
  host.tap({100, 115});
  host.advance(1);
  host.tap({100, 190});  // editing moves to the text view: a new show, no hide
  host.advance(1);
  ASSERT_TRUE(other->isEditing());
  other->resignFirstResponder();
  host.advance(1);

  const Rect below{{0, 480}, {320, 246}};
  const Rect up{{0, 234}, {320, 246}};  // keys and the field's accessory bar
  const Rect upBare{{0, 264}, {320, 216}};
  const Rect belowBare{{0, 480}, {320, 216}};
  ASSERT_EQ(notes.size(), 6u);
  const std::vector<std::pair<std::string, std::pair<Rect, Rect>>> expected = {
      {pf::Keyboard::kWillShowNotification, {below, up}},
      {pf::Keyboard::kDidShowNotification, {below, up}},
      {pf::Keyboard::kWillShowNotification, {up, upBare}},
      {pf::Keyboard::kDidShowNotification, {up, upBare}},
      {pf::Keyboard::kWillHideNotification, {upBare, belowBare}},
      {pf::Keyboard::kDidHideNotification, {upBare, belowBare}}};
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(notes[i].name, expected[i].first);
    EXPECT_EQ(notes[i].begin, expected[i].second.first);
    EXPECT_EQ(notes[i].end, expected[i].second.second);
    EXPECT_EQ(notes[i].duration, 0.25);
  }
  EXPECT_NEAR(notes[1].at - notes[0].at, 0.25, 1e-9);
  EXPECT_GT(notes[0].at, start);
  EXPECT_FALSE(pf::Keyboard::shared().isVisible());
}

// A desktop's keyboard is attached: the notifications report the accessory bar alone, which shows at
// the bottom of the window while editing, so screens move their fields only by the bar's height.
TEST_F(TextInputTest, WithAHardwareKeyboardOnlyTheAccessoryBarRises) {
  pf::Keyboard::shared().setHardwareKeyboard(true);
  std::vector<std::pair<Rect, Rect>> frames;
  std::vector<pf::NotificationCenter::Observation> observations;
  for (const char* name : {pf::Keyboard::kWillShowNotification, pf::Keyboard::kWillHideNotification}) {
    observations.push_back(pf::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [&frames](const pf::Notification& n) {
          frames.emplace_back(*pf::Keyboard::rectFromValue(n.userInfo.at(pf::Keyboard::kFrameBeginUserInfoKey)),
                              *pf::Keyboard::rectFromValue(n.userInfo.at(pf::Keyboard::kFrameEndUserInfoKey)));
        }));
  }
  auto bar = std::make_shared<pf::View>(Rect{{0, 0}, {320, 30}});
  field->setInputAccessoryView(bar);
  host.tap({100, 115});
  host.advance(1);
  EXPECT_EQ(bar->superview(), window) << "the bar shows on the window";
  EXPECT_EQ(bar->frame(), (Rect{{0, 450}, {320, 30}}));
  field->resignFirstResponder();
  host.advance(1);
  EXPECT_EQ(bar->superview(), nullptr);
  const Rect up{{0, 450}, {320, 30}}, below{{0, 480}, {320, 30}};
  EXPECT_EQ(frames, (std::vector<std::pair<Rect, Rect>>{{below, up}, {up, below}}));
}

// A desktop's keyboard bar covers no controls: in a screen of tabs it stands above the tab bar, whose
// labels stay in sight and take the clicks, and the keyboard's frame says so; a sheet shown while the
// field edits rises over the bar and dims it as it would a phone's keys. Faults caught: the bar over
// the tab bar's labels, the bar undimmed above a sheet.
TEST_F(TextInputTest, AHardwareKeyboardsBarCoversNoTabBarAndASheetCoversIt) {
  pf::Keyboard::shared().setHardwareKeyboard(true);
  auto page = std::make_shared<pf::ViewController>();
  auto tabs = std::make_shared<pf::TabBarController>();
  tabs->setViewControllers({page, std::make_shared<pf::ViewController>()});
  window->setRootViewController(tabs);
  host.advance(0.1);
  page->view()->addSubview(field);
  auto bar = std::make_shared<pf::View>(Rect{{0, 0}, {320, 30}});
  field->setInputAccessoryView(bar);
  ASSERT_TRUE(field->becomeFirstResponder());
  host.advance(1);
  const Rect tabBar = tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr);
  ASSERT_EQ(bar->superview(), window);
  EXPECT_EQ(bar->frame().maxY(), tabBar.minY()) << "the bar stands on the tab bar";
  EXPECT_EQ(pf::Keyboard::shared().frame(), bar->frame());
  const auto atLabels = window->hitTest({tabBar.midX() / 2, tabBar.maxY() - 4}, nullptr);
  EXPECT_TRUE(atLabels && atLabels->isDescendantOfView(tabs->tabBar().get())) << "the tab bar takes the click";

  auto sheet = std::make_shared<pf::ActionSheet>(std::nullopt, std::weak_ptr<pf::ActionSheetDelegate>(),
                                                 std::string("取消"), std::nullopt,
                                                 std::vector<std::string>{"相册", "拍照"});
  sheet->showInView(page->view());
  host.advance(0.1);
  const auto atBar = window->hitTest({bar->frame().midX(), bar->frame().midY()}, nullptr);
  EXPECT_TRUE(atBar && atBar->isDescendantOfView(sheet.get())) << "the sheet is over the bar";
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  field->resignFirstResponder();
  host.advance(1);
  EXPECT_EQ(bar->superview(), nullptr);
}

// A tab bar out of sight holds nothing up: a desktop's keyboard bar of a screen pushed over the tabs
// with the bar hidden (a composer, an editor), or of tabs whose bar was hidden, stands on the
// window's bottom, with the screen's own tool bar on it. Fault caught: the hidden tab bar lifting the
// bar, which then floats a tab bar's height above the bottom, the screen's content showing below it.
TEST_F(TextInputTest, AHardwareKeyboardsBarStandsOnTheBottomWhereTheTabBarIsHidden) {
  pf::Keyboard::shared().setHardwareKeyboard(true);
  enum class Hidden { byThePush, byTheBarItself };
  const struct {
    const char* name;
    Hidden hidden;
  } cases[] = {{"a screen pushed with the bar hidden", Hidden::byThePush},
               {"the tab bar hidden", Hidden::byTheBarItself}};
  const double bottom = pf::Screen::mainScreen().bounds().height();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = std::make_shared<pf::ViewController>();
    auto stack = std::make_shared<pf::NavigationController>(first);
    auto tabs = std::make_shared<pf::TabBarController>();
    tabs->setViewControllers({stack, std::make_shared<pf::ViewController>()});
    window->setRootViewController(tabs);
    host.advance(0.1);
    auto page = first;
    if (c.hidden == Hidden::byThePush) {
      page = std::make_shared<pf::ViewController>();
      page->setHidesBottomBarWhenPushed(true);
      stack->pushViewController(page, true);
    } else {
      tabs->tabBar()->setHidden(true);
    }
    host.advance(1);
    auto input = std::make_shared<pf::TextField>(Rect{{20, 100}, {280, 31}});
    page->view()->addSubview(input);
    auto bar = std::make_shared<pf::View>(Rect{{0, 0}, {320, 30}});
    input->setInputAccessoryView(bar);
    ASSERT_TRUE(input->becomeFirstResponder());
    host.advance(1);
    ASSERT_EQ(bar->superview(), window);
    EXPECT_EQ(bar->frame().maxY(), bottom) << "the bar floats above the bottom";
    EXPECT_EQ(pf::Keyboard::shared().frame().maxY(), bottom);
    input->resignFirstResponder();
    host.advance(1);
    window->setRootViewController(nullptr);
  }
}

// Editing at the caret as with a hardware keyboard: a tap places the caret, Shift+arrows select,
// typing replaces the selection, Delete removes after the caret, a paste too long for the delegate's
// limit is refused whole, and the marked text shows until the commit replaces it.
TEST_F(TextInputTest, TheCaretMovesSelectsAndEditsWhereItIs) {
  auto delegate = std::make_shared<LimitDelegate>();
  delegate->limit = 8;
  field->setDelegate(delegate);
  field->setText("学习平台");
  host.tap({25, 115});  // left of the first character
  ASSERT_TRUE(field->isEditing());
  EXPECT_EQ(field->selectedRange(), (Range{0, 0}));
  field->moveCaret(pf::TextInput::CaretMove::Right, false);
  field->moveCaret(pf::TextInput::CaretMove::Right, true);
  EXPECT_EQ(field->selectedText(), "习");
  host.typeText("生");
  EXPECT_EQ(field->text(), "学生平台");
  field->deleteForward();
  EXPECT_EQ(field->text(), "学生台");
  host.pasteText("一二三四五六");
  EXPECT_EQ(field->text(), "学生台") << "refused whole: nine characters over a limit of eight";
  field->moveCaret(pf::TextInput::CaretMove::LineEnd, false);
  field->setMarkedText("zhong");
  EXPECT_EQ(field->text(), "学生台") << "marked text is not yet the field's";
  host.typeText("中");
  EXPECT_EQ(field->text(), "学生台中");
  EXPECT_EQ(field->markedText(), "");
  field->selectAll();
  EXPECT_EQ(field->selectedText(), "学生台中");
}

// A password never composes: an input method's marked text would show the password in clear with
// its candidates, and its commit would put the candidate in place of the keys typed. Whatever path
// sends marked text (the window host, the headless one), a secure field refuses it and takes keys as
// typed; a field made secure while composing drops its composition.
TEST_F(TextInputTest, ASecureFieldRefusesMarkedTextAndTakesKeysAsTyped) {
  field->setSecureTextEntry(true);
  host.tap({150, 115});
  ASSERT_TRUE(field->isEditing());
  EXPECT_FALSE(field->acceptsComposition());
  field->setMarkedText("mi");
  EXPECT_EQ(field->markedText(), "") << "no composition in a secure field";
  host.typeText("mima");
  EXPECT_EQ(field->text(), "mima");
  EXPECT_EQ(field->markedText(), "");
  EXPECT_EQ(field->selectedText(), "") << "and nothing of it can be copied";

  field->setSecureTextEntry(false);
  EXPECT_TRUE(field->acceptsComposition());
  field->setMarkedText("zhong");
  EXPECT_EQ(field->markedText(), "zhong");
  field->setSecureTextEntry(true);
  EXPECT_EQ(field->markedText(), "") << "turned secure while composing";
  host.typeText("1");
  EXPECT_EQ(field->text(), "mima1");
}

// A composition left unfinished when editing ends is abandoned, in a field and in a text view: back
// in it, no phantom composition shows or takes the keys. Fault caught: the old marked text coming
// back underlined, and the hosts taking the field for composing (its editing keys ignored).
TEST_F(TextInputTest, EndingEditingAbandonsAnUnfinishedComposition) {
  auto view = std::make_shared<pf::TextView>(Rect(20, 200, 280, 100));
  window->addSubview(view);
  for (pf::Responder* input : {static_cast<pf::Responder*>(field.get()), static_cast<pf::Responder*>(view.get())}) {
    auto* text = dynamic_cast<pf::TextInput*>(input);
    ASSERT_TRUE(input->becomeFirstResponder());
    text->insertText("ab");
    text->setMarkedText("ni");
    ASSERT_EQ(text->markedText(), "ni");
    ASSERT_TRUE(input->resignFirstResponder());
    EXPECT_EQ(text->markedText(), "");
    ASSERT_TRUE(input->becomeFirstResponder());
    EXPECT_EQ(text->markedText(), "") << "no composition when editing again";
    text->deleteBackward();
    EXPECT_TRUE(text->hasText());
    input->resignFirstResponder();
  }
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(view->text(), "a");
}

// Tab and Shift+Tab go through the front screen's fields in their order on screen (rows top to
// bottom, left to right in a row), whatever order they were added in, and wrap; hidden, disabled and
// read-only ones, and those of a screen beneath the front one, are passed over. Faults caught: the
// order of adding taken for the order on screen, a hidden or disabled field taking the caret, Tab
// reaching a screen behind a sheet.
TEST_F(TextInputTest, TabAndShiftTabGoThroughTheFrontScreensFieldsInTheirOrderOnScreen) {
  const auto make = [&](const std::shared_ptr<pf::View>& parent, Rect frame) {
    auto f = std::make_shared<pf::TextField>(frame);
    parent->addSubview(f);
    return f;
  };
  // The fixture's field sits at (20, 100); a row below it has two side by side, added right first.
  auto right = make(window, Rect(170, 200, 120, 31));
  auto left = make(window, Rect(20, 200, 120, 31));
  auto top = make(window, Rect(20, 40, 280, 31));
  auto notes = std::make_shared<pf::TextView>(Rect(20, 300, 280, 80));
  window->addSubview(notes);
  auto hidden = make(window, Rect(20, 20, 280, 31));
  hidden->setHidden(true);
  auto disabled = make(window, Rect(20, 250, 280, 31));
  disabled->setEnabled(false);
  auto readOnly = std::make_shared<pf::TextView>(Rect(20, 400, 280, 40));
  readOnly->setEditable(false);
  window->addSubview(readOnly);

  std::vector<std::shared_ptr<pf::View>> visited;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(host.pressTab());
    visited.push_back(std::dynamic_pointer_cast<pf::View>(pf::Responder::firstResponder()));
  }
  const std::vector<std::shared_ptr<pf::View>> order{top, field, left, right, notes, top};
  EXPECT_EQ(visited, order) << "top to bottom, left to right, wrapping";
  ASSERT_TRUE(host.pressTab(true));
  EXPECT_EQ(pf::Responder::firstResponder(), notes) << "Shift+Tab goes back, wrapping";
  ASSERT_TRUE(host.pressTab(true));
  EXPECT_EQ(pf::Responder::firstResponder(), right);

  // A sheet over the screen with fields of its own: Tab stays on it.
  auto sheet = std::make_shared<pf::View>(Rect(0, 0, 320, 480));
  window->addSubview(sheet);
  auto user = make(sheet, Rect(40, 150, 240, 31));
  auto password = make(sheet, Rect(40, 190, 240, 31));
  password->setSecureTextEntry(true);
  ASSERT_TRUE(host.pressTab());
  EXPECT_EQ(pf::Responder::firstResponder(), user);
  ASSERT_TRUE(host.pressTab());
  EXPECT_EQ(pf::Responder::firstResponder(), password);
  ASSERT_TRUE(host.pressTab());
  EXPECT_EQ(pf::Responder::firstResponder(), user);
}

// Fields side by side whose tops differ by a fraction of a point (a layout's rounding) share a row,
// visited left to right, wherever the fractions fall. Fault caught: rows told apart by rounded tops,
// so tops of 100.4 and 100.6 made two rows and Tab went right before left.
TEST(TabOrderTest, FieldsWhoseTopsDifferByAFractionShareARow) {
  const struct {
    double leftTop, rightTop;
    bool oneRow;
  } cases[] = {
      {100.4, 100.6, true}, {100.6, 100.4, true}, {99.6, 100.4, true}, {100, 100, true}, {140, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftTop << " and " << c.rightTop);
    auto window = std::make_shared<pf::Window>();
    auto right = std::make_shared<pf::TextField>(Rect(170, c.rightTop, 120, 31));
    auto left = std::make_shared<pf::TextField>(Rect(20, c.leftTop, 120, 31));
    window->addSubview(right);
    window->addSubview(left);
    const auto fields = pf::TabOrder::fieldsOf(*window);
    const bool leftFirst = c.oneRow || c.leftTop < c.rightTop;
    const std::vector<std::shared_ptr<pf::View>> expected =
        leftFirst ? std::vector<std::shared_ptr<pf::View>>{left, right} : std::vector<std::shared_ptr<pf::View>>{right, left};
    EXPECT_EQ(fields, expected);
  }
}

// A multi-line text view: the caret is on the line it is on, Up and Down go between lines, and the
// view scrolls to keep the caret in sight.
TEST_F(TextInputTest, ATextViewsCaretIsOnItsLineAndKeptInSight) {
  auto view = std::make_shared<pf::TextView>(Rect{{20, 150}, {280, 60}});
  view->setFont(pf::Font::systemFont(14));
  window->addSubview(view);
  view->setText("一\n二\n三\n四\n五\n六");
  host.tap({100, 160});
  ASSERT_TRUE(view->isEditing());
  const double top = view->caretRectInWindow().origin.y;
  view->moveCaret(pf::TextInput::CaretMove::LineEnd, false);
  view->moveCaret(pf::TextInput::CaretMove::Down, false);
  EXPECT_GT(view->caretRectInWindow().origin.y, top) << "the caret went down a line";
  for (int i = 0; i < 5; ++i) view->moveCaret(pf::TextInput::CaretMove::Down, false);
  EXPECT_EQ(view->selectedRange().location, pf::utf16::length(view->text()));
  const Rect caret = view->caretRectInWindow();
  const Rect shown = view->convertRectToView(view->bounds(), nullptr);
  EXPECT_GT(view->contentOffset().y, 0) << "scrolled to the last line";
  EXPECT_GE(caret.minY(), shown.minY() - 0.5);
  EXPECT_LE(caret.maxY(), shown.maxY() + 0.5);
}

TEST(KeyboardTest, RectValuesReadBackAndAnythingElseIsNoRect) {
  const Rect rect{{0, 264.5}, {320, 216}};
  EXPECT_EQ(pf::Keyboard::rectFromValue(pf::Keyboard::valueWithRect(rect)), rect);
  EXPECT_EQ(pf::Keyboard::rectFromValue(pf::Value("{{1, 2}, {3}}")), std::nullopt);
  EXPECT_EQ(pf::Keyboard::rectFromValue(pf::Value()), std::nullopt);
}

class ChangeLog : public pf::TextViewDelegate {
 public:
  std::vector<std::string> changes;
  bool shouldChangeTextInRange(pf::TextView&, Range, const std::string& text) override {
    return text != "\n";
  }
  void textViewDidChange(pf::TextView& view) override { changes.push_back(view.text()); }
};

TEST_F(TextInputTest, ATextViewTellsItsDelegateOfEachChangeAndMayRefuseReturn) {
  auto view = std::make_shared<pf::TextView>(Rect{{20, 150}, {280, 80}});
  window->addSubview(view);
  auto log = std::make_shared<ChangeLog>();
  view->setDelegate(log);
  host.tap({100, 190});
  host.typeText("好的");
  host.pressReturn();
  EXPECT_EQ(view->text(), "好的");
  EXPECT_THAT(log->changes, testing::ElementsAre("好", "好的"));
  view->setEditable(false);
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_FALSE(host.typeText("x"));
}

}  // namespace
