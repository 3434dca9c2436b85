// A text view is a scroll view: its content follows the text, code may make it taller, and what is
// added inside scrolls with the text. A paste is one change. The camera can be switched on for tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Sandbox.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/textinput/TextView.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TemporaryFolder.h"

namespace text_view_scroll_test {

using pf::Rect;

class PasteLog : public pf::TextViewDelegate {
 public:
  std::vector<std::string> changes;
  void textViewDidChange(pf::TextView& view) override { changes.push_back(view.text()); }
};

class TextViewScrollTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = std::make_shared<pf::TextView>(Rect{{20, 100}, {200, 80}});
    window->addSubview(view);
  }
  pf::HeadlessHost host{window};
  std::shared_ptr<pf::TextView> view;
};

// Catches a content size that ignores the text (a long text that cannot be scrolled to its end) or
// that code cannot enlarge for a picture placed under the text.
TEST_F(TextViewScrollTest, TheContentFollowsTheTextAndCodeMayEnlargeIt) {
  const double empty = view->contentSize().height;
  EXPECT_GT(empty, 0);
  view->setText(std::string(60, 'x') + "\n\n\n\n\n\n\n\n" + std::string(60, 'y'));
  const double tall = view->contentSize().height;
  EXPECT_GT(tall, view->bounds().height());
  EXPECT_DOUBLE_EQ(tall, view->textContentSize().height);
  view->setContentSize({200, tall + 100});
  EXPECT_DOUBLE_EQ(view->contentSize().height, tall + 100);
  view->setContentOffset({0, view->maximumContentOffset().y});
  EXPECT_DOUBLE_EQ(view->contentOffset().y, tall + 100 - 80);
  view->setText(std::string("short"));
  EXPECT_DOUBLE_EQ(view->contentSize().height, empty);
}

// Catches a picture inside the text that stays put while the text scrolls under it.
TEST_F(TextViewScrollTest, SubviewsScrollWithTheText) {
  view->setText(std::string(400, 'x'));
  auto photo = std::make_shared<pf::View>(Rect{{10, 60}, {50, 30}});
  view->addSubview(photo);
  const double before = photo->convertRectToView(photo->bounds(), nullptr).minY();
  view->setContentOffset({0, 40});
  EXPECT_DOUBLE_EQ(photo->convertRectToView(photo->bounds(), nullptr).minY(), before - 40);
}

// Catches a paste delivered as keystrokes: an editor that cuts its text on each change must see the
// whole pasted text in one change.
TEST_F(TextViewScrollTest, APasteIsOneChange) {
  auto log = std::make_shared<PasteLog>();
  view->setDelegate(log);
  host.tap({100, 140});
  ASSERT_TRUE(host.pasteText("粘贴的文字"));
  EXPECT_EQ(log->changes, std::vector<std::string>{"粘贴的文字"});
}

// Twelve short lines in a view that shows about three of them.
class TextViewDragTest : public TextViewScrollTest {
 protected:
  void SetUp() override {
    TextViewScrollTest::SetUp();
    view->setFont(pf::Font::systemFont(14));
    view->setText("第一行文字\n第二行文字\n第三行文字\n第四行文字\n第五行文字\n第六行文字\n"
                  "第七行文字\n第八行文字\n第九行文字\n第十行文字\n十一行文字\n十二行文字");
  }
  // Where the caret before the index shows in the window, at mid-height of its line.
  pf::Point pointOf(size_t index) {
    const pf::utf16::Range kept = view->selectedRange();
    view->setSelectedRange({index, 0});
    const Rect caret = view->caretRectInWindow();
    view->setSelectedRange(kept);
    return {caret.midX(), caret.midY()};
  }
  void startEditing() {
    host.tap({100, 110});
    ASSERT_TRUE(view->isEditing());
  }
};

