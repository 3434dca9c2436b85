/*
 * Shows one picture in a scroll view that zooms it. displayImage installs or reuses the image view
 * and hands the picture's size to configureForImageSize, which sets the content size and the zoom
 * limits and starts fully zoomed out. layoutSubviews centres the image view while it is smaller
 * than the bounds. A setFrame that changes the size wraps the base resize in prepareToResize and
 * recoverFromResizing, which save and then restore the zoom scale and the point shown at the
 * centre.
 */
#include "app/components/photozoom/ZoomingImageScrollView.h"

#include <algorithm>
#include <cfloat>

namespace app {

ZoomingImageScrollView::ZoomingImageScrollView(const pf::Rect& frame) : pf::ScrollView(frame) {
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setBouncesZoom(true);
  setDecelerationRate(0.99);
}

void ZoomingImageScrollView::displayImage(const std::shared_ptr<const pf::Image>& image) {
  if (!image) return;
  setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(sharedAs<ZoomingImageScrollView>()));
  // Back to scale 1 first, so the image view's frame below is set at the picture's own size rather
  // than a zoomed one.
  setZoomScale(1);
  if (zoomImageView) {
    // The full picture follows the thumbnail: at the thumbnail's size, fitted, it would show a few
    // points wide.
    zoomImageView->setFrame(pf::Rect{{0, 0}, image->size()});
  } else {
    zoomImageView = std::make_shared<pf::ImageView>(pf::Rect{{0, 0}, image->size()});
    addSubview(zoomImageView);
  }
  zoomImageView->setImage(image);
  configureForImageSize(image->size());
}

void ZoomingImageScrollView::configureForImageSize(pf::Size size) {
  imageSize = size;
  setContentSize(size);
  setMaxMinZoomScalesForCurrentBounds();
  setZoomScale(minimumZoomScale());
}

void ZoomingImageScrollView::setMaxMinZoomScalesForCurrentBounds() {
  const pf::Size view = bounds().size;
  // An empty view or picture has nothing to fit: it shows at its own size.
  if (view.width <= 0 || view.height <= 0 || imageSize.width <= 0 || imageSize.height <= 0) {
    setMaximumZoomScale(1);
    setMinimumZoomScale(1);
    return;
  }
  // Worked numbers for a 320×480 view. A 1000×500 picture gives fit 0.32 and large 3.125, so the
  // maximum is 1 and the minimum 0.32. A 100×100 picture gives fit 3.2, capped by the maximum of
  // 1, so it opens at its own size.
  const double fit = std::min(view.width / imageSize.width, view.height / imageSize.height);
  const double large = std::max(imageSize.width, imageSize.height) / view.width;
  const double maximum = std::min(1.0, std::max(fit, large));
  setMaximumZoomScale(maximum);
  setMinimumZoomScale(std::min(fit, maximum));
}

void ZoomingImageScrollView::layoutSubviews() {
  pf::ScrollView::layoutSubviews();
  if (!zoomImageView) return;
  const pf::Size view = bounds().size;
  pf::Rect frame = zoomImageView->frame();
  // Centred on an axis only where the bounds are wider. For example, a 200-wide frame in a
  // 320-wide view gets x = 60; a frame wider than the view gets 0.
  frame.origin.x = view.width > frame.size.width ? (view.width - frame.size.width) / 2 : 0;
  frame.origin.y = view.height > frame.size.height ? (view.height - frame.size.height) / 2 : 0;
  zoomImageView->setFrame(frame);
}

void ZoomingImageScrollView::setFrame(const pf::Rect& frame) {
  // An unchanged size moves the view without saving and restoring the zoom.
  if (frame.size == this->frame().size) {
    pf::ScrollView::setFrame(frame);
    return;
  }
  prepareToResize();
  pf::ScrollView::setFrame(frame);
  recoverFromResizing();
}

void ZoomingImageScrollView::prepareToResize() {
  if (!zoomImageView) return;
  const pf::Rect b = bounds();
  // Saved in the image view's coordinates, so the point stays the same picture point whatever the
  // zoom scale.
  pointToCenterAfterResize = convertPointToView({b.midX(), b.midY()}, zoomImageView.get());
  scaleToRestoreAfterResize = static_cast<float>(zoomScale());
  // Zero marks a fully zoomed-out view. recoverFromResizing then clamps it up to the new minimum,
  // so the view stays fully zoomed out.
  if (scaleToRestoreAfterResize <= minimumZoomScale() + FLT_EPSILON) scaleToRestoreAfterResize = 0;
}

void ZoomingImageScrollView::recoverFromResizing() {
  if (!zoomImageView) return;
  setMaxMinZoomScalesForCurrentBounds();
  setZoomScale(std::min(maximumZoomScale(), std::max<double>(minimumZoomScale(), scaleToRestoreAfterResize)));
  const pf::Point centre = convertPointFromView(pointToCenterAfterResize, zoomImageView.get());
  const pf::Size half{bounds().size.width / 2, bounds().size.height / 2};
  const pf::Point most = maximumContentOffsetForZoom();
  // Clamped to [0, most]. When the content is smaller than the bounds, most is negative and the
  // offset becomes 0.
  setContentOffset({std::clamp(centre.x - half.width, 0.0, std::max(0.0, most.x)),
                    std::clamp(centre.y - half.height, 0.0, std::max(0.0, most.y))});
}

pf::Point ZoomingImageScrollView::maximumContentOffsetForZoom() const {
  return {contentSize().width - bounds().size.width, contentSize().height - bounds().size.height};
}

std::shared_ptr<pf::View> ZoomingImageScrollView::viewForZoomingInScrollView(pf::ScrollView& scrollView) {
  (void)scrollView;
  return zoomImageView;
}

// Nothing happens at the end of a zoom.
void ZoomingImageScrollView::scrollViewDidEndZooming(pf::ScrollView& scrollView, pf::View* view, double scale) {
  (void)scrollView;
  (void)view;
  (void)scale;
}

}  // namespace app
