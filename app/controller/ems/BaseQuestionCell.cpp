/*
 * Keeps the read-only flag in step with touch handling. It lays a column of remote pictures into
 * the cell, each sized and spaced in proportion to a 320 by 480 reference screen.
 */
#include "app/controller/ems/BaseQuestionCell.h"

#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "ui/base/BaseUIImageView.h"

namespace app {

void BaseQuestionCell::setReadonly(bool readonly) {
  readonly_ = readonly;
  // A read-only row takes no touches at all, so neither selection nor zooming reaches it.
  setUserInteractionEnabled(!readonly);
}

pf::Size BaseQuestionCell::pictureSize() {
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // On a 640 by 960 screen a picture is 120 by 120.
  return pf::Size(screen.width() / 320 * 60, screen.height() / 480 * 60);
}

double BaseQuestionCell::pictureStep() {
  const pf::Rect screen = pf::Screen::mainScreen().bounds();
  // One picture height plus a width-scaled gap: on 640 by 960 that is 20 + 120 = 140.
  return screen.width() / 320 * 10 + screen.height() / 480 * 60;
}

void BaseQuestionCell::initAndAddImageViews(const std::vector<std::string>& urls, pf::Point origin) {
  // Old pictures leave the view first, so a reused cell never shows the pictures of the row it
  // showed before.
  for (const auto& old : imageViews_) old->removeFromSuperview();
  imageViews_.clear();
  const pf::Size size = pictureSize();
  const auto placeholder = pf::Image::named(kPlaceholderImage, pf::Screen::mainScreen().scale());
  for (const auto& url : urls) {
    auto picture = std::make_shared<BaseUIImageView>(pf::Rect(origin.x, origin.y, size.width, size.height));
    picture->setContentMode(pf::ContentMode::scaleAspectFit);
    // The placeholder shows until the picture at the address is loaded.
    picture->setImageWithDefaultSizeUrl(pf::Url::parse(url), placeholder, static_cast<float>(size.height));
    addSubview(picture);
    imageViews_.push_back(picture);
    origin.y += pictureStep();
  }
}

}  // namespace app
