/*
 * Tests ViewUtil's screen-factory registry, typed cell and view loading, the choice of
 * interface-file name by screen profile and edition prefix, topic-input checks, window lookup and
 * the keyboard-hiding toolbar. Factories added with registerScreenClass live in static state, so
 * ViewUtilTest clears them after every test. ViewUtilNibNames points the main bundle at a
 * temporary folder and writes small interface files there; the class of the first object in a file
 * decides what loading it makes. Screen profile and bundle path are global too, so each fixture
 * restores them in TearDown.
 */
#include "app/util/ViewUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/runtime/ClassBuilder.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Toolbar.h"
#include "platform/ui/textinput/TextField.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"
#include "tests/support/TemporaryFolder.h"

namespace app {

namespace {

// Object the registered factory returns; it records the file name the factory was handed, so the
// test can see that viewControllerFromNibOfClass passes the class name through.
class NibStandInScreen : public pf::Object {
  PF_OBJECT(NibStandInScreen, pf::Object)
  std::string nibName;
};

class StandInCell : public pf::TableViewCell {
 public:
  // Serves both as the key the cell factory is registered under and as the name the lookup fault
  // must mention.
  static constexpr char kClassName[] = "StandInCell";
};

class ViewUtilTest : public ::testing::Test {
 protected:
  // Without this reset, a class registered by one test would still be known in the next, and the
  // unknown-class test could stop faulting.
  void TearDown() override { ViewUtil::resetScreenClasses(); }
};

TEST_F(ViewUtilTest, MakesANewScreenOfARegisteredClassFromItsInterfaceFile) {
  ViewUtil::registerScreenClass("CmsMainViewController", [](const std::string& nibName) {
    auto screen = std::make_shared<NibStandInScreen>();
    screen->nibName = nibName;
    return screen;
  });
  EXPECT_TRUE(ViewUtil::isScreenClassRegistered("CmsMainViewController"));
  // Each call runs the factory again, so two calls give two distinct screens.
  const auto first = ViewUtil::viewControllerFromNibOfClass("CmsMainViewController");
  const auto second = ViewUtil::viewControllerFromNibOfClass("CmsMainViewController");
  ASSERT_NE(std::dynamic_pointer_cast<NibStandInScreen>(first), nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(std::dynamic_pointer_cast<NibStandInScreen>(first)->nibName, "CmsMainViewController");
}

// Asking for a class with no registered factory throws ContractViolation, and its message contains
// the class name.
TEST_F(ViewUtilTest, AnUnknownScreenClassIsABuildFaultNamingIt) {
  try {
    ViewUtil::viewControllerFromNibOfClass("BlgMainViewController");
    FAIL() << "no fault";
  } catch (const pf::ContractViolation& e) {
    EXPECT_NE(std::string(e.what()).find("BlgMainViewController"), std::string::npos);
  }
}

// A cell whose file makes another class was used through an unchecked cast: a null cell, then a crash
// at the first field the screen fills.
TEST_F(ViewUtilTest, ACellLookupAnswersItsClassOrAFaultNamingIt) {
  const auto table = std::make_shared<pf::TableView>();
  table->registerCellFactory([](const std::string&) { return std::make_shared<StandInCell>(); },
                             StandInCell::kClassName);
  // The factory registered under kClassName makes a StandInCell, so the typed lookup returns it.
  EXPECT_NE(ViewUtil::cell<StandInCell>(*table), nullptr);

  // Registering again under the same name replaces the factory with one that makes only the base
  // cell class, so the typed lookup must throw rather than return a cell of the wrong class.
  table->registerCellFactory([](const std::string&) { return std::make_shared<pf::TableViewCell>(); },
                             StandInCell::kClassName);
  try {
    ViewUtil::cell<StandInCell>(*table);
    FAIL() << "no fault";
  } catch (const pf::ContractViolation& e) {
    EXPECT_NE(std::string(e.what()).find("StandInCell"), std::string::npos);
  }
}

// The interface file of a class by idiom and edition: a customer's "Orv_" file wins only for screens and
// views made by class, and only when it lies in the bundle folder itself.
class ViewUtilNibNames : public ::testing::Test {
 protected:
  // Every test here resolves interface files against this temporary folder.
  void SetUp() override { pf::Bundle::setMainBundlePath(folder.path()); }
  // The bundle path and the screen profile are process-wide, so both are put back for the tests
  // that follow.
  void TearDown() override {
    pf::Bundle::setMainBundlePath("");
    pf::Screen::configure(pf::Screen::Profile::Phone);
  }
  void addFile(const std::string& name) { std::ofstream(folder.file(name)) << "<interface/>"; }

  pf_test::TemporaryFolder folder;
};

TEST_F(ViewUtilNibNames, TakeTheTabletSuffixAndTheEditionPrefixOnlyWhenItsFileIsThere) {
  struct Case {
    pf::Screen::Profile profile;
    const char* editionFile;  // in the bundle folder, or none
    const char* expected;
  };
  // The edition file wins only when its exact profile-specific name exists. For example, on a
  // phone a file with only the tablet suffix leaves the plain name, and on a tablet a file without
  // the suffix leaves the plain tablet name.
  const Case cases[] = {
      {pf::Screen::Profile::Phone, nullptr, "CmsMainViewController"},
      {pf::Screen::Profile::Phone, "Orv_CmsMainViewController.nib", "Orv_CmsMainViewController"},
      {pf::Screen::Profile::Phone, "Orv_CmsMainViewController_ipad.nib", "CmsMainViewController"},
      {pf::Screen::Profile::Tablet, nullptr, "CmsMainViewController_ipad"},
      {pf::Screen::Profile::Tablet, "Orv_CmsMainViewController_ipad.nib", "Orv_CmsMainViewController_ipad"},
      {pf::Screen::Profile::Tablet, "Orv_CmsMainViewController.nib", "CmsMainViewController_ipad"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case, so an edition file written for one case cannot change the
    // answer for the next.
    pf_test::TemporaryFolder bundle;
    pf::Bundle::setMainBundlePath(bundle.path());
    if (c.editionFile) std::ofstream(bundle.file(c.editionFile)) << "<interface/>";
    pf::Screen::configure(c.profile);
    EXPECT_EQ(ViewUtil::nibNameOfClass("CmsMainViewController"), c.expected)
        << (c.editionFile ? c.editionFile : "no edition file");
  }
}

// The edition file lies in the subfolder "lgn" rather than the bundle folder itself, so the plain
// name is returned.
TEST_F(ViewUtilNibNames, AnEditionFileInASubfolderIsNotTheEditions) {
  std::filesystem::create_directories(folder.file("lgn"));
  std::ofstream(folder.file("lgn/Orv_LoginViewController.nib")) << "<interface/>";
  EXPECT_EQ(ViewUtil::nibNameOfClass("LoginViewController"), "LoginViewController");
}

// A view whose file makes another class was used through an unchecked cast: a null view, then a crash
// at the first member the screen sets.
TEST_F(ViewUtilNibNames, AViewFromItsFileIsOfTheClassAskedOrAFaultNamingBoth) {
  struct Case {
    const char* name;
    const char* file;   // in the bundle, without ".nib"
    const char* makes;  // the class of its first object
    std::function<std::shared_ptr<pf::View>()> load;
    const char* fault;  // what the error says, or none
  };
  // A load succeeds when the file's class is the class asked for or a subclass of it, so a Label
  // from file "View" passes as a View. A View asked for as a Label faults, with a message naming
  // the file, the class made and the class asked for.
  const Case cases[] = {
      {"its own class", "Label", "Label", [] { return ViewUtil::view<pf::Label>(); }, nullptr},
      {"a subclass", "View", "Label", [] { return ViewUtil::view<pf::View>(); }, nullptr},
      {"by class name", "PlainRow", "TableViewCell",
       [] { return ViewUtil::viewOfClass<pf::TableViewCell>("PlainRow"); }, nullptr},
      {"by file name", "Named", "Label", [] { return ViewUtil::viewWithNibName<pf::Label>("Named"); },
       nullptr},
      {"a base class", "Label", "View", [] { return ViewUtil::view<pf::Label>(); },
       "the interface file 'Label' makes a View, not a Label"},
      {"another class by class name", "PlainRow", "Label",
       [] { return ViewUtil::viewOfClass<pf::TableViewCell>("PlainRow"); },
       "the interface file 'PlainRow' makes a Label, not a TableViewCell"},
      {"another class by file name", "Named", "TableViewCell",
       [] { return ViewUtil::viewWithNibName<pf::Label>("Named"); },
       "the interface file 'Named' makes a TableViewCell, not a Label"},
  };
  for (const auto& c : cases) {
    // Several cases share a file name with a different class, so the file is rewritten, truncated,
    // before each load.
    std::ofstream(folder.file(std::string(c.file) + ".nib"))
        << "<interface><object class=\"" << c.makes << "\" id=\"v\" frame=\"0 0 10 10\"/></interface>";
    // On success the case must expect no fault. On an unexpected throw the message is compared
    // with "no fault", which fails the case.
    try {
      const auto made = c.load();
      ASSERT_NE(made, nullptr) << c.name;
      EXPECT_EQ(made->className(), c.makes) << c.name;
      EXPECT_EQ(c.fault, nullptr) << c.name << ": no fault";
    } catch (const pf::ContractViolation& e) {
      EXPECT_EQ(e.what(), std::string(c.fault ? c.fault : "no fault")) << c.name;
    }
  }
}

// Cells and files loaded by name keep the standard file even where an edition file exists.
TEST_F(ViewUtilNibNames, CellsAndNamedFilesNeverTakeTheEditionFile) {
  // The two files differ only in tag, 1 for the plain file and 2 for the edition file, which shows
  // which one a load read.
  const char* plain = R"(<interface><object class="TableViewCell" id="c" reuseIdentifier="PlainRow" frame="0 0 320 44" tag="1"/></interface>)";
  const char* edition = R"(<interface><object class="TableViewCell" id="c" reuseIdentifier="PlainRow" frame="0 0 320 44" tag="2"/></interface>)";
  std::ofstream(folder.file("PlainRow.nib")) << plain;
  std::ofstream(folder.file("Orv_PlainRow.nib")) << edition;
  auto table = std::make_shared<pf::TableView>(pf::Rect(0, 0, 320, 400));
  // Cells always read the plain file, even though an edition file sits next to it.
  auto first = ViewUtil::tableViewCellWithClass("PlainRow", *table);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->tag(), 1);
  EXPECT_EQ(first->reuseIdentifier(), "PlainRow");
  auto second = ViewUtil::tableViewCellWithClass("PlainRow", *table);
  ASSERT_TRUE(second);
  // The same table gives a new cell while the first is still held.
  EXPECT_NE(first, second) << "a cell still in use is not handed out again";
  // Loading by file name reads the plain file, tag 1, while loading by class takes the edition
  // file, tag 2.
  EXPECT_EQ(ViewUtil::viewFromNibWithNibName("PlainRow")->tag(), 1);
  EXPECT_EQ(ViewUtil::viewFromNibOfClass("PlainRow")->tag(), 2) << "views made by class take the edition's";
}

// Text is split on both the ASCII and the full-width comma. The number of pieces must not exceed
// maxTopics, and each trimmed piece must be at most maxLength UTF-16 units. For example, a
// trailing comma makes a fourth, empty piece and fails with maxTopics 3. Each emoji is two units,
// so five of them measure 10 and pass, while six measure 12 and fail.
TEST(ViewUtilTopics, CheckTopicInputCountsPiecesAndTrimmedLengths) {
  struct Case {
    std::optional<std::string> text;
    unsigned maxTopics, maxLength;
    bool accepted;
  };
  const Case cases[] = {
      {std::nullopt, 3, 10, true},
      {" \n ", 3, 10, true},
      {"安全，消防,急救", 3, 10, true},
      {"安全，消防,急救,环保", 3, 10, false},
      {"安全，消防,急救,", 3, 10, false},  // four pieces, one empty
      {"安全,,急救", 3, 10, true},           // empty pieces count but pass the length test
      {"安全,      ,急救", 3, 2, true},      // only spaces: nothing to measure
      {"一二三四五六七八九十", 3, 10, true},
      {"一二三四五六七八九十一", 3, 10, false},
      {"  一二三四五六七八九十  ", 3, 10, true},  // measured trimmed
      {"😀😀😀😀😀", 3, 10, true},               // ten UTF-16 units
      {"😀😀😀😀😀😀", 3, 10, false},
  };
  for (const auto& c : cases) {
    // A missing text counts as accepted, and it is printed as "(nil)" when a case fails.
    EXPECT_EQ(ViewUtil::checkTopicInput(c.text, c.maxTopics, c.maxLength), c.accepted) << c.text.value_or("(nil)");
  }
}

TEST(ViewUtilWindows, TheWindowRootIsNoneWithoutAWindow) {
  // Resetting the shared application leaves no windows, so both lookups must answer null.
  pf::Application::sharedApplication().reset();
  EXPECT_EQ(ViewUtil::getWindowRootViewController(), nullptr);
  EXPECT_EQ(ViewUtil::getKeyWindow(), nullptr);
}

// Counts hide requests, so the test can check that the toolbar's button reaches the owner.
struct KeyboardOwner {
  int hides = 0;
  void hideKeyBoard() { ++hides; }
};

TEST(ViewUtilKeyboard, TextInputsGetTheHidingToolbarOnlyWhenAsked) {
  pf::Screen::configure(pf::Screen::Profile::Phone);
  auto owner = std::make_shared<KeyboardOwner>();
  // The closure captures the owner weakly, so holding the closure does not keep the owner alive.
  auto hide = [weak = std::weak_ptr<KeyboardOwner>(owner)] { weak.lock()->hideKeyBoard(); };
  auto field = std::make_shared<pf::TextField>(pf::Rect(0, 0, 200, 30));
  auto text = std::make_shared<pf::TextView>(pf::Rect(0, 0, 200, 100));
  auto plain = std::make_shared<pf::View>(pf::Rect(0, 0, 10, 10));
  // With the flag false, no accessory view is set.
  ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(field, false, owner, hide);
  EXPECT_EQ(field->inputAccessoryView(), nullptr);
  ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(field, true, owner, hide);
  ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(text, true, owner, hide);
  // A view that is neither a text field nor a text view is passed as well; the test asserts
  // nothing about it beyond the call returning.
  ViewUtil::keyBoardShouldShowHiddenButtonOfTextField(plain, true, owner, hide);
  auto bar = std::dynamic_pointer_cast<pf::Toolbar>(field->inputAccessoryView());
  ASSERT_TRUE(bar);
  ASSERT_TRUE(std::dynamic_pointer_cast<pf::Toolbar>(text->inputAccessoryView()));
  // Under the phone profile configured above, the bar is 320 wide and 30 high.
  EXPECT_EQ(bar->frame(), pf::Rect(0, 0, 320, 30));
  EXPECT_EQ(bar->barStyle(), pf::Toolbar::BarStyle::BlackTranslucent);
  ASSERT_EQ(bar->items().size(), 2u);
  // A space item comes first, and the Done button with the fixed title comes second.
  EXPECT_TRUE(bar->items()[0]->isSpace());
  const auto& done = bar->items()[1];
  EXPECT_EQ(done->title(), "隐藏键盘");
  EXPECT_EQ(done->style(), pf::BarButtonItem::Style::Done);
  // Performing the button's action runs the hide closure once, so the count goes from 0 to 1.
  done->performAction();
  EXPECT_EQ(owner->hides, 1);
}

}  // namespace

}  // namespace app
