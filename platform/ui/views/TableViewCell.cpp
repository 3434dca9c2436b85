/*
 * Builds a table row whose labels, image and accessory are arranged according to its cell style,
 * and shows selection, editing and delete confirmation. The constructor makes a content view, an
 * image view, a title label and, for every style but Default, a detail label with style-specific
 * fonts, colors and alignment. layoutSubviews sizes the content view with contentFrame, places the
 * accessory and background views, then layOutContent arranges the image and labels inside the
 * content view. Selection and highlight both go through applyHighlight, which can start an opacity
 * fade that endFade later removes. drawRect paints the selection fill, separator, edit control,
 * confirmation button and accessory mark.
 */
#include "platform/ui/views/TableViewCell.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/text/Font.h"
#include "platform/ui/layers/BasicAnimation.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/layers/Transaction.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace pf {

namespace {

constexpr double kCellMargin = 10;
constexpr double kAccessoryWidth = 30;
const Color kSelectedBlue = Color::fromRgba(0.02, 0.45, 0.87);
const Color kSelectedGray = Color::fromWhite(0.75);
const Color kDetailBlue = Color::fromRgba(0.22, 0.33, 0.53);

}  // namespace

TableViewCell::TableViewCell() : TableViewCell(CellStyle::Default, std::nullopt) {}

// The 320 by 44 frame is only a starting size; the flexible autoresizing mask makes the content
// view follow the cell's bounds when the table resizes it.
TableViewCell::TableViewCell(CellStyle style, std::optional<std::string> reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<View>(bounds());
  contentView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  imageView_ = std::make_shared<ImageView>();
  textLabel_ = std::make_shared<Label>();
  textLabel_->setFont(Font::boldSystemFont(style == CellStyle::Value2 ? 12 : 17));
  textLabel_->setHighlightedTextColor(Color::white());
  // detailTextLabel_ stays null for Default only; the Value1 and Value2 lines below, and
  // layOutContent, dereference it for the other styles.
  if (style != CellStyle::Default) {
    detailTextLabel_ = std::make_shared<Label>();
    detailTextLabel_->setFont(Font::systemFont(style == CellStyle::Subtitle ? 14 : 17));
    detailTextLabel_->setTextColor(style == CellStyle::Subtitle ? Color::gray() : kDetailBlue);
    detailTextLabel_->setHighlightedTextColor(Color::white());
  }
  if (style == CellStyle::Value2) {
    textLabel_->setTextColor(kDetailBlue);
    textLabel_->setTextAlignment(TextAlignment::right);
    detailTextLabel_->setTextColor(Color::black());
    detailTextLabel_->setFont(Font::boldSystemFont(15));
  }
  if (style == CellStyle::Value1) detailTextLabel_->setTextAlignment(TextAlignment::right);
}

// Both passes are needed: layout because contentFrame narrows for an accessory, display because
// drawRect draws the mark.
void TableViewCell::setAccessoryType(AccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
  setNeedsDisplay();
}

// The new view is only stored here; layoutSubviews adds it as a subview.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  selected_ = selected;
  applyHighlight(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  highlighted_ = highlighted;
  applyHighlight(animated);
}

// SelectionStyle::None keeps the cell unlit even while selected or highlighted.
bool TableViewCell::isLit() const {
  return (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
}

// changed compares against the label's previous state, so a call that leaves the look unchanged
// never animates; endFade runs first so a fade in flight is cut off before any new one starts.
void TableViewCell::applyHighlight(bool animated) {
  const bool lit = isLit();
  const bool changed = textLabel_->isHighlighted() != lit;
  textLabel_->setHighlighted(lit);
  if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
  imageView_->setHighlighted(lit);
  endFade();
  if (animated && changed) fadeSelection(lit);
  setNeedsLayout();
  setNeedsDisplay();
}

// The old look fades out or the new one in; the labels switch at once, as the platform's do.
void TableViewCell::fadeSelection(bool in) {
  fading_ = true;
  // The count marks this fade: if a second fade starts before the first completes, the count
  // becomes 2 and the first completion block sees 2 != 1 and leaves the newer fade alone. The weak
  // pointer keeps the block from holding the cell alive.
  const unsigned count = ++fadeCount_;
  std::weak_ptr<TableViewCell> weak = sharedAs<TableViewCell>();
  Transaction::begin();
  // Without this, setting the model opacity below could start an implicit animation alongside the
  // explicit one.
  Transaction::setDisableActions(true);
  Transaction::setCompletionBlock([weak, count] {
    auto self = weak.lock();
    if (self && self->fadeCount_ == count) self->endFade();
  });
  auto fade = BasicAnimation::make("opacity");
  fade->fromValue = in ? 0.0 : 1.0;
  fade->toValue = in ? 1.0 : 0.0;
  fade->duration = kSelectionFadeDuration;
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setHidden(false);
    // The model opacity is set to the end value so the layer stays there once the animation is
    // removed.
    selectedBackgroundView_->layer()->setOpacity(in ? 1 : 0);
    selectedBackgroundView_->layer()->addAnimation(fade, "selectionFade");
  } else {
    // With no selected background view, a temporary fill layer animates the fill that drawRect
    // would paint; drawRect skips its own fill while fading_ is set.
    fadeLayer_ = Layer::make();
    fadeLayer_->setBackgroundColor(selectionStyle_ == SelectionStyle::Gray ? kSelectedGray : kSelectedBlue);
    fadeLayer_->setFrame(bounds());
    fadeLayer_->setOpacity(in ? 1 : 0);
    // Below the subviews, over the cell's own drawing that the fill would have been part of.
    layer()->insertSublayer(fadeLayer_, 0);
    fadeLayer_->addAnimation(fade, "selectionFade");
  }
  Transaction::commit();
}

