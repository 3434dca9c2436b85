/*
 * Draws each picture entry into a graphics context. `PicturePainter::paint` makes a rectangle at
 * the origin with the entry's width and height, then switches on the look to one file-local
 * painter. Almost every painter starts from `baseColour`, which turns the entry's 0xRRGGBB value
 * into a colour and darkens or pales it by the name's suffix. Most shapes are filled through
 * `verticalGradient`, which clips to a path, and labels go through `centredText`, which shrinks
 * the font until the text fits. The painters leave fill, stroke, line width, cap and join settings
 * on the context when they return; only the gradient helper and `paintAvatar` restore state.
 */
#include "tools/pictures/PicturePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/graphics/Gradient.h"
#include "platform/graphics/Path.h"
#include "platform/text/Font.h"
#include "platform/text/StringDrawing.h"

namespace pictures {

namespace {

using pf::Color;
using pf::GraphicsContext;
using pf::Path;
using pf::Point;
using pf::Rect;

// Each byte of the 24-bit value becomes one channel over 255, and bits above the low 24 are
// dropped. For example, 0xFF8000 gives red 1.0, green 128/255 ≈ 0.502 and blue 0.
Color colourOf(std::uint32_t rgb) {
  return Color::fromRgba(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Towards black (negative) or white (positive) by the share.
Color shade(const Color& colour, double share) {
  // When the colour reports no RGBA components, opaque black is used in their place, so a colour
  // is still returned.
  const auto c = colour.rgba().value_or(pf::Rgba{0, 0, 0, 1});
  // The sign of share picks the target, black (0) or white (1), and its size is the fraction of
  // the way each channel moves. A share of 0 leaves the colour as it is. For example, a red
  // channel of 0.4 with share 0.5 becomes 0.4 + (1 − 0.4) × 0.5 = 0.7. Alpha is carried over
  // unchanged.
  const double target = share < 0 ? 0 : 1, t = std::abs(share);
  return Color::fromRgba(c.red + (target - c.red) * t, c.green + (target - c.green) * t,
                         c.blue + (target - c.blue) * t, c.alpha);
}

bool endsWith(std::string_view name, std::string_view tail) {
  // The size is checked first, so `substr` is never handed a start position past the end of a name
  // shorter than the tail.
  return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
}

// Pressed pictures are darker, disabled ones paler.
Color baseColour(const Picture& picture) {
  const Color colour = colourOf(picture.colour);
  // A name can end in only one of the two suffixes, so the order of the two tests does not matter.
  // Any other ending, such as "_n", keeps the plain colour. For example, blue 0x2F (47/255 ≈
  // 0.184) becomes 0.184 × 0.75 ≈ 0.138 when pressed.
  if (endsWith(picture.name, "_p")) return shade(colour, -0.25);
  if (endsWith(picture.name, "_d")) return shade(colour, 0.55);
  return colour;
}

void centredText(GraphicsContext& g, std::string_view text, const Rect& area, double size, const Color& colour,
                 bool bold = true) {
  // Empty text returns before any font is made, so entries without a label draw nothing here.
  if (text.empty()) return;
  auto font = bold ? pf::Font::boldSystemFont(size) : pf::Font::systemFont(size);
  pf::Size measured = pf::StringDrawing::sizeOfText(text, *font);
  // The font shrinks one point at a time while the text is wider than the area. The loop runs only
  // while size is above 6, so a start of 15.4 goes down to 5.4. Text still too wide at that point
  // is clipped by the clip line-break mode.
  while (measured.width > area.width() && size > 6) {
    size -= 1;
    font = bold ? pf::Font::boldSystemFont(size) : pf::Font::systemFont(size);
    measured = pf::StringDrawing::sizeOfText(text, *font);
  }
  // The box spans the full width of the area and is only as tall as the measured text, centred on
  // the area's middle. The centre alignment then handles horizontal centring.
  const Rect box(area.minX(), area.midY() - measured.height / 2, area.width(), measured.height);
  pf::StringDrawing::drawText(g, text, box, *font, colour, pf::LineBreakMode::clip, pf::TextAlignment::center);
}

void verticalGradient(GraphicsContext& g, const Path& shape, const Rect& area, const Color& top,
                      const Color& bottom) {
  // The save and restore keep the clip from limiting later drawing. The gradient runs straight
  // down the centre line of `area`, which may be a different rectangle from the path's bounds.
  g.saveGState();
  g.clip(shape);
  g.drawLinearGradient(pf::Gradient({top, bottom}), {area.midX(), area.minY()},
                       {area.midX(), area.maxY()});
  g.restoreGState();
}

void paintBackdrop(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  // The gradient runs from halfway to white at the top down to the base colour at the bottom.
  verticalGradient(g, Path::withRect(all), all, shade(c, 0.5), c);
  g.setStrokeColor(shade(c, -0.04));
  g.setLineWidth(1);
  // Rules are drawn every 24 units from y = 24 up to, but not including, the height. For a
  // 480-tall backdrop that means y = 24 through 456. The 0.5 offset centres each 1-wide line on a
  // single pixel row at scale 1.
  for (double y = 24; y < all.height(); y += 24) {
    Path line;
    line.moveTo({0, y + 0.5});
    line.lineTo({all.width(), y + 0.5});
    g.strokePath(line);
  }
}

void paintBanner(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  verticalGradient(g, Path::withRect(all), all, shade(c, 0.2), shade(c, -0.2));
  g.setFillColor(shade(c, 0.35).withAlpha(0.35));
  // The disc is 1.4 times the height across and starts 40% of the height above the top edge. For a
  // 320 by 100 banner it spans x 208 to 348 and y −40 to 100, past the right and top edges.
  g.fillEllipse(Rect(all.width() * 0.65, -all.height() * 0.4, all.height() * 1.4, all.height() * 1.4));
  centredText(g, p.text, all.insetBy(12, 0), all.height() * 0.28, Color::white());
}

void paintBar(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  verticalGradient(g, Path::withRect(all), all, shade(c, 0.18), shade(c, -0.12));
  g.setFillColor(shade(c, -0.4));
  // A darker line along the bottom row.
  g.fillRect(Rect(0, all.height() - 1, all.width(), 1));
  centredText(g, p.text, all, all.height() * 0.4, Color::white());
}

void paintButton(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  // Insetting by half a unit keeps the 1-wide stroke inside the picture's bounds.
  const Rect body = all.insetBy(0.5, 0.5);
  // The corner radius is capped at 6. A height of 31 gives min(6, 7.75) = 6, and a height of 20
  // gives 5.
  const Path shape = Path::withRoundedRect(body, std::min(6.0, all.height() / 4));
  verticalGradient(g, shape, body, shade(c, 0.2), shade(c, -0.1));
  g.setStrokeColor(shade(c, -0.35));
  g.setLineWidth(1);
  g.strokePath(shape);
  centredText(g, p.text, all.insetBy(4, 0), all.height() * 0.45, Color::white());
}

void paintBackButton(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  const Rect body = all.insetBy(0.5, 0.5);
  // The left tip is `point` units long and the right corners are cut by 3. For 42 by 31, the body
  // height is 30, so 30 / 2.4 = 12.5 is capped to 12. This painter draws no text, even when the
  // entry has some.
  const double point = std::min(12.0, body.height() / 2.4), cut = 3;
  Path shape;
  shape.moveTo({body.minX(), body.midY()});
  shape.lineTo({body.minX() + point, body.minY()});
  shape.lineTo({body.maxX() - cut, body.minY()});
  shape.lineTo({body.maxX(), body.minY() + cut});
  shape.lineTo({body.maxX(), body.maxY() - cut});
  shape.lineTo({body.maxX() - cut, body.maxY()});
  shape.lineTo({body.minX() + point, body.maxY()});
  shape.closeSubpath();
  verticalGradient(g, shape, body, shade(c, 0.2), shade(c, -0.1));
  g.setStrokeColor(shade(c, -0.35));
  g.setLineWidth(1);
  // Round joins soften the sharp left tip of the outline.
  g.setLineJoin(pf::LineJoin::round);
  g.strokePath(shape);
}

void paintBackArrow(const Picture& p, GraphicsContext& g, const Rect& all) {
  // The button underneath sets stroke state that the arrow then overrides.
  paintButton(p, g, all);
  // `half` sets the arrow's half-height. The shaft runs from 1.1 × half right of centre to 0.9 ×
  // half left of it, and the head's tip sits at 1.1 × half left. For a 31-tall picture, half ≈
  // 6.82 and the line width is max(1.5, 2.58) = 2.58.
  const double half = all.height() * 0.22;
  Path arrow;
  arrow.moveTo({all.midX() + half * 1.1, all.midY()});
  arrow.lineTo({all.midX() - half * 0.9, all.midY()});
  arrow.moveTo({all.midX() - half * 0.1, all.midY() - half});
  arrow.lineTo({all.midX() - half * 1.1, all.midY()});
  arrow.lineTo({all.midX() - half * 0.1, all.midY() + half});
  g.setStrokeColor(Color::white());
  g.setLineWidth(std::max(1.5, all.height() / 12));
  g.setLineCap(pf::LineCap::round);
  g.setLineJoin(pf::LineJoin::round);
  g.strokePath(arrow);
}

void paintLinesIn(GraphicsContext& g, const Rect& area, const Color& colour) {
  g.setFillColor(colour);
  // Each bar is a sixth of the height, at least 1. Bar i is offset by i × (height − bar) / 2, so
  // the first bar touches the top and the last touches the bottom. For a 12-tall area, the bars
  // are 2 tall at y = 0, 5 and 10.
  const double h = std::max(1.0, area.height() / 6);
  for (int i = 0; i < 3; ++i)
    g.fillRect(Rect(area.minX(), area.minY() + i * (area.height() - h) / 2, area.width(), h));
}

void paintMenuButton(const Picture& p, GraphicsContext& g, const Rect& all) {
  paintButton(p, g, all);
  // The three lines fill a centred area 45% wide and 42% tall. For 42 by 31 that is 18.9 by 13.02.
  const double w = all.width() * 0.45, h = all.height() * 0.42;
  paintLinesIn(g, Rect(all.midX() - w / 2, all.midY() - h / 2, w, h), Color::white());
}

void paintTab(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  verticalGradient(g, Path::withRect(all), all, shade(c, 0.15), shade(c, -0.05));
  g.setFillColor(shade(c, 0.4));
  // A light line along the top row.
  g.fillRect(Rect(0, 0, all.width(), 1));
  centredText(g, p.text, all, all.height() * 0.4, Color::white());
}

void paintCell(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  g.setFillColor(c);
  g.fillRect(all);
  g.setStrokeColor(shade(c, -0.15));
  g.setLineWidth(1);
  // The 1-wide border is inset by half a unit so it lands inside the fill.
  g.strokeRect(all.insetBy(0.5, 0.5));
}

void paintIcon(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  const Rect body = all.insetBy(1, 1);
  // The corner radius is 22% of the body width, so a 30-wide icon (28-wide body) gets about 6.2.
  const Path shape = Path::withRoundedRect(body, body.width() * 0.22);
  verticalGradient(g, shape, body, shade(c, 0.25), shade(c, -0.1));
  centredText(g, p.text, body.insetBy(2, 0), body.height() * 0.55, Color::white());
}

void paintGlyph(const Picture& p, GraphicsContext& g, const Rect& all) {
  // Only the text is drawn, in the base colour, starting at 75% of the height.
  centredText(g, p.text, all, all.height() * 0.75, baseColour(p));
}

void paintBadge(const Picture& p, GraphicsContext& g, const Rect& all) {
  g.setFillColor(Color::white());
  // A white disc, then a coloured disc inset by 10% on each side, which leaves a white ring. A
  // 20-wide badge gets a 16-wide coloured disc.
  g.fillEllipse(all.insetBy(0.5, 0.5));
  g.setFillColor(baseColour(p));
  g.fillEllipse(all.insetBy(all.width() * 0.1, all.height() * 0.1));
}

void paintTag(const Picture& p, GraphicsContext& g, const Rect& all) {
  g.setFillColor(baseColour(p));
  // A radius of half the height gives fully rounded ends. The label uses the regular, not bold,
  // system font.
  g.fillPath(Path::withRoundedRect(all, all.height() / 2));
  centredText(g, p.text, all.insetBy(4, 0), all.height() * 0.6, Color::white(), false);
}

void paintCheck(const Picture& p, GraphicsContext& g, const Rect& all, bool on) {
  const Color c = baseColour(p);
  const Rect box = all.insetBy(all.width() * 0.1, all.height() * 0.1);
  const Path shape = Path::withRoundedRect(box, box.width() * 0.18);
  // When on: filled with the base colour, a darker outline and a white tick. When off: white fill
  // and an outline in the base colour. A 20-wide box gets an outline max(1, 1.43) wide and a tick
  // 2.5 wide.
  g.setFillColor(on ? c : Color::white());
  g.fillPath(shape);
  g.setStrokeColor(on ? shade(c, -0.3) : c);
  g.setLineWidth(std::max(1.0, all.width() / 14));
  g.strokePath(shape);
  if (!on) return;
  Path tick;
  tick.moveTo({box.minX() + box.width() * 0.22, box.midY()});
  tick.lineTo({box.minX() + box.width() * 0.43, box.minY() + box.height() * 0.72});
  tick.lineTo({box.minX() + box.width() * 0.8, box.minY() + box.height() * 0.28});
  g.setStrokeColor(Color::white());
  g.setLineWidth(std::max(1.5, all.width() / 8));
  g.setLineCap(pf::LineCap::round);
  g.setLineJoin(pf::LineJoin::round);
  g.strokePath(tick);
}

void paintRadio(const Picture& p, GraphicsContext& g, const Rect& all, bool on) {
  const Color c = baseColour(p);
  // The ring is inset 12% on each side. The dot is inset a further 25% of the ring's size, so it
  // is half the ring across. For 20 by 20 the ring is 15.2 and the dot 7.6.
  const Rect ring = all.insetBy(all.width() * 0.12, all.height() * 0.12);
  g.setFillColor(Color::white());
  g.fillEllipse(ring);
  g.setStrokeColor(c);
  g.setLineWidth(std::max(1.0, all.width() / 12));
  g.strokeEllipse(ring);
  if (!on) return;
  g.setFillColor(c);
  g.fillEllipse(ring.insetBy(ring.width() * 0.25, ring.height() * 0.25));
}

void paintPlay(const Picture& p, GraphicsContext& g, const Rect& all) {
  // The triangle points right, and its left edge starts 10% into the inset area.
  const Rect r = all.insetBy(all.width() * 0.2, all.height() * 0.18);
  Path triangle;
  triangle.moveTo({r.minX() + r.width() * 0.1, r.minY()});
  triangle.lineTo({r.maxX(), r.midY()});
  triangle.lineTo({r.minX() + r.width() * 0.1, r.maxY()});
  triangle.closeSubpath();
  g.setFillColor(baseColour(p));
  g.fillPath(triangle);
}

void paintPause(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Rect r = all.insetBy(all.width() * 0.25, all.height() * 0.2);
  g.setFillColor(baseColour(p));
  // The two bars are each 35% of the inner width, leaving a 30% gap between them.
  g.fillRect(Rect(r.minX(), r.minY(), r.width() * 0.35, r.height()));
  g.fillRect(Rect(r.maxX() - r.width() * 0.35, r.minY(), r.width() * 0.35, r.height()));
}

void paintArrowDown(const Picture& p, GraphicsContext& g, const Rect& all) {
  Path triangle;
  // The triangle uses the full bounds: its top edge is the top of the picture and its point is at
  // the bottom centre.
  triangle.moveTo({all.minX(), all.minY()});
  triangle.lineTo({all.maxX(), all.minY()});
  triangle.lineTo({all.midX(), all.maxY()});
  triangle.closeSubpath();
  g.setFillColor(baseColour(p));
  g.fillPath(triangle);
}

void paintAvatar(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  // The background is 70% of the way to white. The head and shoulders are then drawn in the base
  // colour.
  g.setFillColor(shade(c, 0.7));
  g.fillRect(all);
  g.saveGState();
  // The shoulder ellipse reaches down to 1.3 times the height. The clip cuts it at the picture's
  // edge, and the restore removes the clip afterwards.
  g.clip(all);
  g.setFillColor(c);
  const double w = all.width(), h = all.height();
  g.fillEllipse(Rect(w * 0.32, h * 0.16, w * 0.36, h * 0.38));
  g.fillEllipse(Rect(w * 0.12, h * 0.6, w * 0.76, h * 0.7));
  g.restoreGState();
}

void paintPhoto(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  g.setFillColor(shade(c, 0.8));
  g.fillRect(all);
  const double w = all.width(), h = all.height();
  // The sun has a fixed colour that does not follow the entry's colour or its pressed or disabled
  // state.
  g.setFillColor(Color::fromRgba(1, 0.8, 0.25));
  g.fillEllipse(Rect(w * 0.62, h * 0.15, w * 0.18, h * 0.18));
  Path hills;
  hills.moveTo({0, h});
  hills.lineTo({0, h * 0.7});
  hills.lineTo({w * 0.35, h * 0.4});
  hills.lineTo({w * 0.6, h * 0.65});
  hills.lineTo({w * 0.75, h * 0.55});
  hills.lineTo({w, h * 0.75});
  hills.lineTo({w, h});
  hills.closeSubpath();
  g.setFillColor(c);
  g.fillPath(hills);
}

void paintBook(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  const Rect cover = all.insetBy(1, 1);
  verticalGradient(g, Path::withRect(cover), cover, shade(c, 0.25), shade(c, -0.15));
  g.setFillColor(shade(c, -0.35));
  // The spine is a darker strip covering 10% of the cover's width.
  g.fillRect(Rect(cover.minX(), cover.minY(), cover.width() * 0.1, cover.height()));
  g.setFillColor(Color::white().withAlpha(0.85));
  const double left = cover.minX() + cover.width() * 0.22;
  // The three lines shrink to 60%, 48% and 36% of the cover's width. Their tops are at 22%, 32%
  // and 42% of its height, and each is 4% of the height tall, at least 1.
  for (int i = 0; i < 3; ++i)
    g.fillRect(Rect(left, cover.minY() + cover.height() * (0.22 + i * 0.1), cover.width() * (0.6 - i * 0.12),
                    std::max(1.0, cover.height() * 0.04)));
}

void paintFace(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  const Rect face = all.insetBy(all.width() * 0.06, all.height() * 0.06);
  g.setFillColor(c);
  g.fillEllipse(face);
  const double w = face.width(), x = face.minX(), y = face.minY();
  g.setFillColor(Color::white());
  // Eye positions measure both x and y offsets in units of the face's width.
  g.fillEllipse(Rect(x + w * 0.28, y + w * 0.3, w * 0.12, w * 0.14));
  g.fillEllipse(Rect(x + w * 0.6, y + w * 0.3, w * 0.12, w * 0.14));
  g.setStrokeColor(Color::white());
  g.setLineWidth(std::max(1.5, w / 16));
  g.setLineCap(pf::LineCap::round);
  Path mouth;
  const std::string_view mood = p.text;
  // The entry's text picks the mouth. "wait" gives a straight line, "pass" an arc centred at 0.52
  // of the width, and any other text an arc centred lower, at 0.86, sweeping angles 1.2π to 1.8π
  // instead of 0.2π to 0.8π.
  if (mood == "wait") {
    mouth.moveTo({x + w * 0.32, y + w * 0.68});
    mouth.lineTo({x + w * 0.68, y + w * 0.68});
  } else {
    const bool happy = mood == "pass";
    const Point centre{x + w * 0.5, happy ? y + w * 0.52 : y + w * 0.86};
    mouth.addArc(centre, w * 0.22, happy ? 0.2 * std::numbers::pi : 1.2 * std::numbers::pi,
                 happy ? 0.8 * std::numbers::pi : 1.8 * std::numbers::pi, true);
  }
  g.strokePath(mouth);
}

void paintEmpty(const Picture& p, GraphicsContext& g, const Rect& all) {
  const Color c = baseColour(p);
  const double w = all.width(), h = all.height();
  g.setStrokeColor(c);
  // The line width is at least 2, so a 100-wide picture gets max(2, 3.33) = 3.33.
  g.setLineWidth(std::max(2.0, w / 30));
  g.setLineJoin(pf::LineJoin::round);
  Path tray;
  tray.moveTo({w * 0.1, h * 0.55});
  tray.lineTo({w * 0.25, h * 0.2});
  tray.lineTo({w * 0.75, h * 0.2});
  tray.lineTo({w * 0.9, h * 0.55});
  tray.lineTo({w * 0.9, h * 0.85});
  tray.lineTo({w * 0.1, h * 0.85});
  tray.closeSubpath();
  g.strokePath(tray);
  Path slot;
  // The slot follows the tray's waist at 0.55 of the height and dips to 0.65 between 35% and 65%
  // of the width.
  slot.moveTo({w * 0.1, h * 0.55});
  slot.lineTo({w * 0.35, h * 0.55});
  slot.lineTo({w * 0.4, h * 0.65});
  slot.lineTo({w * 0.6, h * 0.65});
  slot.lineTo({w * 0.65, h * 0.55});
  slot.lineTo({w * 0.9, h * 0.55});
  g.strokePath(slot);
}

// A help page ("STG_HELP_<n>"): its topic in a disc, the dots of the six pages with its own filled, and
// a hint to swipe on. The last page draws the button its screen lays over it at (150, 140) of 120 by
// 60 in the 320 by 480 page, drawn a little inside that so it stays under the button when the page is
// stretched to a screen less its status bar.
void paintPage(const Picture& p, GraphicsContext& g, const Rect& all) {
  // This sets both the number of dots and which page counts as the last.
  constexpr int kPages = 6;
  const Color c = baseColour(p);
  // The layout is written in 320 by 480 units. `sx` and `sy` scale it to the actual size, and both
  // are 1 for a 320 by 480 entry.
  const double sx = all.width() / 320;
  const double sy = all.height() / 480;
  const std::string_view name = p.name;
  // The page number is the last character of the name read as a digit, so "STG_HELP_6" gives 6. An
  // empty name gives 0. A name not ending in 1 to 6 fills no dot and is not treated as the last
  // page.
  const int page = name.empty() ? 0 : name.back() - '0';
  const bool last = page == kPages;
  verticalGradient(g, Path::withRect(all), all, shade(c, 0.3), shade(c, -0.15));
  g.setFillColor(Color::white().withAlpha(0.18));
  // Both sides of the disc come from the width, so it stays round when the page is stretched.
  g.fillEllipse(Rect(all.width() * 0.15, all.height() * 0.18, all.width() * 0.7, all.width() * 0.7));
  // On the last page the topic sits in the band from y 250 to 300, below the button. On other
  // pages it is centred in the disc.
  const Rect topic = last ? Rect(0, 250 * sy, all.width(), 50 * sy)
                          : Rect(0, all.height() * 0.18, all.width(), all.width() * 0.7);
  centredText(g, p.text, topic, all.width() * 0.1, Color::white());
  if (last) {
    // The button is inset from the 150, 140, 120 by 60 rectangle by 4 on the left and right, 8 on
    // the top and 4 on the bottom (148 + 48 = 196).
    const Rect button(154 * sx, 148 * sy, 112 * sx, 48 * sy);
    const Path shape = Path::withRoundedRect(button, 8 * sy);
    g.setFillColor(Color::white());
    g.fillPath(shape);
    centredText(g, "开始使用", button.insetBy(6 * sx, 0), 20 * sy, shade(c, -0.2));
  } else {
    centredText(g, "向左滑动，查看下一页", Rect(0, 405 * sy, all.width(), 20 * sy), 13 * sy,
                Color::white().withAlpha(0.85), false);
  }
  for (int i = 1; i <= kPages; ++i) {
    // Dot centres are 16 × sx apart, and i − 3.5 runs from −2.5 to 2.5, which centres the row. At
    // 320 wide the centres fall at x = 120, 136, 152, 168, 184 and 200.
    const double x = all.width() / 2 + (i - (kPages + 1) / 2.0) * 16 * sx;
    g.setFillColor(Color::white().withAlpha(i == page ? 1.0 : 0.4));
    // The dot size is scaled by `sx` in both directions, so dots stay round. Only the vertical
    // position uses `sy`.
    g.fillEllipse(Rect(x - 4 * sx, 444 * sy - 4 * sx, 8 * sx, 8 * sx));
  }
}

}  // namespace

void PicturePainter::paint(const Picture& p, GraphicsContext& g) {
  // All painters draw relative to this rectangle, which starts at the origin and is as large as
  // the entry.
  const Rect all(0, 0, p.width, p.height);
  // A look with no case here draws nothing.
  switch (p.look) {
    case Look::backdrop: return paintBackdrop(p, g, all);
    case Look::banner: return paintBanner(p, g, all);
    case Look::bar: return paintBar(p, g, all);
    case Look::button: return paintButton(p, g, all);
    case Look::backButton: return paintBackButton(p, g, all);
    case Look::backArrow: return paintBackArrow(p, g, all);
    case Look::menuButton: return paintMenuButton(p, g, all);
    case Look::tab: return paintTab(p, g, all);
    case Look::cell: return paintCell(p, g, all);
    case Look::icon: return paintIcon(p, g, all);
    case Look::glyph: return paintGlyph(p, g, all);
    case Look::badge: return paintBadge(p, g, all);
    case Look::tag: return paintTag(p, g, all);
    case Look::checkOn: return paintCheck(p, g, all, true);
    case Look::checkOff: return paintCheck(p, g, all, false);
    case Look::radioOn: return paintRadio(p, g, all, true);
    case Look::radioOff: return paintRadio(p, g, all, false);
    // `paintLinesIn` takes no picture, so the base colour is worked out here and passed in.
    case Look::lines: return paintLinesIn(g, all, baseColour(p));
    case Look::play: return paintPlay(p, g, all);
    case Look::pause: return paintPause(p, g, all);
    case Look::arrowDown: return paintArrowDown(p, g, all);
    case Look::avatar: return paintAvatar(p, g, all);
    case Look::photo: return paintPhoto(p, g, all);
    case Look::book: return paintBook(p, g, all);
    case Look::face: return paintFace(p, g, all);
    case Look::empty: return paintEmpty(p, g, all);
    case Look::page: return paintPage(p, g, all);
  }
}

}  // namespace pictures
