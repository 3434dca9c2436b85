/*
 * Composes and posts a new blog with an optional topic list and one photo. numLabel holds the
 * remaining count, and a count of kMaxLength also marks that the text view holds only the grey
 * hint. Begin, end, mention and send all read counter() to tell the hint from typed text. Keyboard
 * notifications relayout the text view and the views under it, and a photo sits inside the text
 * view below the text, growing its content size. The toolbar opens the photo sheet or inserts a
 * mention, and every source ends in showSendImage.
 */
#include "app/controller/blg/detail/WriteBlogViewController.h"

#include <algorithm>

#include "app/controller/blg/BlgSentWatcher.h"
#include "app/controller/blg/detail/BlgEditorText.h"
#include "app/controller/blg/detail/WblgShowImageViewController.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/blg/Blog.h"
#include "app/service/blg/BlgService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/ViewUtil.h"
#include "platform/desktop/PortalFileChooser.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopoverController.h"
#include "platform/ui/controls/TabBarItem.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/textinput/Keyboard.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// The hint's grey, 121 of 255 in each channel.
constexpr double kWriteBlogHintGrey = 121.0 / 255;

bool writeBlogOnTablet() {
  return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad;
}

void writeBlogMove(const std::shared_ptr<pf::View>& view, const pf::Rect& frame) {
  if (!view) return;
  // Each move animates over kMoveDuration; a null view is skipped.
  pf::View::animateWithDuration(WriteBlogViewController::kMoveDuration, [view, frame] { view->setFrame(frame); });
}

}  // namespace

WriteBlogViewController::WriteBlogViewController() = default;
WriteBlogViewController::WriteBlogViewController(std::string nibName) : BlgBaseViewController(std::move(nibName)) {}

WriteBlogViewController::~WriteBlogViewController() {
  // A popover still open when the composer is destroyed is dismissed at once, without animation.
  if (popover) popover->dismissPopoverAnimated(false);
}

void WriteBlogViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  blogService = std::make_shared<BlgService>(self);
  commonService = std::make_shared<CommonService>(self);
}

void WriteBlogViewController::viewDidLoad() {
  BlgBaseViewController::viewDidLoad();
  setNavgationItemTitle(kTitle);
  setRightBtnWithBgImageN("BLG_BASE_nav_btn_n.png", "BLG_BASE_nav_btn_p.png", std::string(kSendTitle), std::nullopt);
  auto self = sharedAs<WriteBlogViewController>();
  std::weak_ptr<WriteBlogViewController> weak = self;
  // The handler holds the composer weakly, so KeyboardRoom, owned by the composer, does not keep
  // it alive.
  keyboardRoom_ = std::make_unique<KeyboardRoom>(view(), [weak](const pf::Notification& note) {
    if (auto composer = weak.lock()) composer->keyboardMoved(note);
  });
  if (auto text = blogText.lock()) {
    text->setDelegate(std::weak_ptr<pf::TextViewDelegate>(self));
    BlgEditorText::addHideKeyboardBar(text);
  }
  if (auto field = blogField.lock()) field->setDelegate(std::weak_ptr<pf::TextFieldDelegate>(self));
  if (auto bar = toolBar.lock()) {
    // kPhotoTag and kMentionTag route the taps in didSelectItem.
    items_ = {std::make_shared<pf::TabBarItem>(std::string("图片"), nullptr, kPhotoTag),
              std::make_shared<pf::TabBarItem>(std::string("@"), nullptr, kMentionTag)};
    bar->setItems(items_);
    bar->setDelegate(std::weak_ptr<pf::TabBarDelegate>(self));
  }
}

void WriteBlogViewController::viewWillAppear(bool animated) {
  BlgBaseViewController::viewWillAppear(animated);
  // This runs on every appearance, so whenever topicText is set the field is rewritten, replacing
  // anything typed there.
  if (topicText) updateTopicText(*topicText);
}

void WriteBlogViewController::viewDidAppear(bool animated) {
  BlgBaseViewController::viewDidAppear(animated);
  takeCaret(blogText.lock());
}

