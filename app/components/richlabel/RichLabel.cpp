/*
 * Shows rich-text markup as styled, wrapped text and lays link buttons over it. Setters store the
 * parsed plain text and spans, or a style setting in base_, then call restyle, which drops
 * laidOut_ so the next render styles the text again. render is reached from drawRect, or with no
 * context from optimumSize and visibleText. It calls laidOut: styledText builds an attributed
 * string and framesetter or takes them from the shared cache, and laidOut measures that at the
 * width and cuts a frame of the size. While no link is pressed, render also rebuilds the buttons
 * from the frame's lines; the button actions set or clear the pressed index, restyle, and on a tap
 * inside tell the delegate.
 */
#include "app/components/richlabel/RichLabel.h"

#include <cfloat>
#include <cmath>

#include "app/components/richlabel/RichLabelColor.h"
#include "app/components/richlabel/RichLabelLayoutCache.h"
#include "app/components/richlabel/RichLabelMarkupParser.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/text/Font.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/nib/NibRegistry.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

// Trims only spaces and tabs, so newlines stay; " \tGo \t" gives "Go", and text of nothing but
// spaces and tabs gives "".
std::string trimmedSpacesAndTabs(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// True when the link straddles the line's start or lies wholly inside it: for a line at 10 of
// length 5, links 8..12 and 11..14 touch it, but 12..18 (begins inside, runs past the end) does
// not.
bool linkTouchesLine(std::size_t start, std::size_t end, pf::utf16::Range line) {
  return (start < line.location && end > line.location) ||
         (start >= line.location && end <= line.location + line.length);
}

}  // namespace

// One layout of the label's text; rebuilt by laidOut after restyle drops it.
struct RichLabel::LaidOutText {
  // The styled text and its measurements, shared with every label showing the same.
  std::shared_ptr<RichLabelLayoutCache::Entry> styled;
  // The link spans the styler marked; makeLinkButtons places buttons from their positions and
  // lengths.
  std::vector<RichLabelComponentPtr> links;
  // The measurement at a width, with no height limit, and the last frame cut from it.
  double width = std::nan("");
  pf::Framesetter::Measurement measured;
  // Reset whenever the width changes, so a frame is never cut from an older measurement.
  std::shared_ptr<pf::TextFrame> frame;
};

RichLabel::RichLabel() { initialize(); }

RichLabel::RichLabel(const pf::Rect& frame) : pf::View(frame) { initialize(); }

// Defaults shared by both constructors: 15-point system font, black text, clear background.
void RichLabel::initialize() {
  base_.font = pf::Font::systemFont(15);
  base_.textColor = pf::Color::black();
  setBackgroundColor(pf::Color::clear());
  setMultipleTouchEnabled(true);
}

void RichLabel::registerForInterfaceFiles() { pf::NibRegistry::define<RichLabel>(); }

RichLabelExtractedComponentPtr RichLabel::extractTextStyleFromText(std::string_view markup,
                                                                   std::string_view paragraphReplacement) {
  return RichLabelMarkupParser::extract(markup, paragraphReplacement);
}

// Uses "\n" for paragraphs whatever this label's paragraphReplacement_ holds.
RichLabelExtractedComponentPtr RichLabel::preExtractTextStyle(std::string_view markup) {
  return RichLabelMarkupParser::extract(markup, "\n");
}

// Unlike setText, leaves text_ as it was and does not ask for a redraw.
void RichLabel::parse(std::string_view markup, const std::vector<std::string>& validTags) {
  auto stripped = RichLabelMarkupParser::strip(markup, validTags);
  textComponents_ = std::move(stripped.textComponents);
  plainText_ = std::move(stripped.plainText);
  restyle();
}

// Splits text_, the markup after the line-break step, not the plain text.
std::vector<std::string> RichLabel::components() const { return RichLabelMarkupParser::linkPieces(text_); }

std::array<double, 4> RichLabel::colorForHex(std::string_view hex) { return RichLabelColor::colorForHex(hex); }

pf::Color RichLabel::applyColorWithValue(std::string_view value) { return RichLabelColor::applyColorWithValue(value); }