// Returns early when no fade is active, so repeated calls are harmless; the selected background's
// visibility is then decided in layoutSubviews.
void TableViewCell::endFade() {
  if (!fading_) return;
  fading_ = false;
  if (fadeLayer_) fadeLayer_->removeFromSuperlayer();
  fadeLayer_.reset();
  if (selectedBackgroundView_) {
    selectedBackgroundView_->layer()->removeAnimationForKey("selectionFade");
    selectedBackgroundView_->layer()->setOpacity(1);
  }
  setNeedsLayout();
  setNeedsDisplay();
}

void TableViewCell::setEditing(bool editing, bool /*animated*/) {
  editing_ = editing;
  // Leaving edit mode also drops any delete confirmation.
  if (!editing) showingDeleteConfirmation_ = false;
  setNeedsLayout();
  setNeedsDisplay();
}

void TableViewCell::setShowingDeleteConfirmation(bool showing) {
  showingDeleteConfirmation_ = showing;
  setNeedsLayout();
  setNeedsDisplay();
}

void TableViewCell::setSeparatorColor(std::optional<Color> color) {
  separatorColor_ = color;
  setNeedsDisplay();
}

// Clears state left by the row this cell showed before, and ends any fade without animating.
void TableViewCell::prepareForReuse() {
  selected_ = false;
  highlighted_ = false;
  showingDeleteConfirmation_ = false;
  applyHighlight(false);
}

// Index 0 puts the content view under subviews a subclass added; backgrounds inserted at 0
// afterwards end up below it.
View& TableViewCell::placedContentView() {
  contentView_->setFrame(contentFrame());
  // Beneath whatever a subclass added to the cell itself; the backgrounds go beneath it.
  if (contentView_->superview().get() != this) insertSubview(contentView_, 0);
  return *contentView_;
}

