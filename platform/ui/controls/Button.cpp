/*
 * Implements a button whose title, title colour, title shadow, image and background image are kept
 * per control state and resolved for the current state through a fallback chain. Every setter and
 * state change calls refreshContent, which pushes the resolved values into the title label and
 * image view. layoutSubviews places those two subviews in the content rect, image first and title
 * beside it. drawRect draws only the background: a background image, the outline of a RoundedRect,
 * or the circled symbol of the other non-Custom types. attachParts adds the label and image view
 * as subviews on first access or layout.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Path.h"
#include "platform/text/StringDrawing.h"
#include "platform/ui/application/SystemStyle.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

constexpr double kButtonCornerRadius = 6;
constexpr double kSystemPadding = 8;
constexpr double kDisclosureSide = 22;

}  // namespace

std::shared_ptr<Button> Button::buttonWithType(Type type) {
  return std::make_shared<Button>(Rect(), type);
}

Button::Button() : Button(Rect(), Type::Custom) {}

Button::Button(const Rect& frame) : Button(frame, Type::Custom) {}

// Custom buttons start with a white title. Other types take the tint, a faded tint when
// highlighted, the disabled colour when disabled, and a bold 15-point font.
Button::Button(const Rect& frame, Type type)
    : Control(frame),
      type_(type),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
  setOpaque(false);
  titleLabel_->setFont(SystemStyle::controlFont());
  titleLabel_->setLineBreakMode(LineBreakMode::truncatingMiddle);
  if (type_ == Type::Custom) {
    titleColors_[kNormal] = Color::white();
  } else {
    titleColors_[kNormal] = SystemStyle::tint();
    titleColors_[kHighlighted] = SystemStyle::tint().withAlpha(0.3);
    titleColors_[kDisabled] = SystemStyle::disabledText();
    titleLabel_->setFont(Font::boldSystemFont(15));
  }
  // Symbol types grow to at least 22 by 22, so an empty frame becomes 22 by 22.
  if (type_ != Type::Custom && type_ != Type::RoundedRect) {
    setFrame({frame.origin,
              {std::max(frame.size.width, kDisclosureSide), std::max(frame.size.height, kDisclosureSide)}});
  }
}

// Resolution order is the exact state, then the selected entry for a state both selected and
// highlighted, then normal, else nothing. Selected plus highlighted, with only selected and normal
// set, gives the selected value. Highlighted alone, with only normal set, gives normal.
template <typename T>
std::optional<T> Button::lookUp(const std::map<unsigned, T>& values, unsigned state) {
  if (auto it = values.find(state); it != values.end()) return it->second;
  if ((state & kSelected) && (state & kHighlighted)) {
    if (auto it = values.find(kSelected); it != values.end()) return it->second;
  }
  if (auto it = values.find(kNormal); it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
  // No value erases the entry, so lookups for that state fall back again.
  if (title) {
    titles_[state] = std::move(*title);
  } else {
    titles_.erase(state);
  }
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
  if (color) {
    titleColors_[state] = *color;
  } else {
    titleColors_.erase(state);
  }
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
  if (color) {
    titleShadowColors_[state] = *color;
  } else {
    titleShadowColors_.erase(state);
  }
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
  if (image) {
    images_[state] = std::move(image);
  } else {
    images_.erase(state);
  }
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
  if (image) {
    backgroundImages_[state] = std::move(image);
  } else {
    backgroundImages_.erase(state);
  }
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

// Unlike currentTitle, answers only what was set for exactly this state, with no fallback.
std::optional<std::string> Button::titleForState(unsigned state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
  auto it = titleColors_.find(state);
  return it == titleColors_.end() ? std::nullopt : std::optional(it->second);
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const {
  auto it = images_.find(state);
  return it == images_.end() ? nullptr : it->second;
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const {
  auto it = backgroundImages_.find(state);
  return it == backgroundImages_.end() ? nullptr : it->second;
}

std::optional<std::string> Button::currentTitle() const {
  return lookUp(titles_, state());
}

std::optional<Color> Button::currentTitleColor() const {
  if (type_ != Type::Custom && !titleColors_.contains(state())) {
    // The system look follows the tint unless the caller set a colour for this very state.
    if (state() & kDisabled) return lookUp(titleColors_, kDisabled);
    // Derived from effectiveTint, so setTintColor changes the highlighted look too.
    if (state() & kHighlighted) return effectiveTint().withAlpha(0.3);
    // The title follows the button's tint only while the normal colour still equals the system
    // tint. A custom normal colour falls through to lookUp.
    if (titleColors_.at(kNormal) == SystemStyle::tint()) return effectiveTint();
  }
  return lookUp(titleColors_, state());
}

std::shared_ptr<const Image> Button::currentImage() const {
  return lookUp(images_, state()).value_or(nullptr);
}

std::shared_ptr<const Image> Button::currentBackgroundImage() const {
  return lookUp(backgroundImages_, state()).value_or(nullptr);
}

// Attaches the parts first, so callers configuring them find them in the view hierarchy.
const std::shared_ptr<Label>& Button::titleLabel() {
  attachParts();
  return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView() {
  attachParts();
  return imageView_;
}

void Button::attachParts() {
  // The image view is added before the label, so the label lies above it.
  if (!imageView_->superview()) addSubview(imageView_);
  if (!titleLabel_->superview()) addSubview(titleLabel_);
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}

void Button::setShowsTouchWhenHighlighted(bool shows) {
  showsTouchWhenHighlighted_ = shows;
  setNeedsDisplay();
}

void Button::setTintColor(std::optional<Color> color) {
  tint_ = color;
  refreshContent();
  setNeedsLayout();
  setNeedsDisplay();
}

Color Button::effectiveTint() const {
  return tint_.value_or(SystemStyle::tint());
}

Size Button::titleSize() const {
  const auto title = currentTitle();
  if (!title || title->empty()) return {0, 0};
  // Measured with the label's font, so a font set on titleLabel() changes the size.
  return StringDrawing::sizeOfText(*title, *titleLabel_->font());
}

Size Button::imageSize() const {
  const auto image = currentImage();
  return image ? image->size() : Size{0, 0};
}

Rect Button::backgroundRectForBounds(const Rect& bounds) const {
  return bounds;
}

Rect Button::contentRectForBounds(const Rect& bounds) const {
  return contentInsets_.inset(bounds);
}

// Center and Right move the block inside the content rect; Fill stretches it along that axis; Left
// and Top keep the content origin. For example, width 20 centred in 100 moves x by 40.
Rect Button::align(Size size, const Rect& contentRect) const {
  Rect placed{contentRect.origin, size};
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Center:
      placed.origin.x += (contentRect.size.width - size.width) / 2;
      break;
    case ContentHorizontalAlignment::Right:
      placed.origin.x += contentRect.size.width - size.width;
      break;
    case ContentHorizontalAlignment::Fill:
      placed.size.width = contentRect.size.width;
      break;
    case ContentHorizontalAlignment::Left:
      break;
  }
  switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Center:
      placed.origin.y += (contentRect.size.height - size.height) / 2;
      break;
    case ContentVerticalAlignment::Bottom:
      placed.origin.y += contentRect.size.height - size.height;
      break;
    case ContentVerticalAlignment::Fill:
      placed.size.height = contentRect.size.height;
      break;
    case ContentVerticalAlignment::Top:
      break;
  }
  return placed;
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
  const Size image = imageSize();
  // With no image, answers a zero-size rect at the aligned origin.
  if (image.width <= 0) return {align({0, 0}, contentRect).origin, {0, 0}};
  const Size title = titleSize();
  // Image and title sit side by side as one block; the title gives way when they do not fit.
  const double titleWidth = std::min(title.width, std::max(0.0, contentRect.size.width - image.width));
  // The block is aligned horizontally as image plus title. Its size then becomes the image's, and
  // y is aligned for the image alone, so image and title centre vertically on their own heights.
  Rect block = align({image.width + titleWidth, image.height}, contentRect);
  block.size = image;
  block.origin.y = align(image, contentRect).origin.y;
  return imageInsets_.inset(block);
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
  const Size title = titleSize();
  const Size image = imageSize();
  const double titleWidth = std::min(title.width, std::max(0.0, contentRect.size.width - image.width));
  const Rect block = align({image.width + titleWidth, title.height}, contentRect);
  // The title starts right after the image within the same aligned block.
  Rect placed{{block.origin.x + image.width, align(title, contentRect).origin.y}, {titleWidth, title.height}};
  // With Fill, the title takes all the width beside the image.
  if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) {
    placed.size.width = std::max(0.0, contentRect.size.width - image.width);
  }
  return titleInsets_.inset(placed);
}

// Ignores the proposed size. Width is title plus image plus insets, and height is the taller of
// the two plus insets. RoundedRect adds 8 points on each side when there is a title and is at
// least 30 high, and a background image can only enlarge the result. Both are rounded up. A
// RoundedRect with a 40.3 by 18 title and no image gives 57 by 30.
Size Button::sizeThatFits(Size size) const {
  (void)size;
  const Size title = titleSize();
  const Size image = imageSize();
  double width = title.width + image.width + contentInsets_.left + contentInsets_.right;
  double height = std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom;
  if (type_ == Type::RoundedRect) {
    width += title.width > 0 ? 2 * kSystemPadding : 0;
    height = std::max(height, 30.0);
  }
  if (const auto background = currentBackgroundImage()) {
    width = std::max(width, background->size().width);
    height = std::max(height, background->size().height);
  }
  return {std::ceil(width), std::ceil(height)};
}

void Button::refreshContent() {
  titleLabel_->setText(currentTitle());
  // With no resolved colour the label keeps its current text colour.
  if (const auto color = currentTitleColor()) titleLabel_->setTextColor(*color);
  titleLabel_->setShadowColor(lookUp(titleShadowColors_, state()));
  // The label hides when the title is absent or empty.
  titleLabel_->setHidden(!currentTitle() || currentTitle()->empty());
  imageView_->setImage(currentImage());
  imageView_->setHidden(!currentImage());
  // A pressed image without its own highlighted picture darkens; a disabled one fades.
  const bool darkened = isHighlighted() && adjustsImageWhenHighlighted_ && !images_.contains(kHighlighted);
  const bool faded = !isEnabled() && adjustsImageWhenDisabled_ && !images_.contains(kDisabled);
  // Darkening wins over fading: 0.6, else 0.4, else fully opaque.
  imageView_->setAlpha(darkened ? 0.6 : faded ? 0.4 : 1);
}

void Button::stateDidChange() {
  // The base runs first, then the label and image follow the new state.
  Control::stateDidChange();
  refreshContent();
}

void Button::layoutSubviews() {
  // Parts are attached and refreshed before measuring, since both rects depend on the current
  // title and image.
  attachParts();
  refreshContent();
  const Rect content = contentRectForBounds(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::drawSymbol(GraphicsContext& context, const Rect& area) const {
  // The symbol side is the smallest of width, height and 22.
  const double side = std::min({area.size.width, area.size.height, kDisclosureSide});
  const Rect circle{{area.midX() - side / 2, area.midY() - side / 2}, {side, side}};
  // InfoLight draws white and other symbol types draw the tint; a highlighted symbol fades to 30%.
  Color tint = type_ == Type::InfoLight ? Color::white() : effectiveTint();
  if (isHighlighted()) tint = tint.withAlpha(0.3);
  context.setStrokeColor(tint);
  context.setLineWidth(1.5);
  context.strokeEllipse(circle.insetBy(1, 1));
  // ContactAdd draws a plus and DetailDisclosure draws a chevron; any other symbol type draws an
  // i.
  const char* mark = type_ == Type::ContactAdd ? "+" : type_ == Type::DetailDisclosure ? "›" : "i";
  // The mark is 60% of the side, so a 22-point circle gets a 13.2-point font.
  const auto font = Font::boldSystemFont(side * 0.6);
  const Size size = StringDrawing::sizeOfText(mark, *font);
  StringDrawing::drawText(
      context, mark, {{circle.midX() - size.width / 2, circle.midY() - size.height / 2}, size}, *font, tint);
}

void Button::drawRect(const Rect& rect) {
  (void)rect;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect area = backgroundRectForBounds(bounds());
  // A background image replaces the type's own drawing.
  if (const auto background = currentBackgroundImage()) {
    background->draw(*context, area);
  } else if (type_ == Type::RoundedRect && area.size.width > 0) {
    // The half-point inset keeps the 1-point stroke inside the bounds. A highlighted button fills
    // with 15% tint, otherwise white; a disabled one uses the disabled colour.
    const Path outline = Path::withRoundedRect(area.insetBy(0.5, 0.5), kButtonCornerRadius);
    const Color tint = isEnabled() ? effectiveTint() : SystemStyle::disabledText();
    context->setFillColor(isHighlighted() ? tint.withAlpha(0.15) : Color::white());
    context->fillPath(outline);
    context->setStrokeColor(tint);
    context->setLineWidth(1);
    context->strokePath(outline);
  } else if (type_ != Type::Custom) {
    drawSymbol(*context, area);
  }
  // A half-white circle as wide as the shorter side, centred and drawn over the background for any
  // type.
  if (showsTouchWhenHighlighted_ && isHighlighted()) {
    const double side = std::min(area.size.width, area.size.height);
    const Rect glow{{area.midX() - side / 2, area.midY() - side / 2}, {side, side}};
    context->setFillColor(Color::fromWhite(1, 0.5));
    context->fillEllipse(glow);
  }
}

}  // namespace pf
