/*
 * Lists the picture files of the pictures folder, sorted by path, and shows them in a table fed by
 * the nested Rows, which reads the picker's paths_ directly. Choosing a row loads that image and
 * hands it to the delegate, but only when the media types include images. reloadPictures runs at
 * construction, when the source type changes, and again once loadView has built the bar, table and
 * empty note.
 */
#include "platform/ui/controllers/ImagePickerController.h"

#include <algorithm>
#include <filesystem>

#include "platform/desktop/UserPicturesFolder.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace pf {

namespace {

// Height of the title bar; the table and the empty note start below it.
constexpr double kBarHeight = 44;

bool isPicture(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // Lowercasing lets ".JPG" match; the cast to unsigned char keeps tolower's argument in range. A
  // file with no extension never matches.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif";
}

}  // namespace

// The table of pictures: one row a file, its name and a thumbnail.
class ImagePickerController::Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(ImagePickerController& picker) : picker_(picker) {}
  // Reads the picker's current list, so the table must be reloaded after paths_ changes;
  // reloadPictures does this.
  long numberOfRowsInSection(TableView&, long) override { return static_cast<long>(picker_.paths_.size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    auto cell = table.dequeueReusableCellWithIdentifier("Picture");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCell::CellStyle::Default, "Picture");
    const std::filesystem::path file = picker_.paths_[path.row];
    cell->textLabel()->setText(file.filename().string());
    // The thumbnail is read from the file each time a cell is filled.
    cell->imageView()->setImage(Image::withContentsOfFile(file.string()));
    cell->imageView()->setContentMode(ContentMode::scaleAspectFit);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 64.0; }
  void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override {
    table.deselectRowAtIndexPath(path, true);
    // The row is deselected first, whatever the pick returns.
    picker_.pickPictureAtIndex(static_cast<size_t>(path.row));
  }

 private:
  ImagePickerController& picker_;
};

ImagePickerController::ImagePickerController() {
  // No view exists yet, so table_ and emptyNote_ are null here and only paths_ is filled.
  reloadPictures();
}

ImagePickerController::~ImagePickerController() = default;

std::string ImagePickerController::picturesPath() {
  if (Sandbox::usesDesktopFolders()) return UserPicturesFolder::path();
  return (std::filesystem::path(Sandbox::home()) / "Pictures").string();
}

namespace {
// A file-wide flag shared by every picker; it is off by default, so Camera counts as unavailable
// until setCameraAvailable(true) is called.
bool imagePickerCameraAvailable = false;
}  // namespace

void ImagePickerController::setCameraAvailable(bool available) { imagePickerCameraAvailable = available; }

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
  // Both source types read the same folder; Camera also needs the flag.
  if (type == SourceType::Camera && !imagePickerCameraAvailable) return false;
  std::error_code error;
  // The error_code form makes a missing or unreadable folder answer false instead of throwing.
  return std::filesystem::is_directory(picturesPath(), error);
}

void ImagePickerController::setSourceType(SourceType type) {
  // An unavailable type throws with its number and leaves sourceType_ and the list unchanged.
  if (!isSourceTypeAvailable(type))
    throw ContractViolation("Source type " + std::to_string(static_cast<int>(type)) + " not available");
  sourceType_ = type;
  reloadPictures();
}

void ImagePickerController::reloadPictures() {
  paths_.clear();
  std::error_code error;
  // If the folder is missing, the error_code iterator starts at its end, so the list is empty and
  // nothing is thrown.
  for (const auto& entry : std::filesystem::directory_iterator(picturesPath(), error)) {
    if (entry.is_regular_file(error) && isPicture(entry.path())) paths_.push_back(entry.path().string());
  }
  // Every path shares the folder prefix, so this sorts by file name byte by byte; for example,
  // "B.png" comes before "a.png".
  std::sort(paths_.begin(), paths_.end());
  if (table_) table_->reloadData();
  if (emptyNote_) emptyNote_->setHidden(!paths_.empty());
}

bool ImagePickerController::pickPictureAtIndex(size_t index) {
  // An index out of range returns false without reaching the delegate.
  if (index >= paths_.size()) return false;
  auto image = Image::withContentsOfFile(paths_[index]);
  if (!image) return false;
  // The image is loaded before this check, so an unreadable file fails first; without the image
  // media type nothing is reported.
  const bool wantsImages =
      std::find(mediaTypes_.begin(), mediaTypes_.end(), std::string(kMediaTypeImage)) != mediaTypes_.end();
  if (!wantsImages) return false;
  if (auto d = delegate())
    d->didFinishPickingMediaWithInfo(*this, {kMediaTypeImage, image, "file://" + paths_[index]});
  // The result is true even when no delegate is set.
  return true;
}

void ImagePickerController::cancel() {
  // Only tells the delegate; dismissing the picker is left to it.
  if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void ImagePickerController::loadView() {
  // Sized from the application frame, so the status bar's strip is left out; the root itself
  // starts at 0,0.
  const Rect frame = Screen::mainScreen().applicationFrame();
  auto root = std::make_shared<View>(Rect(0, 0, frame.width(), frame.height()));
  root->setBackgroundColor(Color::white());
  auto bar = std::make_shared<View>(Rect(0, 0, frame.width(), kBarHeight));
  bar->setBackgroundColor(Color::fromRgba(0.43, 0.52, 0.64));
  bar->setAutoresizingMask(View::kFlexibleWidth);
  // An inset of 80 on each side leaves room for the cancel button.
  auto title = std::make_shared<Label>(Rect(80, 0, frame.width() - 160, kBarHeight));
  title->setText(std::string(kAlbumTitle));
  title->setTextColor(Color::white());
  title->setTextAlignment(TextAlignment::center);
  bar->addSubview(title);
  // A button 68 wide, its right edge 7 points in from the screen's right edge.
  auto cancelButton = std::make_shared<Button>(Rect(frame.width() - 75, 7, 68, 30));
  cancelButton->setTitle(std::string(kCancelTitle), Control::kNormal);
  // The action holds only a weak pointer, so the button never keeps the controller alive, and a
  // tap after the controller is gone does nothing.
  std::weak_ptr<ImagePickerController> weak = sharedAs<ImagePickerController>();
  cancelButton->addTarget(
      weak, "cancel",
      [weak](Control&, unsigned) {
        if (auto self = weak.lock()) self->cancel();
      },
      Control::kTouchUpInside);
  bar->addSubview(cancelButton);
  // rows_ is kept as a member and serves as both the data source and the delegate.
  rows_ = std::make_shared<Rows>(*this);
  table_ = std::make_shared<TableView>(Rect(0, kBarHeight, frame.width(), frame.height() - kBarHeight));
  table_->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
  table_->setDataSource(rows_);
  table_->setDelegate(rows_);
  root->addSubview(table_);
  emptyNote_ = std::make_shared<Label>(Rect(20, kBarHeight + 20, frame.width() - 40, 80));
  // The folder's path goes on a second line, and zero lines lets the label wrap as far as it
  // needs.
  emptyNote_->setText(std::string(kEmptyAlbumNote) + "\n" + picturesPath());
  emptyNote_->setNumberOfLines(0);
  emptyNote_->setTextAlignment(TextAlignment::center);
  emptyNote_->setTextColor(Color::fromWhite(0.5));
  root->addSubview(emptyNote_);
  // The bar is added last so it lies above the table and the note.
  root->addSubview(bar);
  setView(root);
  // Reloaded now that table_ and emptyNote_ exist, so the table fills and the note's visibility
  // matches the list.
  reloadPictures();
}

}  // namespace pf