void WriteBlogViewController::updateTopicText(const std::string& text) {
  if (auto field = blogField.lock()) field->setText(text);
}

void WriteBlogViewController::moveViews(double height) {
  auto text = blogText.lock();
  auto background = fieldBgImgView.lock();
  if (!text || !background) return;
  pf::Rect textFrame = text->frame();
  // Only the height changes; the text view keeps its origin and width.
  textFrame = pf::Rect(textFrame.minX(), textFrame.minY(), textFrame.width(), height);
  writeBlogMove(text, textFrame);
  if (auto clean = cleanView.lock()) {
    const pf::Rect frame = clean->frame();
    // The clean view is moved to end 5 points above the text view's new bottom edge.
    writeBlogMove(clean, pf::Rect(frame.minX(), textFrame.maxY() - frame.height() - 5, frame.width(), frame.height()));
  }
  // The field's background starts at the text view's new bottom, and the field is placed 8 points
  // below the background's top.
  const pf::Rect fieldBackground(background->frame().minX(), textFrame.maxY(), background->frame().width(),
                                 background->frame().height());
  writeBlogMove(background, fieldBackground);
  if (auto field = blogField.lock()) {
    const pf::Rect frame = field->frame();
    writeBlogMove(field, pf::Rect(frame.minX(), fieldBackground.minY() + 8, frame.width(), frame.height()));
  }
}

void WriteBlogViewController::keyboardMoved(const pf::Notification& notification) {
  auto background = fieldBgImgView.lock();
  if (!background) return;
  const auto height = BlgEditorText::keyboardHeight(notification);
  // keyboardKey records the keyboard size only for will-show notifications; every notification
  // still relays out the views.
  if (height && notification.name == pf::Keyboard::kWillShowNotification)
    keyboardKey = pf::Size(view()->bounds().width(), *height);
  // The text height is the view height less the field background and the tab bar height: a
  // 480-point view, 44-point background and 49-point bar leave 387. The keyboard height does not
  // enter it.
  moveViews(view()->bounds().height() - background->frame().height() - pf::TabBar::kHeight);
}

void WriteBlogViewController::editDone() {
  if (auto text = blogText.lock()) text->resignFirstResponder();
}

long WriteBlogViewController::counter() const {
  auto label = numLabel.lock();
  // With no label the count reads as kMaxLength, the same as nothing typed.
  return label ? BlgEditorText::counterValue(*label) : static_cast<long>(BlgEditorText::kMaxLength);
}

void WriteBlogViewController::showRemaining(long remaining) {
  if (auto label = numLabel.lock()) BlgEditorText::showRemaining(*label, remaining);
}

// The hint goes as soon as editing starts on an empty text.
bool WriteBlogViewController::textViewShouldBeginEditing(pf::TextView& view) {
  view.setTextColor(pf::Color::black());
  // A count still at kMaxLength means the view holds the hint, so it is emptied; typed text is
  // kept.
  if (counter() >= static_cast<long>(BlgEditorText::kMaxLength)) view.setText(std::string());
  return true;
}

void WriteBlogViewController::textViewDidChange(pf::TextView& view) {
  // Typing or pasting past kMaxLength is cut back at a whole character before the counter is set,
  // so the counter shown here never goes below zero.
  if (BlgEditorText::remaining(view.text()) < 0) view.setText(BlgEditorText::cut(view.text()));
  showRemaining(BlgEditorText::remaining(view.text()));
  placeSendImage();
  fitContentSize();
}

void WriteBlogViewController::textViewDidEndEditing(pf::TextView& view) {
  if (counter() >= static_cast<long>(BlgEditorText::kMaxLength)) {
    // An empty text gets the grey hint back; the counter stays at kMaxLength, which tells the next
    // begin-editing to clear it.
    view.setText(std::string(BlgEditorText::kEmptyMessage));
    view.setTextColor(pf::Color::fromRgba(kWriteBlogHintGrey, kWriteBlogHintGrey, kWriteBlogHintGrey, 1));
  }
  fitContentSize();
}

bool WriteBlogViewController::textFieldShouldBeginEditing(pf::TextField&) { return true; }