// On a desktop a drag in a text view being edited selects and the wheel scrolls; a view not being
// edited scrolls with a drag. Faults caught: an editing view scrolling under the pointer instead of
// selecting, a drag's end collapsing its selection, the wheel selecting (or placing the caret), and a
// view not being edited taking the drag as a selection.
TEST_F(TextViewDragTest, ADragSelectsWhileEditingAndScrollsOtherwise) {
  host.drag({{150, 170}, {150, 120}}, 0.3);
  EXPECT_GT(view->contentOffset().y, 10) << "not editing: the drag scrolls";
  EXPECT_FALSE(view->isEditing());
  host.advance(2);
  view->setContentOffset({0, 0});

  startEditing();
  host.drag({pointOf(2), pointOf(9)}, 0.3);
  EXPECT_EQ(view->selectedRange(), (pf::utf16::Range{2, 7}));
  EXPECT_EQ(view->selectedText(), "行文字\n第二行");
  EXPECT_EQ(view->contentOffset().y, 0) << "a selecting drag inside the view does not scroll it";

  host.turnWheel({150, 150}, {0, -60});
  host.advance(2);
  EXPECT_GT(view->contentOffset().y, 10) << "the wheel scrolls the view being edited";
  EXPECT_EQ(view->selectedRange(), (pf::utf16::Range{2, 7})) << "and leaves the selection";
  view->setContentOffset({0, 0});

  host.tap(pointOf(4));
  EXPECT_EQ(view->selectedRange(), (pf::utf16::Range{4, 0})) << "a click collapses the selection";
}

// A text view in a list's row: its selecting drag is its own, not the list's. Catches a list scrolling
// under a drag that selects in the text view being edited.
TEST_F(TextViewDragTest, AListAroundTheTextViewLeavesItsSelectingDragAlone) {
  auto list = std::make_shared<pf::ScrollView>(Rect{{0, 0}, {320, 480}});
  list->setContentSize({320, 2000});
  window->addSubview(list);
  list->addSubview(view);
  startEditing();
  host.drag({pointOf(2), pointOf(9)}, 0.3);
  EXPECT_EQ(view->selectedRange(), (pf::utf16::Range{2, 7}));
  EXPECT_EQ(list->contentOffset().y, 0);
  host.drag({{160, 400}, {160, 300}}, 0.3);
  host.advance(2);
  EXPECT_GT(list->contentOffset().y, 50) << "a drag beside the text view still scrolls the list";
}

// Catches a selecting drag that stops at the view's edge: past the bottom it selects the lines out of
// sight and scrolls them in.
TEST_F(TextViewDragTest, ADragPastTheBottomEdgeSelectsOnAndScrolls) {
  startEditing();
  const pf::Point start = pointOf(1);
  const double below = view->convertRectToView(view->bounds(), nullptr).maxY() + 20;
  std::vector<pf::Point> path{start};
  for (int step = 1; step <= 6; ++step) path.push_back({start.x, below + step});
  host.drag(path, 1.2);
  EXPECT_GT(view->contentOffset().y, 20);
  EXPECT_EQ(view->selectedRange().location, 1u);
  EXPECT_GT(view->selectedRange().length, 3 * 6u) << "more lines than the view shows";
  ASSERT_TRUE(host.render());
  if (const char* folder = std::getenv("MARLUNE_SNAPSHOT_DIR"))
    host.writePng(std::string(folder) + "/text-view-selection.png");
}

// Catches a camera that a test cannot switch on, or one left on for the next test.
TEST_F(TextViewScrollTest, TheCameraIsOffUntilSwitchedOn) {
  using Source = pf::ImagePickerController::SourceType;
  const std::string savedHome = pf::Sandbox::home();
  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path home = scratch.path();
  std::filesystem::create_directories(home / "Pictures");
  pf::Sandbox::setHome(home.string());
  EXPECT_FALSE(pf::ImagePickerController::isSourceTypeAvailable(Source::Camera));
  pf::ImagePickerController::setCameraAvailable(true);
  EXPECT_TRUE(pf::ImagePickerController::isSourceTypeAvailable(Source::Camera));
  auto picker = std::make_shared<pf::ImagePickerController>();
  picker->setSourceType(Source::Camera);
  EXPECT_EQ(picker->sourceType(), Source::Camera);
  pf::ImagePickerController::setCameraAvailable(false);
  EXPECT_FALSE(pf::ImagePickerController::isSourceTypeAvailable(Source::Camera));
  pf::Sandbox::setHome(savedHome);
}

}  // namespace text_view_scroll_test
