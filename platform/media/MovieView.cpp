#include "platform/media/MovieView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/media/CaptionView.h"
#include "platform/media/FrameConverter.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/Label.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace pf {

namespace {

// The most a pixel's shape may widen or narrow a picture.
constexpr double kMostPixelStretch = 8;
constexpr double kTitleMargin = 24;
constexpr double kTitleFontSize = 20;

}  // namespace

MovieView::MovieView(const Rect& frame)
    : View(frame),
      title_(std::make_shared<Label>(Rect(0, 0, 0, 0))),
      picture_(std::make_shared<View>(Rect(0, 0, 0, 0))),
      caption_(std::make_shared<CaptionView>(Rect(0, 0, 0, 0))),
      converter_(std::make_unique<FrameConverter>()) {
  caption_->setHidden(true);
  setBackgroundColor(Color::black());
  setClipsToBounds(true);
  title_->setTextColor(Color::white());
  title_->setFont(Font::systemFont(kTitleFontSize));
  title_->setTextAlignment(TextAlignment::center);
  title_->setNumberOfLines(0);
  title_->setBackgroundColor(Color::clear());
  title_->setUserInteractionEnabled(false);
  title_->setHidden(true);
  picture_->setUserInteractionEnabled(false);
  picture_->setHidden(true);
}

std::shared_ptr<MovieView> MovieView::make(const Rect& frame) {
  auto view = std::make_shared<MovieView>(frame);
  view->addSubview(view->title_);  // under the picture, which hides it when there is one
  view->addSubview(view->picture_);
  // On the picture, so the picture stays the movie view's topmost subview.
  view->picture_->addSubview(view->caption_);
  view->layoutSubviews();
  return view;
}

MovieView::~MovieView() = default;

void MovieView::show(VideoFrame picture) {
  shown_ = std::move(picture);
  ++picturesShown_;
  render(false);
}

void MovieView::setCaption(std::string text) {
  if (text == caption_->text()) return;
  caption_->setText(std::move(text));
  placeCaption();
}

void MovieView::setCaptionLift(double points) {
  captionLift_ = points;
  placeCaption();
}

// Across the part of the picture in view less a margin, its lines ending a little above the picture's
// lower edge (or the lift, when that is higher).
void MovieView::placeCaption() {
  if (picture_->isHidden()) return;
  const Rect area = picture_->frame().intersection(bounds());
  caption_->fitPictureHeight(area.height());
  const double width = area.width() * 0.9;
  const double height = caption_->heightFor(width);
  const double bottom = std::min(area.maxY() - area.height() * 0.06, bounds().maxY() - captionLift_);
  const Point origin = picture_->frame().origin;
  caption_->setFrame(Rect(area.midX() - width / 2 - origin.x, bottom - height - origin.y, width, height));
}

void MovieView::clear() {
  shown_ = {};
  picture_->layer()->setContents(nullptr);
  picture_->setHidden(true);
  title_->setHidden(true);
}

void MovieView::showSoundAlone(VideoFrame cover) {
  if (cover.picture) return show(std::move(cover));
  title_->setHidden(false);
}

void MovieView::setTitle(const std::string& title) { title_->setText(title); }

bool MovieView::showsTitle() const { return !title_->isHidden() && !title_->text().value_or("").empty(); }

void MovieView::setScaling(Scaling scaling) {
  if (scaling == scaling_) return;
  scaling_ = scaling;
  render();
}

void MovieView::setTurn(PictureTurn turn) {
  turn_ = turn;
  render();
}

void MovieView::layoutSubviews() {
  title_->setFrame(bounds().insetBy(kTitleMargin, kTitleMargin));
  const Size size = bounds().size;
  if (size.width != renderedSize_.width || size.height != renderedSize_.height) {
    render();
    placeCaption();
  }
}

Rect MovieView::pictureRect(double width, double height) const {
  const Rect area = bounds();
  const double scale = Screen::mainScreen().scale();
  double w = width / scale;
  double h = height / scale;
  if (scaling_ == Scaling::Fill) return area;
  if (scaling_ != Scaling::None) {
    const double fit = scaling_ == Scaling::AspectFit ? std::min(area.width() / width, area.height() / height)
                                                      : std::max(area.width() / width, area.height() / height);
    w = width * fit;
    h = height * fit;
  }
  return Rect(area.midX() - w / 2, area.midY() - h / 2, w, h);
}

Rect MovieView::shownRect(int width, int height, double pixelAspect) const {
  // Pixels that are not square widen or narrow the picture (held within reason for a hostile file).
  const double shownWidth =
      width * (pixelAspect > 0 ? std::clamp(pixelAspect, 1.0 / kMostPixelStretch, kMostPixelStretch) : 1.0);
  return turn_.swapsSides() ? pictureRect(height, shownWidth) : pictureRect(shownWidth, height);
}

MovieView::PixelSize MovieView::pixelSizeFor(int width, int height, double pixelAspect) const {
  if (width <= 0 || height <= 0) return {};
  const Rect rect = shownRect(width, height, pixelAspect);
  const double scale = Screen::mainScreen().scale();
  const int across = static_cast<int>(std::lround(rect.width() * scale));
  const int down = static_cast<int>(std::lround(rect.height() * scale));
  if (across <= 0 || down <= 0) return {};
  return turn_.swapsSides() ? PixelSize{down, across} : PixelSize{across, down};
}

void MovieView::render(bool exact) {
  renderedSize_ = bounds().size;
  if (!shown_.picture) return;
  const AVFrame& frame = *shown_.picture;
  const AVRational shape = frame.sample_aspect_ratio;
  const double pixelAspect = shape.num > 0 && shape.den > 0 ? av_q2d(shape) : 1.0;
  const Rect rect = shownRect(frame.width, frame.height, pixelAspect);
  const PixelSize size = pixelSizeFor(frame.width, frame.height, pixelAspect);
  const bool swaps = turn_.swapsSides();
  const int shownWidth = swaps ? size.height : size.width;
  const int shownHeight = swaps ? size.width : size.height;
  // The decoding made it turned, at the size the view had when it was made: a few made before a change
  // of size show stretched to the new one until the next come at it. The picture on screen when the
  // size changes, and one that came unmade, are converted here at its size before the turn, then turned.
  std::shared_ptr<const Bitmap> pixels = shown_.ready;
  if (!pixels || (exact && (pixels->width() != shownWidth || pixels->height() != shownHeight))) {
    auto converted = size.width > 0 ? converter_->convert(frame, size.width, size.height) : nullptr;
    ++picturesConverted_;
    if (converted && !turn_.isIdentity()) converted = turn_.apply(*converted);
    pixels = std::move(converted);
  }
  if (!pixels) {
    picture_->setHidden(true);
    return;
  }
  picture_->setFrame(rect);
  picture_->layer()->setContents(Image::withBitmap(std::move(pixels), Screen::mainScreen().scale()));
  picture_->setHidden(false);
  placeCaption();
}

}  // namespace pf
