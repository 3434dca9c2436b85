/*
 * Turns tapped thumbnails into a full-screen focus screen and back. installOnView adds one tap
 * recogniser per view; a tap asks the delegate for a picture and a host, builds a
 * PhotoZoomController, embeds it as a child of the host and animates its picture from the
 * thumbnail's place to the final frame, with an optional elastic overshoot, before finishOpening
 * installs the zoomable view. focusViewController and mediaView hold the open screen until a close
 * tap or the Back button runs the reverse animation and finishClosing removes the child. When the
 * delegate gives an address, a full-size picture loads off the main thread and replaces the small
 * one.
 */
#include "app/components/photozoom/PhotoZoomManager.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/net/UrlContents.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layers/Layer.h"

namespace app {

// A dark, 80% opaque backdrop for the focus screen.
PhotoZoomManager::PhotoZoomManager() : backgroundColor(pf::Color::fromWhite(0, 0.8)) {}

std::shared_ptr<PhotoZoomDelegate> PhotoZoomManager::declaredDelegate() const {
  auto listener = delegate_.lock();
  // Null when the delegate is gone or does not declare itself; every optional question goes
  // through this.
  return listener && listener->declaresPhotoZoomDelegate() ? listener : nullptr;
}

bool PhotoZoomManager::isInstalledOn(const pf::View& view) const {
  for (const auto& recognizer : view.gestureRecognizers()) {
    for (const auto& mine : installed_) {
      // Expired entries lock to null and so never match a live recogniser.
      if (mine.lock() == recognizer) return true;
    }
  }
  return false;
}

void PhotoZoomManager::installOnView(const std::shared_ptr<pf::View>& view) {
  // Rows install on every fill: a second recogniser would open a second screen.
  if (!view || isInstalledOn(*view)) return;
  // Drops recognisers that went away with their views, so the list does not grow as rows are
  // reused.
  std::erase_if(installed_, [](const auto& weak) { return weak.expired(); });
  auto tap = std::make_shared<pf::TapGestureRecognizer>();
  std::weak_ptr<PhotoZoomManager> weakSelf = weak_from_this();
  // A weak capture, so the recogniser does not keep the manager alive.
  tap->addTarget(weakSelf, [weakSelf](pf::GestureRecognizer& recognizer) {
    if (auto self = weakSelf.lock()) self->handleFocusGesture(recognizer);
  });
  view->addGestureRecognizer(tap);
  // Enabled so the tap reaches views that start with interaction off.
  view->setUserInteractionEnabled(true);
  installed_.push_back(tap);
}

void PhotoZoomManager::installOnViews(const std::vector<std::shared_ptr<pf::View>>& views) {
  for (const auto& view : views) installOnView(view);
}

std::shared_ptr<PhotoZoomController> PhotoZoomManager::focusViewControllerForView(pf::View& view) {
  auto listener = delegate_.lock();
  if (!listener) return nullptr;
  auto picture = listener->photoZoomManagerImageForView(*this, view);
  if (!picture) return nullptr;
  auto controller = std::make_shared<PhotoZoomController>();
  // The close action is wired first; it fetches the controller's view, and only then are the
  // picture outlets checked.
  installDefocusActionOnFocusViewController(*controller);
  // A controller whose interface gave no picture view yields null, and the tap does nothing.
  if (!controller->mainImageView) return nullptr;
  controller->mainImageView->setImage(picture);
  auto declared = declaredDelegate();
  if (controller->titleLabel) {
    // Empty caption when nothing is declared or the delegate gives no title.
    controller->titleLabel->setText(declared ? declared->photoZoomManagerTitleForView(*this, view).value_or("") : "");
  }
  if (declared) {
    // Asked here on the main thread: the screens read their views' state to answer.
    if (auto url = declared->photoZoomManagerMediaURLForView(*this, view)) loadFullSizePicture(controller, *url);
  }
  return controller;
}

void PhotoZoomManager::loadFullSizePicture(const std::shared_ptr<PhotoZoomController>& controller,
                                           const std::string& url) {
  // Copied now, so a later change to mediaTimeout does not affect a load already started.
  const double timeout = mediaTimeout;
  // The screen is held only by the main thread: were the worker to drop the last reference, its views
  // would be torn down off the main thread while the main thread draws.
  pf::WorkHop<PhotoZoomController>(controller)
      .run([url, timeout] { return fullSizePicture(url, timeout); },
           [](PhotoZoomController& shown, const std::shared_ptr<const pf::Image>& picture) {
             // Null means the failure was already logged in fullSizePicture; the small picture
             // stays.
             if (!picture) return;
             if (shown.mainImageView) shown.mainImageView->setImage(picture);
             // Arriving after the zoomable view was installed: show it there too.
             if (shown.scrollView) shown.scrollView->displayImage(picture);
           },
           // The small picture stays; the log says why the large one did not come.
           [](PhotoZoomController&, const pf::HopFailure&) {});
}

std::shared_ptr<const pf::Image> PhotoZoomManager::fullSizePicture(const std::string& url, double timeout) {
  // A blocking read bounded by the timeout; it runs on the worker side of the hop.
  auto result = pf::UrlContents::read(url, timeout);
  if (result.error) {
    pf::logf("Warning: Unable to load image at %@. %@", url, result.error->localizedDescription());
    return nullptr;
  }
  std::shared_ptr<const pf::Image> picture = pf::Image::withData(*result.data);
  if (!picture) {
    pf::logf("Warning: Unable to load image at %@. %@", url, std::string("The data is no picture."));
    return nullptr;
  }
  // The picture is redrawn into a new bitmap by decodedImageWithImage, so the main thread receives
  // an already-drawn image.
  return decodedImageWithImage(picture);
}

void PhotoZoomManager::installDefocusActionOnFocusViewController(PhotoZoomController& controller) {
  auto screen = controller.view();
  if (!screen) return;
  // Either a tap anywhere on the screen closes it or a Back button does, never both.
  if (isDefocusingWithTap) {
    auto tap = std::make_shared<pf::TapGestureRecognizer>();
    std::weak_ptr<PhotoZoomManager> weakSelf = weak_from_this();
    tap->addTarget(weakSelf, [weakSelf](pf::GestureRecognizer&) {
      if (auto self = weakSelf.lock()) self->handleDefocusGesture();
    });
    screen->addGestureRecognizer(tap);
  } else {
    setupAccessoryViewOnFocusViewController(controller);
  }
}

void PhotoZoomManager::setupAccessoryViewOnFocusViewController(PhotoZoomController& controller) {
  if (!controller.contentView) return;
  auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
  button->setTitle(std::string(kBackTitle), pf::Control::kNormal);
  std::weak_ptr<PhotoZoomManager> weakSelf = weak_from_this();
  button->addTarget(weakSelf, "handleDefocusGesture:", [weakSelf](pf::Control&, unsigned) {
    if (auto self = weakSelf.lock()) self->handleDefocusGesture();
  }, pf::Control::kTouchUpInside);
  button->setBackgroundColor(pf::Color::fromWhite(0, 0.5));
  button->sizeToFit();
  pf::Rect frame = button->frame();
  // Padding around the fitted title: a 60 by 32 fit becomes 100 by 40.
  frame.size.width += 40;
  frame.size.height += 8;
  button->setFrame(frame);
  button->layer()->setBorderWidth(2);
  button->layer()->setBorderColor(pf::Color::white());
  button->layer()->setCornerRadius(4);
  const double width = controller.contentView->bounds().size.width;
  // Ten points in from the top-right corner: content width 320 and a 100 by 40 button give centre
  // (260, 30), so x runs 210 to 310 and y 10 to 50.
  button->setCenter({width - frame.size.width / 2 - 10, frame.size.height / 2 + 10});
  // Flexible left and bottom margins keep it at the top-right when the content view resizes.
  button->setAutoresizingMask(pf::View::kFlexibleLeftMargin | pf::View::kFlexibleBottomMargin);
  controller.contentView->addSubview(button);
  // Stored so the closing animation can fade it and pinAccessoryViews can move it.
  controller.accessoryView = button;
  button->setAlpha(0);
  pf::View::animateWithDuration(0.5, [button] { button->setAlpha(1); });
}

void PhotoZoomManager::handleFocusGesture(pf::GestureRecognizer& recognizer) {
  auto thumbnail = recognizer.view();
  auto listener = delegate_.lock();
  // A tap while a screen is open is ignored; focusViewController is cleared only in finishClosing.
  if (!thumbnail || !listener || focusViewController) return;
  auto controller = focusViewControllerForView(*thumbnail);
  if (!controller) return;
  auto host = listener->parentViewControllerForPhotoZoomManager(*this);
  if (!host || !host->view()) return;
  // Stored only after every check passes, so a failed open leaves the manager ready for the next
  // tap.
  focusViewController = controller;
  mediaView = thumbnail;
  // Child added and appearance begun before the view enters the host; finishOpening ends the
  // transition.
  host->addChildViewController(controller);
  controller->beginAppearanceTransition(true, true);
  host->view()->addSubview(controller->view());
  controller->view()->setFrame(host->view()->bounds());
  // Hidden so only the moving picture shows, starting exactly over the thumbnail.
  thumbnail->setHidden(true);
  auto picture = controller->mainImageView;
  auto holder = picture->superview();
  // The thumbnail's centre in the picture holder's coordinates; a thumbnail with no superview uses
  // its centre as is.
  picture->setCenter(thumbnail->superview() ? thumbnail->superview()->convertPointToView(thumbnail->center(), holder.get())
                                            : thumbnail->center());
  picture->setTransform(thumbnail->transform());
  picture->setBounds(thumbnail->bounds());
  isZooming = true;

  auto declared = declaredDelegate();
  std::optional<pf::Rect> answered = declared ? declared->photoZoomManagerFinalFrameForView(*this, *thumbnail) : std::nullopt;
  // Without an answer the picture grows to the main screen's bounds.
  pf::Rect target = answered.value_or(pf::Screen::mainScreen().bounds());
  // Elastic grows the target by 3% on each side: 320 by 480 becomes 339.2 by 508.8 at origin
  // (-9.6, -14.4).
  if (elasticAnimation) target = rectInsetsForRect(target, -0.03);
  // The completions keep the manager alive until opening finishes.
  auto self = shared_from_this();
  pf::View::animateWithDuration(
      animationDuration,
      [&] {
        // Measures the target after contentView has turned without animation, then ends with an
        // identity transform and that frame, which are the values the picture animates to.
        const pf::AffineTransform turned = picture->transform();
        picture->setTransform(pf::AffineTransform::identity());
        const pf::Rect start = picture->frame();
        picture->setFrame(target);
        controller->updateOrientationAnimated(false);
        const pf::Rect placed = picture->frame();
        picture->setFrame(start);
        picture->setTransform(turned);
        picture->setTransform(pf::AffineTransform::identity());
        picture->setFrame(placed);
        controller->view()->setBackgroundColor(backgroundColor);
      },
      [self, controller](bool) {
        // Without elastic, opening ends here; with it, a second step settles the picture onto
        // contentView's bounds in 0.6 of the duration.
        if (!self->elasticAnimation) return self->finishOpening();
        pf::View::animateWithDuration(
            self->animationDuration * 0.6,
            [controller] {
              if (controller->contentView) controller->mainImageView->setFrame(controller->contentView->bounds());
            },
            [self](bool) { self->finishOpening(); });
      });
}

void PhotoZoomManager::finishOpening() {
  // The zoomable view replaces the picture only once it is at rest.
  installZoomView();
  isZooming = false;
  if (focusViewController) focusViewController->endAppearanceTransition();
}

void PhotoZoomManager::handleDefocusGesture() {
  // While opening, a close request is dropped if gestureDisabledDuringZooming is set.
  if (isZooming && gestureDisabledDuringZooming) return;
  // Local copies keep the screen and thumbnail alive through the animation.
  auto controller = focusViewController;
  auto thumbnail = mediaView;
  if (!controller || !thumbnail || !controller->mainImageView) return;
  // Order matters: the picture first takes the zoomed image's place, and the caption and button
  // leave contentView before its transform is reset below.
  uninstallZoomView();
  controller->pinAccessoryViews();
  controller->beginAppearanceTransition(false, true);
  auto picture = controller->mainImageView;
  const pf::Rect original = thumbnail->bounds();
  auto self = shared_from_this();
  pf::View::animateWithDuration(
      animationDuration,
      [&] {
        if (controller->contentView) controller->contentView->setTransform(pf::AffineTransform::identity());
        auto holder = picture->superview();
        picture->setCenter(thumbnail->superview()
                               ? thumbnail->superview()->convertPointToView(thumbnail->center(), holder.get())
                               : thumbnail->center());
        picture->setTransform(thumbnail->transform());
        // Elastic overshoots to 3% smaller on each side, then springs back to the thumbnail's
        // size.
        picture->setBounds(elasticAnimation ? rectInsetsForRect(original, 0.03) : original);
        controller->view()->setBackgroundColor(pf::Color::clear());
        if (controller->accessoryView) controller->accessoryView->setAlpha(0);
        if (controller->titleLabel) controller->titleLabel->setAlpha(0);
      },
      [self, controller, thumbnail, picture, original](bool) {
        const bool elastic = self->elasticAnimation;
        pf::View::animateWithDuration(
            elastic ? self->animationDuration * 0.6 : 0,
            [picture, original, elastic] {
              if (elastic) picture->setBounds(original);
            },
            [self, controller, thumbnail](bool) { self->finishClosing(controller, thumbnail); });
      });
}

void PhotoZoomManager::finishClosing(const std::shared_ptr<PhotoZoomController>& controller,
                                     const std::shared_ptr<pf::View>& thumbnail) {
  thumbnail->setHidden(false);
  controller->view()->removeFromSuperview();
  controller->endAppearanceTransition();
  controller->removeFromParentViewController();
  // Cleared only if it still refers to this screen; mediaView is left as is.
  if (focusViewController == controller) focusViewController.reset();
}

void PhotoZoomManager::installZoomView() {
  // No-op when zooming is turned off or no screen is open.
  if (zoomEnabled && focusViewController) focusViewController->installZoomView();
}

void PhotoZoomManager::uninstallZoomView() {
  if (zoomEnabled && focusViewController) focusViewController->uninstallZoomView();
}

pf::Rect PhotoZoomManager::rectInsetsForRect(const pf::Rect& rect, double ratio) {
  // Each side moves in by ratio times the size; a negative ratio grows the rect, and sizes stop at
  // 0: ratio 0.6 on width 100 gives dx 60 and width 0.
  const double dx = rect.size.width * ratio;
  const double dy = rect.size.height * ratio;
  return {rect.origin.x + dx, rect.origin.y + dy, std::max(0.0, rect.size.width - 2 * dx),
          std::max(0.0, rect.size.height - 2 * dy)};
}

std::shared_ptr<const pf::Image> PhotoZoomManager::decodedImageWithImage(const std::shared_ptr<const pf::Image>& image) {
  if (!image) return image;
  const pf::Size size = image->size();
  auto canvas = pf::ImageContext::create(size, false, image->scale());
  // Falls back to the original image when no context can be made.
  if (!canvas) return image;
  // Drawing at the image's size and scale yields a plain bitmap copy of the picture.
  image->draw(canvas->context(), pf::Rect{{0, 0}, size});
  return canvas->image();
}

}  // namespace app
