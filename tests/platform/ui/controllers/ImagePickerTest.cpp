/*
 * Checks ImagePickerController with a photo library that is the Pictures folder under the sandbox
 * home. SetUp points the home at a temporary folder and TearDown restores the saved home.
 * placePicture writes real PNG files into Pictures, which the test must create first. PickLog
 * turns delegate and popover callbacks into strings, a pick giving media type, file name and
 * decoded width, so each test compares a single list of events.
 */
#include "platform/ui/controllers/ImagePickerController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controllers/PopoverController.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using pf::ImagePickerController;
using Source = ImagePickerController::SourceType;

class PickLog : public pf::ImagePickerControllerDelegate, public pf::PopoverControllerDelegate {
 public:
  void didFinishPickingMediaWithInfo(ImagePickerController&, const pf::PickedMediaInfo& info) override {
    // The width is read from the decoded image, so "b.png 30" shows that the right file was
    // decoded.
    events.push_back("picked " + info.mediaType + " " +
                     std::filesystem::path(info.referenceURL).filename().string() + " " +
                     (info.originalImage ? std::to_string(static_cast<int>(info.originalImage->size().width))
                                         : "no image"));
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { events.push_back("cancel"); }
  void popoverControllerDidDismissPopover(pf::PopoverController&) override { events.push_back("dismissed"); }
  std::vector<std::string> events;
};

class ImagePickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    savedHome = pf::Sandbox::home();
    home = scratch.path();
    pf::Sandbox::setHome(home.string());
  }
  void TearDown() override {
    pf::Sandbox::setHome(savedHome);
    UiTest::TearDown();
  }
  void placePicture(const std::string& name, double width) {
    // The image is width by 20 at scale 1; its width later tells which file was picked.
    auto context = pf::ImageContext::create({width, 20}, true, 1);
    ASSERT_TRUE(context);
    // ASSERT inside a void helper returns only from the helper, not from the test.
    auto png = pf::PngCodec::encode(*context->image()->bitmap());
    ASSERT_TRUE(png);
    std::ofstream((home / "Pictures" / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }

  std::string savedHome;
  const pf_test::TemporaryFolder scratch;
  std::filesystem::path home;
  std::shared_ptr<PickLog> log = std::make_shared<PickLog>();
};

TEST_F(ImagePickerTest, TheLibraryIsThePicturesFolder) {
  // Until Pictures exists, the library source is unavailable.
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  std::filesystem::create_directories(home / "Pictures");
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(Source::Camera));
  placePicture("b.png", 30);
  placePicture("a.png", 40);
  // A text file, and a .png file that does not hold valid PNG data.
  std::ofstream(home / "Pictures" / "notes.txt") << "not a picture";
  std::ofstream(home / "Pictures" / "broken.png") << "not a png";

  auto picker = std::make_shared<ImagePickerController>();
  // Choosing a source that is unavailable throws ContractViolation.
  EXPECT_THROW(picker->setSourceType(Source::Camera), pf::ContractViolation);
  picker->setSourceType(Source::PhotoLibrary);
  picker->setDelegate(log);
  // notes.txt is left out and the other files are sorted by name, so index 2 is broken.png.
  ASSERT_EQ(picker->picturePaths().size(), 3u);  // a.png, b.png, broken.png
  EXPECT_FALSE(picker->pickPictureAtIndex(2));   // does not decode: nothing handed on
  // An index past the end also returns false.
  EXPECT_FALSE(picker->pickPictureAtIndex(7));
  EXPECT_TRUE(log->events.empty());

  window->addSubview(picker->view());
  pf::HeadlessHost host(window);
  // Rows are 64 high and begin below a 44-point bar, so y 44 + 64 + 30 = 138 falls in the second
  // row, b.png.
  host.tap({100, 44 + 64 + 30});  // the second row
  host.tap({290, 22});            // Cancel
  EXPECT_EQ(log->events, (std::vector<std::string>{"picked public.image b.png 30", "cancel"}));
}

TEST_F(ImagePickerTest, OnATabletThePickerShowsInAPopover) {
  // A new window is made after switching to the tablet profile.
  pf::Screen::configure(pf::Screen::Profile::Tablet);
  window = std::make_shared<pf::Window>();
  window->makeKeyAndVisible();
  std::filesystem::create_directories(home / "Pictures");
  placePicture("a.png", 40);
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(log);
  auto popover = std::make_shared<pf::PopoverController>(picker);
  popover->setDelegate(log);
  popover->presentPopoverFromRect(pf::Rect(0, 0, 300, 40), window, pf::PopoverController::kArrowDirectionAny,
                                  true);
  ASSERT_TRUE(popover->isPopoverVisible());
  EXPECT_TRUE(picker->view()->window());

  pf::HeadlessHost host(window);
  host.advance(1);  // the box takes touches once it has faded in
  // The first row's rect in picker coordinates is converted with a null target view into the
  // coordinates that tap uses.
  const pf::Rect row = picker->view()->convertRectToView(pf::Rect(0, 44, 320, 64), nullptr);
  host.tap({row.midX(), row.midY()});
  // Picking does not close the popover by itself; only the tap outside it below does.
  EXPECT_EQ(log->events, (std::vector<std::string>{"picked public.image a.png 40"}));
  // A tap far from the popover, near the bottom of the 768 by 1024 screen, dismisses it and
  // reports that to its delegate.
  host.tap({700, 1000});
  EXPECT_FALSE(popover->isPopoverVisible());
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events.back(), "dismissed");
}

}  // namespace
