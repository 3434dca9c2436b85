// Every editor takes the caret as it shows: what the learner types at once lands in its text area.

#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/textinput/Keyboard.h"
#include "tests/app/controller/cmn/EditorJourneyTest.h"

namespace app {

namespace editor_caret_test {

class EditorCaretJourneyTest : public EditorJourneyTest {};

// Fault caught: an editor that opens without a first responder, so the keys typed before a click on
// its text area are dropped (and on a phone no keyboard rises).
TEST_F(EditorCaretJourneyTest, EachEditorTakesTheCaretAsItShows) {
  for (const Editor& editor : editors()) {
    SCOPED_TRACE(editor.name);
    auto area = editor.open();
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->isFirstResponder());
    EXPECT_TRUE(pf::Keyboard::shared().isVisible()) << "the keyboard rises with the caret";
    pf::HeadlessHost host(window);
    const std::string before = area->text();
    EXPECT_TRUE(host.typeText("马上写"));
    EXPECT_EQ(area->text(), before + "马上写");
    area->resignFirstResponder();
    root->popToRootViewControllerAnimated(false);
    settle();
    EXPECT_EQ(window->subviews().size(), 1u) << "nothing of the editor is left on the window";
  }
}

}  // namespace editor_caret_test

}  // namespace app