// Gives nullptr when no image context can be made; makeLinkButton uses the result as a button
// background.
std::shared_ptr<pf::Image> RichLabel::createImageWithColor(const pf::Color& color) {
  auto canvas = pf::ImageContext::create({1, 1});
  if (!canvas) return nullptr;
  canvas->context().setFillColor(color);
  canvas->context().fillRect({0, 0, 1, 1});
  return canvas->image();
}

// Extracts with the label's current paragraphReplacement_, so setParagraphReplacement must come
// first to take effect.
void RichLabel::setText(std::string_view markup) {
  text_ = RichLabelMarkupParser::applyLineBreaks(markup);
  takeParse(RichLabelMarkupParser::extract(text_, paragraphReplacement_));
}

void RichLabel::setText(std::string_view markup, const RichLabelExtractedComponentPtr& parsed) {
  text_ = RichLabelMarkupParser::applyLineBreaks(markup);
  takeParse(parsed);
}

// A null parse clears the spans and plain text; render then removes the buttons and draws nothing.
void RichLabel::takeParse(const RichLabelExtractedComponentPtr& parsed) {
  textComponents_ = parsed ? parsed->textComponents : std::vector<RichLabelComponentPtr>{};
  plainText_ = parsed ? std::optional<std::string>(parsed->plainText) : std::nullopt;
  restyle();
  setNeedsDisplay();
}

// Only the spans are kept: they are applied to plainText_ from setText, so both markups must give
// the same plain text.
void RichLabel::setHighlightedText(std::string_view markup) {
  highlightedText_ = RichLabelMarkupParser::applyLineBreaks(markup);
  highlightedTextComponents_ = RichLabelMarkupParser::extract(*highlightedText_, paragraphReplacement_)->textComponents;
  restyle();
}

void RichLabel::setHighlightedText(std::string_view markup, const RichLabelExtractedComponentPtr& parsed) {
  highlightedText_ = RichLabelMarkupParser::applyLineBreaks(markup);
  highlightedTextComponents_ = parsed ? parsed->textComponents : std::vector<RichLabelComponentPtr>{};
  restyle();
}

// Returns early on no change so the kept layout is not dropped needlessly.
void RichLabel::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  restyle();
  setNeedsDisplay();
}

void RichLabel::setTextAlignment(int alignment) {
  base_.textAlignment = alignment;
  restyle();
  setNeedsDisplay();
}

void RichLabel::setLineBreakMode(int mode) {
  base_.lineBreakMode = mode;
  restyle();
  setNeedsDisplay();
}

void RichLabel::setLineSpacing(float spacing) {
  base_.lineSpacing = spacing;
  restyle();
  setNeedsDisplay();
}

void RichLabel::setTextColor(const pf::Color& color) {
  base_.textColor = color;
  restyle();
}

// A null font is ignored and the previous one stays; the cache key needs a font.
void RichLabel::setFont(std::shared_ptr<const pf::Font> font) {
  if (!font) return;
  base_.font = std::move(font);
  restyle();
}

void RichLabel::setLinkAttributes(std::optional<RichLabelComponent::Attributes> attributes) {
  base_.linkAttributes = std::move(attributes);
  restyle();
}

void RichLabel::setSelectedLinkAttributes(std::optional<RichLabelComponent::Attributes> attributes) {
  base_.selectedLinkAttributes = std::move(attributes);
  restyle();
}

// Lays out at the current frame size without drawing, rebuilding buttons if none is pressed; the
// layout stays for the next draw.
pf::Size RichLabel::optimumSize() {
  render(nullptr);
  return optimumSize_;
}

// Cuts the plain text to the UTF-16 range the frame could show.
std::string RichLabel::visibleText() {
  render(nullptr);
  return plainText_ ? pf::utf16::substring(*plainText_, visibleRange_) : std::string();
}

int RichLabel::frameHeight(const pf::TextFrame& frame) {
  double height = 0;
  for (const auto& line : frame.lines()) {
    const auto bounds = line.typographicBounds();
    height += bounds.ascent + std::fabs(bounds.descent) + bounds.leading;
  }
  return static_cast<int>(std::ceil(height));
}

void RichLabel::drawRect(const pf::Rect& rect) {
  (void)rect;
  render(pf::CurrentContext::get());
}

