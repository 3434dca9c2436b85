/*
 * Walks a view tree depth-first and collects what a reviewer would see as wrong. inspect starts a
 * ScreenInspectorWalk at the root with the root's own bounds as the clip, so anything outside the
 * window is passed over. visit carries the visible rectangle, in root coordinates, down the tree.
 * lookForBox reports alerts and text-mode HUDs as a whole, and look checks empty tables and grids,
 * cut labels and buttons with no title shown. cutText asks the text layout how much of a label's
 * text fits its allowed lines, and picture names missed during the step are appended after the
 * tree's findings.
 */
#include "app/tour/ScreenInspector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Utf16.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"
#include "ui/grid/GridView.h"
#include "ui/hud/ProgressHUD.h"

namespace app {

namespace {

// Below this a view does not show.
constexpr double kScreenInspectorMinAlpha = 0.02;
// Layout rounds to whole points; a line this much taller than its frame is not called cut.
constexpr double kScreenInspectorSlack = 1;
// Texts in findings stop after this many characters.
constexpr std::size_t kScreenInspectorQuoteUnits = 40;

// Keeps the first 40 UTF-16 units and adds "…" when anything was dropped, so a 50-character text
// shows 40 characters and the mark. Line breaks and tabs become spaces so a finding stays one
// line.
std::string screenInspectorQuote(const std::string& text) {
  std::string shown = pf::utf16::prefix(text, kScreenInspectorQuoteUnits);
  if (shown.size() < text.size()) shown += "…";
  for (char& c : shown)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  return "\"" + shown + "\"";
}

// Rows are summed over every section, so a table with sections but no rows still counts as an
// empty list.
long screenInspectorRows(const pf::TableView& table) {
  long rows = 0;
  for (long section = 0; section < table.numberOfSections(); ++section) rows += table.numberOfRowsInSection(section);
  return rows;
}

template <typename... Args>
std::string screenInspectorPrint(const char* format, Args... args) {
  // snprintf stops at the buffer's end, so output longer than 159 characters is cut off rather
  // than overflowing.
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string screenInspectorFrame(const pf::Rect& frame) {
  // %g drops trailing zeros, giving for example "320x44 at (0,64)".
  return screenInspectorPrint("%gx%g at (%g,%g)", frame.width(), frame.height(), frame.origin.x, frame.origin.y);
}

// A button draws its title with a label it places when laid out; one never laid out shows none.
bool screenInspectorShowsTitle(const pf::Button& button, const std::string& title) {
  return std::any_of(button.subviews().begin(), button.subviews().end(), [&](const auto& view) {
    const auto* label = dynamic_cast<const pf::Label*>(view.get());
    return label && !label->isHidden() && !label->bounds().isEmpty() && label->text() == title;
  });
}

class ScreenInspectorWalk {
 public:
  explicit ScreenInspectorWalk(const pf::View& root) : root_(root) {}

  // clip is the part of the root, in root coordinates, that this view's ancestors leave visible.
  void visit(const pf::View& view, const pf::Rect& clip) {
    // Returning here skips the whole subtree, since nothing under a hidden or near-transparent
    // view can show.
    if (view.isHidden() || view.alpha() < kScreenInspectorMinAlpha) return;
    // A box is reported whole, with its text; its own labels are not looked at apart.
    if (lookForBox(view)) return;
    const pf::Rect inRoot = view.convertRectToView(view.bounds(), &root_);
    const pf::Rect shown = inRoot.intersection(clip);
    // A clipping view wholly outside the clip can show no descendants. A non-clipping one still
    // has its children walked, since they may draw outside it.
    if (shown.isEmpty() && view.clipsToBounds()) return;
    // Only a view with some visible part is checked, but its whole frame in root coordinates is
    // reported.
    if (!shown.isEmpty()) look(view, inRoot);
    // Children of a clipping view see only its visible part. Other views pass their own clip down
    // unchanged.
    const pf::Rect inner = view.clipsToBounds() ? shown : clip;
    for (const auto& subview : view.subviews()) visit(*subview, inner);
  }

  std::vector<ScreenFinding> findings;

 private:
  void add(ScreenFinding::Kind kind, std::string what) { findings.push_back({kind, std::move(what)}); }

  bool lookForBox(const pf::View& view) {
    if (const auto* alert = dynamic_cast<const pf::AlertView*>(&view)) {
      add(ScreenFinding::Kind::ErrorBox, "alert " + screenInspectorQuote(alert->title().value_or("")) + " " +
                                             screenInspectorQuote(alert->message().value_or("")));
      return true;
    }
    // A HUD in any mode other than text returns false, so the walk goes on into it like any other
    // view.
    if (const auto* hud = dynamic_cast<const ProgressHUD*>(&view); hud && hud->mode() == ProgressHUD::kText) {
      add(ScreenFinding::Kind::ErrorBox,
          "message box " + screenInspectorQuote(hud->detailsLabelText().value_or(hud->labelText().value_or(""))));
      return true;
    }
    return false;
  }

  void look(const pf::View& view, const pf::Rect& inRoot) {
    // In the else-if chain each view is reported under at most one kind. A table with rows fails
    // the first test and the later casts fail for it.
    if (const auto* table = dynamic_cast<const pf::TableView*>(&view); table && screenInspectorRows(*table) == 0) {
      add(ScreenFinding::Kind::EmptyList, std::string(view.className()) + " " + screenInspectorFrame(inRoot));
    } else if (const auto* grid = dynamic_cast<const GridView*>(&view); grid && grid->numberTotalItems() == 0) {
      add(ScreenFinding::Kind::EmptyList, std::string(view.className()) + " " + screenInspectorFrame(inRoot));
    } else if (const auto* label = dynamic_cast<const pf::Label*>(&view)) {
      if (auto why = ScreenInspector::cutText(*label))
        add(ScreenFinding::Kind::CutText, screenInspectorQuote(*label->text()) + " " + *why + " at " +
                                              screenInspectorFrame(inRoot));
    } else if (const auto* button = dynamic_cast<const pf::Button*>(&view)) {
      const auto title = button->currentTitle();
      // A button with no title, or an empty one, is not checked.
      if (title && !title->empty() && !screenInspectorShowsTitle(*button, *title))
        add(ScreenFinding::Kind::CutText,
            screenInspectorQuote(*title) + " not shown on its button at " + screenInspectorFrame(inRoot));
    }
  }

  const pf::View& root_;
};

}  // namespace

std::vector<ScreenFinding> ScreenInspector::inspect(const std::shared_ptr<pf::View>& root,
                                                    const std::vector<std::string>& missedPictures) {
  std::vector<ScreenFinding> findings;
  if (root) {
    ScreenInspectorWalk walk(*root);
    // Starting the clip at the root's bounds is what drops views outside the window.
    walk.visit(*root, root->bounds());
    findings = std::move(walk.findings);
  }
  // Missed pictures come after all tree findings, one per name in the order given.
  for (const auto& name : missedPictures) findings.push_back({ScreenFinding::Kind::MissingPicture, name});
  return findings;
}

std::optional<std::string> ScreenInspector::cutText(const pf::Label& label) {
  const auto& text = label.text();
  if (!text || text->empty()) return std::nullopt;
  const auto font = label.fontForDrawing();
  const pf::Size size = label.bounds().size;
  const double line = std::ceil(font->lineHeight());
  // A frame with no width or height returns before any layout is done.
  if (size.width <= 0 || size.height <= 0) return "in an empty frame";
  // The lines the label may show: its line limit within its height; the first line always draws.
  double room = size.height;
  // numberOfLines 0 means no limit, so only the height counts. With height 100, a 2-line limit and
  // a line of 21, room is min(100, 42) = 42.
  if (label.numberOfLines() > 0) room = std::min(room, label.numberOfLines() * line);
  // The first line always fits: a frame 10 high with 21-point lines gets room max(10, 21) + 1 =
  // 22.
  room = std::max(room, line) + kScreenInspectorSlack;
  pf::TextAttributes attributes;
  attributes.font = font;
  pf::ParagraphStyle style;
  // Word wrapping is set so the layout measures wrapped lines instead of the label's own
  // truncation.
  style.lineBreakMode = pf::LineBreakMode::wordWrap;
  attributes.paragraphStyle = style;
  const pf::Framesetter framesetter(pf::AttributedString(*text, attributes));
  // The width is held at the frame's width. fitRange says which UTF-16 units fit within that width
  // and the room's height.
  const auto fit = framesetter.suggestFrameSize({0, 0}, {size.width, room}).fitRange;
  const std::size_t units = pf::utf16::length(*text);
  // Both sides count UTF-16 units: a text of 120 units with 80 fitting gives "truncated: 80 of 120
  // characters fit".
  if (fit.location + fit.length < units)
    return screenInspectorPrint("truncated: %zu of %zu characters fit", fit.location + fit.length, units);
  // The line box has room above and below the letters; letters an em high that do not fit are cut.
  if (font->pointSize() > size.height + kScreenInspectorSlack)
    return screenInspectorPrint("clipped: letters of %g points in a frame %g high", font->pointSize(), size.height);
  return std::nullopt;
}

}  // namespace app