bool WriteBlogViewController::textFieldShouldReturn(pf::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void WriteBlogViewController::clearContentView() {
  if (auto text = blogText.lock()) text->setText(std::nullopt);
  // The counter is reset to kMaxLength directly, then the photo and content size follow the
  // emptied text.
  showRemaining(static_cast<long>(BlgEditorText::kMaxLength));
  placeSendImage();
  fitContentSize();
}

double WriteBlogViewController::textHeight() const {
  auto text = blogText.lock();
  if (!text) return 0;
  // The text is wrapped at the view's width with no height limit; the measured height is where the
  // photo goes.
  return pf::StringDrawing::sizeOfText(text->text(), *text->font(), pf::Size(text->bounds().width(), 0),
                                       pf::LineBreakMode::wordWrap)
      .height;
}

void WriteBlogViewController::placeSendImage() {
  if (!sendImage) return;
  const pf::Rect frame = sendImage->frame();
  // The photo keeps its size and moves to kPhotoLeft, kPhotoTop below the text's height, so it
  // follows the text as it grows.
  sendImage->setFrame(pf::Rect(kPhotoLeft, textHeight() + kPhotoTop, frame.width(), frame.height()));
}

void WriteBlogViewController::fitContentSize() {
  auto text = blogText.lock();
  if (!text) return;
  const double photo = sendImage ? sendImage->frame().height() : 0;
  // The content height is the text's own height plus the photo's, so the photo below the text can
  // be scrolled to.
  text->setContentSize(pf::Size(text->contentSize().width, text->textContentSize().height + photo));
}

void WriteBlogViewController::didSelectItem(pf::TabBar& tabBar, pf::TabBarItem& item) {
  // The tapped item is unselected at once, so the bar's items act as buttons.
  tabBar.setSelectedItem(nullptr);
  if (item.tag() == kMentionTag) {
    tellViewTap();
    return;
  }
  if (item.tag() != kPhotoTag) return;
  // The sheet is kept in sheet_. Its first other button is the album and the next the camera, as
  // clickedButtonAtIndex expects.
  sheet_ = std::make_shared<pf::ActionSheet>(std::nullopt, sharedAs<pf::ActionSheetDelegate>(),
                                             std::string("取消"), std::nullopt,
                                             std::vector<std::string>{"相册", "拍照"});
  sheet_->showInView(view());
}

void WriteBlogViewController::tellViewTap() {
  auto text = blogText.lock();
  if (!text) return;
  // A mention on the hint first empties it.
  if (counter() >= static_cast<long>(BlgEditorText::kMaxLength)) text->setText(std::string());
  // The caret is measured before the mention is added, plus one: for a 10-unit text it lands at
  // unit 11.
  const std::size_t caret = pf::utf16::length(text->text()) + 1;
  text->setText(text->text() + kMention);
  // The stored count drops by 2 instead of the text being measured again, so kMention is counted
  // as 2 units.
  showRemaining(counter() - 2);
  text->becomeFirstResponder();
  text->setSelectedRange(pf::utf16::Range{caret, 0});
}

void WriteBlogViewController::clickedButtonAtIndex(pf::ActionSheet& sheet, long buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  const long first = sheet.firstOtherButtonIndex();
  // Buttons are matched by their offset from firstOtherButtonIndex, not by fixed indexes.
  if (buttonIndex == first) photoalbumr();
  if (buttonIndex == first + 1) photocamera();
}

void WriteBlogViewController::photoalbumr() {
  // A desktop file chooser, where offered, comes before the in-app album.
  if (pf::PortalFileChooser::available()) {
    chooseThroughDesktop(false);
    return;
  }
  showAppAlbum();
}

void WriteBlogViewController::showAppAlbum() {
  using Source = pf::ImagePickerController::SourceType;
  if (!pf::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) {
    // The learner makes that folder: its path stays up long enough to read.
    ScreenErrors::showReadableMessage(*this, kNoPicturesFolder + pf::ImagePickerController::picturesPath());
    return;
  }
  auto picker = std::make_shared<pf::ImagePickerController>();
  picker->setDelegate(sharedAs<pf::ImagePickerControllerDelegate>());
  picker->setSourceType(Source::PhotoLibrary);
  // A tablet shows the picker in the stored popover, which closePicker and the destructor dismiss;
  // a phone presents it modally.
  if (writeBlogOnTablet()) {
    popover = std::make_shared<pf::PopoverController>(picker);
    popover->presentPopoverFromRect(pf::Rect(0, 0, 300, 300), view(), pf::PopoverController::kArrowDirectionAny, true);
  } else {
    presentViewController(picker, true);
  }
}

void WriteBlogViewController::photocamera() {
  using Source = pf::ImagePickerController::SourceType;
  if (!pf::ImagePickerController::isSourceTypeAvailable(Source::Camera)) {
    // A desktop has no camera to hand: its chooser takes the shot's file instead.
    if (pf::PortalFileChooser::available()) {
      chooseThroughDesktop(true);
    } else {
      showErrorInfoWithMessage(kNoCamera);
    }
    return;
  }
  auto root = ViewUtil::getWindowRootViewController();
  // The camera picker is presented from the window's root, not from this composer; with no root
  // nothing opens.
  if (!root) return;
  auto picker = std::make_shared<pf::ImagePickerController>();
  picker->setDelegate(sharedAs<pf::ImagePickerControllerDelegate>());
  picker->setSourceType(Source::Camera);
  picker->setModalTransitionStyle(pf::ViewController::ModalTransitionStyle::CoverVertical);
  root->presentViewController(picker, true);
}

pf::Size WriteBlogViewController::displaySizeOfImage(pf::Size size) {
  if (size.width <= kPhotoMaxWidth) return size;
  // Wider images are scaled to kPhotoMaxWidth with their aspect kept: with a maximum of 200, 800 ×
  // 600 becomes 200 × 150. Narrower images keep their size, however tall.
  return pf::Size(kPhotoMaxWidth, size.height * kPhotoMaxWidth / size.width);
}

void WriteBlogViewController::chooseThroughDesktop(bool forCamera) {
  // Both callbacks hold the composer weakly, so a composer already freed ignores the chooser's
  // late answers.
  std::weak_ptr<WriteBlogViewController> weak = sharedAs<WriteBlogViewController>();
  // A portal without a chooser for this desktop: what the app offers without one.
  const auto refused = [weak, forCamera](const std::string&) {
    auto composer = weak.lock();
    if (!composer) return;
    if (forCamera) {
      composer->showErrorInfoWithMessage(kNoCamera);
    } else {
      composer->showAppAlbum();
    }
  };
  pf::PortalFileChooser::choosePicture(kChooserTitle, [weak](const std::optional<std::string>& path) {
    auto composer = weak.lock();
    // A nil path does nothing; a file that fails to load shows kUnreadablePicture.
    if (!composer || !path) return;
    auto image = pf::Image::withContentsOfFile(*path);
    if (!image) {
      composer->showErrorInfoWithMessage(kUnreadablePicture);
      return;
    }
    composer->showSendImage(image);
  }, refused);
}

void WriteBlogViewController::didFinishPickingMediaWithInfo(pf::ImagePickerController& picker,
                                                            const pf::PickedMediaInfo& info) {
  // Only a still image with an original is used; anything else just closes the picker.
  if (info.mediaType == pf::ImagePickerController::kMediaTypeImage && info.originalImage)
    showSendImage(info.originalImage);
  closePicker(picker);
}

void WriteBlogViewController::showSendImage(const std::shared_ptr<const pf::Image>& image) {
  auto text = blogText.lock();
  if (!image || !text) return;
  // The image view and its tap recognizer are made once and reused, so a new pick replaces the
  // image in place.
  if (!sendImage) {
    sendImage = std::make_shared<pf::ImageView>(pf::Rect(0, 0, 100, 100));
    sendImage->setUserInteractionEnabled(true);
    auto tap = std::make_shared<pf::TapGestureRecognizer>();
    std::weak_ptr<WriteBlogViewController> weak = sharedAs<WriteBlogViewController>();
    tap->addTarget(weak, [weak](pf::GestureRecognizer&) {
      if (auto composer = weak.lock()) composer->sendImageViewTap();
    });
    sendImage->addGestureRecognizer(tap);
  }
  const pf::Size shown = displaySizeOfImage(image->size());
  // The frame uses the display size, so the photo below the text is at most kPhotoMaxWidth wide.
  sendImage->setFrame(pf::Rect(kPhotoLeft, textHeight() + kPhotoTop, shown.width, shown.height));
  sendImage->setImage(image);
  text->addSubview(sendImage);
  fitContentSize();
}

void WriteBlogViewController::imagePickerControllerDidCancel(pf::ImagePickerController& picker) { closePicker(picker); }

// A tablet's popover closes with the pick or the cancel; a modal picker is dismissed by its presenter.
void WriteBlogViewController::closePicker(pf::ImagePickerController& picker) {
  // The popover is matched by its content, so only this picker's popover closes; the reset stops
  // the destructor from dismissing it again.
  if (popover && popover->contentViewController().get() == &picker) {
    popover->dismissPopoverAnimated(true);
    popover.reset();
    return;
  }
  if (auto presenter = picker.presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void WriteBlogViewController::sendImageViewTap() {
  auto preview = std::dynamic_pointer_cast<WblgShowImageViewController>(
      ViewUtil::viewControllerFromNibOfClass(WblgShowImageViewController::kClassName));
  auto navigation = navigationController();
  if (!preview || !navigation || !sendImage) return;
  // The preview calls deleteSendImage on this composer through the weak delegate.
  preview->delegate = sharedAs<WblgShowImageDelegate>();
  preview->img = sendImage->image();
  preview->parentController = parentController;
  navigation->pushViewController(preview, true);
}

void WriteBlogViewController::deleteSendImage() {
  if (!sendImage) return;
  sendImage->removeFromSuperview();
  // Resetting sendImage makes the next pick build a fresh view and recognizer; fitContentSize then
  // drops the photo's height.
  sendImage.reset();
  fitContentSize();
}

void WriteBlogViewController::rightBtnPressed() {
  // sent_ is set only after a successful post, so presses after that are ignored.
  if (sent_) return;
  auto text = blogText.lock();
  auto field = blogField.lock();
  if (field) field->resignFirstResponder();
  if (text) text->resignFirstResponder();
  const std::string content = text ? text->text() : std::string();
  // A count at kMaxLength catches the hint text, which isBlank alone would pass.
  if (counter() >= static_cast<long>(BlgEditorText::kMaxLength) || BlgEditorText::isBlank(content)) {
    showErrorInfoWithMessage(BlgEditorText::kEmptyMessage);
    return;
  }
  const std::optional<std::string> topics = field ? std::optional<std::string>(field->text()) : std::nullopt;
  // The topic limits are checked before any call is started.
  if (!ViewUtil::checkTopicInput(topics, kMaxTopics, kMaxTopicLength)) {
    showErrorInfoWithMessage(kTopicRefusal);
    return;
  }
  if (!ScreenErrors::callMayStart(*this, true)) return;
  auto blog = std::make_shared<Blog>();
  blog->content = content;
  blog->topicName = topics;
  blog->clientType = commonService->getClientType();
  std::optional<pf::Data> imageData;
  // The photo goes as JPEG at kJpegQuality only when its image has a bitmap; otherwise the blog is
  // posted without one.
  if (sendImage && sendImage->image() && sendImage->image()->bitmap())
    imageData = pf::JpegCodec::encode(*sendImage->image()->bitmap(), kJpegQuality);
  // A failed post leaves sent_ false, so send can be pressed again.
  if (!blogService->postBlog(blog, imageData)) return;
  sent_ = true;
  BlgSentWatcher::announce();
  // The composer is the HUD's delegate, so hudWasHidden pops the screen once the posted message
  // goes.
  showErrorInfoWithMessage(BlgEditorText::kPostedMessage,
                           sharedAs<ProgressHUDDelegate>());
}

void WriteBlogViewController::hudWasHidden(ProgressHUD&) {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace app