// While a link is pressed, its buttons are kept so the touched button survives the redraw that
// onButtonTouchDown asks for.
void RichLabel::render(pf::GraphicsContext* context) {
  const bool nonePressed = base_.currentSelectedButtonComponentIndex == -1;
  if (nonePressed) {
    const auto previous = subviews();
    // Removes every subview, not only link buttons.
    for (const auto& view : previous) view->removeFromSuperview();
  }
  // No plain text: buttons already removed, nothing to measure or draw.
  if (!plainText_) return;
  const LaidOutText& text = laidOut(frame().size);
  optimumSize_ = text.measured.suggested.size;
  if (nonePressed) makeLinkButtons(*text.frame, text.links);
  visibleRange_ = text.frame->visibleStringRange();
  if (context) text.frame->drawTopDown(*context);
}

// A new width remeasures and drops the frame; a new height alone recuts the frame from the kept
// measurement, e.g. 300 x 40 then 300 x 60.
const RichLabel::LaidOutText& RichLabel::laidOut(pf::Size size) {
  if (!laidOut_) laidOut_ = std::make_shared<LaidOutText>(styledText());
  LaidOutText& text = *laidOut_;
  if (text.width != size.width) {
    // A NaN width is measured directly and never stored in the entry's width map.
    text.measured = std::isnan(size.width) ? text.styled->framesetter->measure({0, 0}, {size.width, FLT_MAX})
                                           : RichLabelLayoutCache::measurement(*text.styled, size.width);
    text.width = size.width;
    text.frame.reset();
  }
  if (!text.frame || text.frame->rect().size != size) {
    text.frame =
        text.styled->framesetter->createFrame({0, 0}, {0, 0, size.width, size.height}, *text.measured.frame);
  }
  return text;
}

// The spans come from the highlighted text while highlighted_ is set.
RichLabel::LaidOutText RichLabel::styledText() {
  const auto& spans = highlighted_ ? highlightedTextComponents_ : textComponents_;
  RichLabelLayoutCache& cache = RichLabelLayoutCache::shared();
  const std::optional<std::string> key = RichLabelLayoutCache::keyOf(*plainText_, spans, base_, links_);
  LaidOutText text;
  if (key) text.styled = cache.find(*key);
  if (text.styled) {
    // On a hit, spans are only marked, and links_ takes the settings the styling left, repeating
    // what a fresh style would have done to them.
    text.links = RichLabelStyler::markSpans(spans);
    links_ = text.styled->linksAfter;
    return text;
  }
  // Miss: style afresh; the key was built from links_ before styling, so equal keys start from
  // equal settings.
  pf::AttributedString styled(*plainText_);
  RichLabelStyler styler(base_, links_);
  text.links = styler.style(styled, spans);
  text.styled = std::make_shared<RichLabelLayoutCache::Entry>();
  text.styled->framesetter = std::make_shared<const pf::Framesetter>(std::move(styled));
  // The link settings as styling left them, for later hits to restore.
  text.styled->linksAfter = links_;
  // Without a key (no font or a pattern colour) the result is used once and not shared.
  if (key) cache.insert(*key, text.styled);
  return text;
}

void RichLabel::makeLinkButtons(const pf::TextFrame& frame, const std::vector<RichLabelComponentPtr>& links) {
  const auto& lines = frame.lines();
  const auto origins = frame.lineOrigins();
  const double height = frame.rect().size.height;
  const std::size_t textLength = plainText_ ? pf::utf16::length(*plainText_) : 0;
  for (const auto& link : links) {
    // Skips spans not located, negative or empty ones, and any running past the end of the text.
    if (link->position == RichLabelComponent::kNotFound || link->position < 0 || link->length() <= 0) continue;
    const auto start = static_cast<std::size_t>(link->position);
    const std::size_t end = start + link->length();
    if (end > textLength) continue;
    double y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto bounds = lines[i].typographicBounds();
      if (linkTouchesLine(start, end, lines[i].stringRange())) {
        const double x = lines[i].offsetForStringIndex(start) + origins[i].x;
        const double width = lines[i].offsetForStringIndex(end) - lines[i].offsetForStringIndex(start);
        // Height is the line's ascent plus descent plus 5 points.
        auto button = makeLinkButton(*link, {x, y, width, bounds.ascent + bounds.descent + 5});
        addSubview(button);
        // Made while drawing, after the layout pass: placed now, or its title would not show.
        button->layoutIfNeeded();
      }
      // Next line's top: this line's baseline, measured from the frame's top, plus descent and
      // line spacing.
      y = (height - origins[i].y) + bounds.descent + base_.lineSpacing;
    }
  }
}