// Delete confirmation takes precedence over the accessory. Example: not editing, a 24-wide
// accessory view in a 320-wide cell gives right = 320 - 24 - 10 = 286, so the frame is (0, 0, 286,
// height).
Rect TableViewCell::contentFrame() const {
  const Rect b = bounds();
  const double left = editing_ ? kEditControlWidth : 0;
  double right = b.width();
  if (showingDeleteConfirmation_) {
    right -= kDeleteButtonWidth;
  } else if (accessoryView_) {
    right -= accessoryView_->bounds().width() + kCellMargin;
  } else if (accessoryType_ != AccessoryType::None) {
    right -= kAccessoryWidth;
  }
  return Rect(left, 0, std::max(0.0, right - left), b.height());
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  placedContentView();
  // While confirming delete, the accessory view keeps its old frame and the confirmation button is
  // drawn over that area.
  if (accessoryView_ && !showingDeleteConfirmation_) {
    const Size s = accessoryView_->bounds().size;
    accessoryView_->setFrame(
        Rect(b.width() - s.width - kCellMargin, (b.height() - s.height) / 2, s.width, s.height));
    if (accessoryView_->superview().get() != this) addSubview(accessoryView_);
  }
  if (backgroundView_) {
    backgroundView_->setFrame(b);
    // Inserted at 0 after the content view, so it sits beneath it; the selected background goes
    // just above it.
    if (backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
  }
  if (selectedBackgroundView_) {
    selectedBackgroundView_->setFrame(b);
    // Kept visible during a fade even when neither flag is set, because the fade animates this
    // view's opacity.
    selectedBackgroundView_->setHidden(!(selected_ || highlighted_) && !fading_);
    if (selectedBackgroundView_->superview().get() != this)
      insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  }
  layOutContent();
}

void TableViewCell::layOutContent() {
  const Rect c = contentView_->bounds();
  double x = kCellMargin;
  // The image is scaled to the content height, keeping its aspect. Example: a 60 by 60 image in a
  // 44-high content view becomes 44 by 44 at y 0, and the text starts at x = 44 + 10 = 54.
  if (imageView_->image()) {
    const Size s = imageView_->image()->size();
    const double h = std::min(s.height, c.height());
    imageView_->setFrame(Rect(0, (c.height() - h) / 2, s.width * (s.height > 0 ? h / s.height : 1), h));
    x = imageView_->frame().maxX() + kCellMargin;
    if (!imageView_->superview()) contentView_->addSubview(imageView_);
  } else if (imageView_->superview()) {
    imageView_->removeFromSuperview();
  }
  const double width = std::max(0.0, c.width() - x - kCellMargin);
  auto place = [this](const std::shared_ptr<Label>& label, const Rect& frame) {
    label->setFrame(frame);
    if (!label->superview()) contentView_->addSubview(label);
  };
  switch (style_) {
    case CellStyle::Default:
      place(textLabel_, Rect(x, 0, width, c.height()));
      break;
    case CellStyle::Subtitle:
      // With no detail text the title takes the full height and the detail label shrinks to zero
      // height at the bottom.
      if (detailTextLabel_->text().value_or("").empty()) {  // a lone title sits in the middle
        place(textLabel_, Rect(x, 0, width, c.height()));
        place(detailTextLabel_, Rect(x, c.height(), width, 0));
        break;
      }
      // Title in the top 55%, detail in the rest, each trimmed 2 points. Example at 44 high: title
      // y 2 height 22.2, detail y 24.2 height 17.8.
      place(textLabel_, Rect(x, 2, width, c.height() * 0.55 - 2));
      place(detailTextLabel_, Rect(x, c.height() * 0.55, width, c.height() * 0.45 - 2));
      break;
    case CellStyle::Value1:
      place(textLabel_, Rect(x, 0, width * 0.6, c.height()));
      place(detailTextLabel_, Rect(x + width * 0.6, 0, width * 0.4, c.height()));
      break;
    case CellStyle::Value2:
      // Value2 uses a fixed 67-wide right-aligned title column from the left edge, with the detail
      // starting after a 6-point gap at 73.
      place(textLabel_, Rect(0, 0, 67, c.height()));
      place(detailTextLabel_, Rect(67 + 6, 0, std::max(0.0, c.width() - 73 - kCellMargin), c.height()));
      break;
  }
}

void TableViewCell::drawRect(const Rect& /*rect*/) {
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  const Rect b = bounds();
  // The plain fill is painted only when lit, not while fading, and only when no selected
  // background view covers it.
  if (isLit() && !fading_ && !selectedBackgroundView_) {
    context->setFillColor(selectionStyle_ == SelectionStyle::Gray ? kSelectedGray : kSelectedBlue);
    context->fillRect(b);
  }
  if (separatorColor_) {
    context->setFillColor(*separatorColor_);
    // The separator is a 1-point strip along the bottom edge.
    context->fillRect(Rect(0, b.height() - 1, b.width(), 1));
  }
  context->setLineWidth(2);
  if (editing_) {  // the round red delete control
    context->setFillColor(Color::red());
    context->fillPath(Path::withOval(Rect(9, b.height() / 2 - 10, 20, 20)));
    context->setFillColor(Color::white());
    context->fillRect(Rect(13, b.height() / 2 - 1.5, 12, 3));
  }
  // The confirmation button replaces the accessory mark, hence the early return.
  if (showingDeleteConfirmation_) {
    context->setFillColor(Color::red());
    context->fillPath(Path::withRoundedRect(
        Rect(b.width() - kDeleteButtonWidth + 6, b.height() / 2 - 15, kDeleteButtonWidth - 12, 30), 5));
    return;
  }
  if (accessoryView_ || accessoryType_ == AccessoryType::None) return;
  // Centers the mark in the accessory strip: in a 320-wide cell x = 320 - 15 - 4 = 301, at half
  // the height.
  const double x = b.width() - kAccessoryWidth / 2 - 4;
  const double y = b.height() / 2;
  Path mark;
  if (accessoryType_ == AccessoryType::Checkmark) {
    context->setStrokeColor(kDetailBlue);
    mark.moveTo({x - 6, y});
    mark.lineTo({x - 2, y + 5});
    mark.lineTo({x + 6, y - 6});
  } else {
    // DisclosureIndicator draws a gray chevron; any other non-checkmark type draws it in blue.
    context->setStrokeColor(accessoryType_ == AccessoryType::DisclosureIndicator ? Color::gray()
                                                                                 : kSelectedBlue);
    mark.moveTo({x - 3, y - 5});
    mark.lineTo({x + 2, y});
    mark.lineTo({x - 3, y + 5});
  }
  context->strokePath(mark);
}

}  // namespace pf
