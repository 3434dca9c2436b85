/*
 * Runs the focus screen that covers the host during a zoom. Orientation notifications are observed
 * only between viewDidAppear and viewWillDisappear, and each one may counter-rotate contentView
 * when the parent controller does not support that orientation itself. installZoomView and
 * uninstallZoomView swap the still picture for the zoomable scroll view and back.
 * pinAccessoryViews lifts the caption and Back button out of contentView before the closing
 * animation resets its transform.
 */
#include "app/components/photozoom/PhotoZoomController.h"

#include <numbers>

#include "platform/ui/application/Device.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/nib/NibRegistry.h"

namespace app {

namespace {

// Orientation codes 1 and 2 form one family, 3 and 4 the other; any other code is in neither.
bool isPortraitOrientation(int o) { return o == 1 || o == 2; }
bool isLandscapeOrientation(int o) { return o == 3 || o == 4; }

}  // namespace

PhotoZoomController::PhotoZoomController() : pf::ViewController("PhotoZoomController") {}

void PhotoZoomController::registerForInterfaceFiles() {
  pf::NibRegistry::define<PhotoZoomController>([](pf::NibClassBuilder<PhotoZoomController>& b) {
    b.outlet("contentView", &PhotoZoomController::contentView);
    b.outlet("mainImageView", &PhotoZoomController::mainImageView);
    b.outlet("titleLabel", &PhotoZoomController::titleLabel);
  });
}

void PhotoZoomController::viewDidLoad() {
  if (!titleLabel) return;
  // A zero offset with radius 1 puts an even shadow on every side of the caption.
  titleLabel->layer()->setShadowOpacity(1.0);
  titleLabel->layer()->setShadowOffset({0, 0});
  titleLabel->layer()->setShadowRadius(1.0);
}

void PhotoZoomController::viewWillAppear(bool animated) {
  pf::ViewController::viewWillAppear(animated);
  if (!titleLabel) return;
  titleLabel->setAlpha(0);
  // Copied so the animation block holds the label rather than the controller.
  auto label = titleLabel;
  pf::View::animateWithDuration(0.5, [label] { label->setAlpha(1); });
}

void PhotoZoomController::viewDidAppear(bool animated) {
  pf::ViewController::viewDidAppear(animated);
  // The flag keeps a second appearance from adding a second observer and a second begin call;
  // viewWillDisappear undoes both once.
  if (observingOrientation_) return;
  std::weak_ptr<PhotoZoomController> weakSelf = sharedAs<PhotoZoomController>();
  // A weak capture, so the registration does not keep the controller alive.
  orientationObservation_ = pf::NotificationCenter::defaultCenter().addObserver(
      pf::Device::kOrientationDidChangeNotification, nullptr, [weakSelf](const pf::Notification&) {
        if (auto self = weakSelf.lock()) self->updateOrientationAnimated(true);
      });
  pf::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
  observingOrientation_ = true;
}

void PhotoZoomController::viewWillDisappear(bool animated) {
  pf::ViewController::viewWillDisappear(animated);
  if (!observingOrientation_) return;
  orientationObservation_ = {};
  pf::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
  observingOrientation_ = false;
}

void PhotoZoomController::viewDidUnload() {
  mainImageView.reset();
  contentView.reset();
}

unsigned PhotoZoomController::supportedInterfaceOrientations() const { return kOrientationMaskPortrait; }

bool PhotoZoomController::isParentSupportingInterfaceOrientation(int orientation) const {
  if (orientation < 1 || orientation > 4) return false;
  auto parent = parentViewController();
  // Bit n of the parent's mask stands for orientation n, so orientation 3 tests 1u << 3; without a
  // parent nothing counts as supported.
  return parent && (parent->supportedInterfaceOrientations() & (1u << orientation)) != 0;
}

void PhotoZoomController::updateOrientationAnimated(bool animated) {
  const int o = static_cast<int>(pf::Device::currentDevice().orientation());
  // No work when the orientation is unchanged or the interface gave no content view.
  if (o == previousOrientation || !contentView) return;
  const bool sameFamily = (isLandscapeOrientation(o) && isLandscapeOrientation(previousOrientation)) ||
                          (isPortraitOrientation(o) && isPortraitOrientation(previousOrientation));
  // Within a family the turn is a half circle (3 to 4 goes from a quarter turn one way to a
  // quarter turn the other), so it gets twice the time of a quarter turn.
  const double duration = sameFamily ? 0.8 : 0.4;
  auto parent = parentViewController();
  const bool parentInPortrait = parent && parent->interfaceOrientation() == pf::Application::InterfaceOrientation::Portrait;
  const double pi = std::numbers::pi;
  pf::AffineTransform transform;
  // Orientation 1, or one the parent supports, keeps the default transform; codes outside 1–4
  // return early and leave previousOrientation unchanged.
  if (o != 1 && !isParentSupportingInterfaceOrientation(o)) {
    if (o == 2) transform = pf::AffineTransform::makeRotation(pi);
    else if (o == 3) transform = pf::AffineTransform::makeRotation(parentInPortrait ? pi / 2 : -pi / 2);
    else if (o == 4) transform = pf::AffineTransform::makeRotation(parentInPortrait ? -pi / 2 : pi / 2);
    else return;
  }
  // Captured before the transform changes and set again after it, so the content keeps the same
  // rectangle while it turns.
  const pf::Rect frame = contentView->frame();
  auto content = contentView;
  auto turn = [content, transform, frame] {
    content->setTransform(transform);
    content->setFrame(frame);
  };
  if (animated) pf::View::animateWithDuration(duration, turn);
  else turn();
  previousOrientation = o;
}

void PhotoZoomController::installZoomView() {
  if (!contentView || !mainImageView) return;
  // Sized to contentView, stretching with it, and inserted at index 0 so it sits behind the
  // caption and button.
  scrollView = std::make_shared<ZoomingImageScrollView>(contentView->bounds());
  scrollView->setAutoresizingMask(pf::View::kFlexibleWidth | pf::View::kFlexibleHeight);
  contentView->insertSubview(scrollView, 0);
  scrollView->displayImage(mainImageView->image());
  // The still picture hides while the scroll view shows the same image.
  mainImageView->setHidden(true);
}

void PhotoZoomController::uninstallZoomView() {
  if (!scrollView || !contentView || !mainImageView) return;
  // Falls back to the still picture's own frame when the scroll view has no image view.
  pf::Rect frame = mainImageView->frame();
  if (scrollView->zoomImageView) {
    // Puts the still picture where the zoomed image sits now, in contentView's coordinates, so
    // closing starts from the zoomed state.
    frame = scrollView->convertRectToView(scrollView->zoomImageView->frame(), contentView.get());
  }
  scrollView->setHidden(true);
  mainImageView->setHidden(false);
  mainImageView->setFrame(frame);
}

void PhotoZoomController::pinAccessoryView(const std::shared_ptr<pf::View>& accessory) {
  auto holder = accessory ? accessory->superview() : nullptr;
  if (!holder || !isViewLoaded()) return;
  // Frame and holder transform are taken before the move, so the view keeps its place on screen in
  // the root view, beyond the reach of contentView's later transform reset.
  const pf::Rect frame = holder->convertRectToView(accessory->frame(), view().get());
  accessory->setTransform(holder->transform());
  accessory->removeFromSuperview();
  view()->addSubview(accessory);
  accessory->setFrame(frame);
}

void PhotoZoomController::pinAccessoryViews() {
  pinAccessoryView(accessoryView);
  pinAccessoryView(titleLabel);
}

}  // namespace app
