/*
 * Loads remote pictures into a button's image or background image for one control state, setting
 * the placeholder first. Both families of overloads reduce to a full form. That form cancels any
 * load in the button's single slot, sets the placeholder and gives WebCacheLoad an apply callback
 * that may resize the frame before setting the picture. fitButtonFrame keeps the frame's origin
 * and takes the new width from WebCacheLoad::fittedWidth at the requested height. Background loads
 * have no width cap and pass maxWidth 0.
 */
#include "ui/webimage/ButtonWebCache.h"

namespace ui {

namespace {

// Image and background loads share this one slot, whatever the state. A background request
// therefore cancels a pending image request on the same button, even one for another control
// state.
const char kButtonLoadSlot = 0;

void fitButtonFrame(pf::Button& button, const pf::Image& image, float height, float maxWidth) {
  // A height of 0 means the frame is left unchanged. Every overload except the two full forms
  // passes 0, so only those forms resize.
  if (height == 0) return;
  const pf::Rect frame = button.frame();
  // Only the width and height change; origin.x and origin.y are carried over from the current
  // frame.
  button.setFrame(pf::Rect{frame.origin.x, frame.origin.y, WebCacheLoad::fittedWidth(image, height, maxWidth), height});
}

}  // namespace

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state) {
  // Defaults: null placeholder, height 0, maxWidth 0, options 0, no completion.
  setImageWithURL(button, url, state, nullptr, 0, 0, 0, nullptr);
}

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state,
                                     const ImagePtr& placeholderImage) {
  setImageWithURL(button, url, state, placeholderImage, 0, 0, 0, nullptr);
}

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state,
                                     const ImagePtr& placeholderImage, int options) {
  // options goes in the seventh position, after a height and maxWidth of 0, so this form never
  // resizes the button.
  setImageWithURL(button, url, state, placeholderImage, 0, 0, options, nullptr);
}

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state,
                                     Completion completed) {
  setImageWithURL(button, url, state, nullptr, 0, 0, 0, std::move(completed));
}

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state,
                                     const ImagePtr& placeholderImage, Completion completed) {
  setImageWithURL(button, url, state, placeholderImage, 0, 0, 0, std::move(completed));
}

void ButtonWebCache::setImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url, unsigned state,
                                     const ImagePtr& placeholderImage, float height, float maxWidth, int options,
                                     Completion completed) {
  if (!button) return;
  // The cancel runs before the placeholder is set, as in every full form, so an earlier load on
  // this button is dropped before the new request takes over.
  cancelCurrentImageLoad(*button);
  button->setImage(placeholderImage, state);
  // state, height and maxWidth are captured by value, so the callback no longer depends on the
  // caller's arguments after this call returns.
  auto apply = [state, height, maxWidth](pf::View& target, const ImagePtr& image) {
    auto& shown = static_cast<pf::Button&>(target);
    // The frame is resized before the picture is set, using the loaded picture's own size.
    fitButtonFrame(shown, *image, height, maxWidth);
    shown.setImage(image, state);
  };
  WebCacheLoad::start(button, &kButtonLoadSlot, url, options, nullptr, std::move(apply), std::move(completed));
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state) {
  // The background forms have no maxWidth parameter, so these defaults are a null placeholder,
  // height 0, options 0 and no completion.
  setBackgroundImageWithURL(button, url, state, nullptr, 0, 0, nullptr);
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state, const ImagePtr& placeholderImage) {
  setBackgroundImageWithURL(button, url, state, placeholderImage, 0, 0, nullptr);
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state, const ImagePtr& placeholderImage, int options) {
  // As with the image forms, options follows a height of 0, so no resizing happens here.
  setBackgroundImageWithURL(button, url, state, placeholderImage, 0, options, nullptr);
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state, Completion completed) {
  setBackgroundImageWithURL(button, url, state, nullptr, 0, 0, std::move(completed));
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state, const ImagePtr& placeholderImage,
                                               Completion completed) {
  setBackgroundImageWithURL(button, url, state, placeholderImage, 0, 0, std::move(completed));
}

void ButtonWebCache::setBackgroundImageWithURL(const ButtonPtr& button, const std::optional<pf::Url>& url,
                                               unsigned state, const ImagePtr& placeholderImage, float height,
                                               int options, Completion completed) {
  if (!button) return;
  cancelCurrentImageLoad(*button);
  button->setBackgroundImage(placeholderImage, state);
  auto apply = [state, height](pf::View& target, const ImagePtr& image) {
    auto& shown = static_cast<pf::Button&>(target);
    // maxWidth 0 is passed, so the background width comes from the height and the picture alone.
    fitButtonFrame(shown, *image, height, 0);
    shown.setBackgroundImage(image, state);
  };
  // Uses the same slot as image loads, which is how the two kinds of load cancel each other.
  WebCacheLoad::start(button, &kButtonLoadSlot, url, options, nullptr, std::move(apply), std::move(completed));
}

void ButtonWebCache::cancelCurrentImageLoad(const pf::Button& button) {
  // Drops whichever load holds the slot, image or background.
  WebCacheLoad::cancel(button, &kButtonLoadSlot);
}

}  // namespace ui