// A normal background wins: the highlighted one is set only when there is no normal one.
std::shared_ptr<RichLabelButton> RichLabel::makeLinkButton(const RichLabelComponent& link, const pf::Rect& frame) {
  auto button = std::make_shared<RichLabelButton>(frame);
  button->setBackgroundColor(pf::Color::clear());
  if (links_.linkBgNormal) {
    button->setBackgroundImage(createImageWithColor(applyColorWithValue(*links_.linkBgNormal)), pf::Control::kNormal);
  } else if (links_.linkBgHighlight) {
    button->setBackgroundImage(createImageWithColor(applyColorWithValue(*links_.linkBgHighlight)),
                               pf::Control::kHighlighted);
  }
  if (links_.titleColor) {
    const pf::Color titleColour = applyColorWithValue(*links_.titleColor);
    button->setTitleColor(titleColour, pf::Control::kNormal);
    button->setTitleColor(titleColour, pf::Control::kHighlighted);
    // The title is set only when a title colour is given.
    button->setTitle(trimmedSpacesAndTabs(link.text.value_or("")), pf::Control::kNormal);
  }
  if (links_.titleFont) {
    // strtod reads the leading number of the setting, e.g. "14px" gives 14.
    button->titleLabel()->setFont(pf::Font::systemFont(std::strtod(links_.titleFont->c_str(), nullptr)));
  }
  button->componentIndex = link.componentIndex;
  const auto href = link.attributes.find("href");
  button->linkConent = href == link.attributes.end() ? std::string() : href->second;
  // url stays empty unless the href passes isValidUrl; linkConent always gets the href text or "".
  if (href != link.attributes.end() && RichLabelButton::isValidUrl(href->second)) button->url = href->second;
  // The target is weak, so the buttons do not keep the label alive.
  const std::weak_ptr<void> target = sharedAs<RichLabel>();
  // Wraps a member handler as a control callback that treats the sender as a RichLabelButton.
  auto on = [this](void (RichLabel::*handler)(RichLabelButton&)) {
    return [this, handler](pf::Control& sender, unsigned) {
      (this->*handler)(static_cast<RichLabelButton&>(sender));
    };
  };
  button->addTarget(target, "onButtonTouchDown:", on(&RichLabel::onButtonTouchDown), pf::Control::kTouchDown);
  // Lifting outside and a cancelled touch both clear the pressed link.
  button->addTarget(target, "onButtonTouchUpOutside:", on(&RichLabel::onButtonTouchUpOutside),
                    pf::Control::kTouchUpOutside | pf::Control::kTouchCancel);
  button->addTarget(target, "onButtonPressed:", on(&RichLabel::onButtonPressed), pf::Control::kTouchUpInside);
  return button;
}

// The pressed index is part of the style and the cache key, so the link is redrawn in its pressed
// style and render keeps the buttons.
void RichLabel::onButtonTouchDown(RichLabelButton& button) {
  base_.currentSelectedButtonComponentIndex = button.componentIndex;
  restyle();
  setNeedsDisplay();
}

void RichLabel::onButtonTouchUpOutside(RichLabelButton& button) {
  (void)button;
  base_.currentSelectedButtonComponentIndex = -1;
  restyle();
  setNeedsDisplay();
}

// Clears the pressed state first, so the next render rebuilds the buttons.
void RichLabel::onButtonPressed(RichLabelButton& button) {
  base_.currentSelectedButtonComponentIndex = -1;
  restyle();
  setNeedsDisplay();
  // The button may go with the next layout: keep what the delegate hears.
  const auto url = button.url;
  const auto content = button.linkConent;
  // A delegate that is gone hears nothing; otherwise the URL comes before the content.
  if (auto listener = delegate_.lock()) {
    listener->richLabelDidSelectLinkWithURL(*this, url);
    listener->richLabelDidSelectLinkWithContent(*this, content);
  }
}

}  // namespace app
