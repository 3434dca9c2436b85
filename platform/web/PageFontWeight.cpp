/*
 * Computes CSS font weights and hands them to the engine in a form it reads as that number, and
 * chooses a weight to ask Pango for when a fallback face will draw Chinese. computed() resolves a
 * `font-weight` value against the parent's weight; engineText() writes the result with a leading
 * '+', which computed() strips again when the engine's text comes back. forFallback() loads the
 * fontset for a description and asks which faces draw a sample Chinese character and a Latin 'a'.
 */
#include "platform/web/PageFontWeight.h"

#include <charconv>

#include "platform/foundation/TextHelpers.h"
#include "platform/text/Font.h"
#include "platform/text/GObjectRef.h"
#include "platform/text/PangoOwned.h"

namespace pf {

namespace {

// CSS Fonts' table of relative weights.
int pageBolder(int parent) {
  // Parent 300 gives 400, 500 gives 700, 800 gives 900, and 950 stays 950.
  if (parent < 350) return 400;
  if (parent < 550) return 700;
  return parent < 900 ? 900 : parent;
}

int pageLighter(int parent) {
  // Parent 80 stays 80, 500 gives 100, 600 gives 400, and 800 gives 700.
  if (parent < 100) return parent;
  if (parent < 550) return 100;
  return parent < 750 ? 400 : 700;
}

struct PageDrawingFace {
  std::string family;
  int weight = PageFontWeight::kNormal;
};

PageDrawingFace pageFaceDrawing(PangoFontset* fontset, gunichar character) {
  const GObjectRef<PangoFont> font(pango_fontset_get_font(fontset, character));
  // A fontset with no font for the character gives an empty family at the normal weight.
  if (!font.get()) return {};
  const OwnedFontDescription described(pango_font_describe(font.get()));
  const char* family = pango_font_description_get_family(described.get());
  return {family ? family : "", static_cast<int>(pango_font_description_get_weight(described.get()))};
}

bool pageListsFamily(std::string_view cssFamilies, std::string_view family) {
  // The app's own face never counts as listed, so a character it draws counts as drawn by a
  // fallback.
  if (family.empty() || text::equalsIgnoringCase(family, Font::systemFamilyName())) return false;
  std::size_t from = 0;
  // The `<=` lets the last name after the final comma be read; an empty name never matches, since
  // `family` is not empty here.
  while (from <= cssFamilies.size()) {
    std::size_t to = cssFamilies.find(',', from);
    if (to == std::string_view::npos) to = cssFamilies.size();
    std::string_view name = cssFamilies.substr(from, to - from);
    while (!name.empty() && (name.front() == ' ' || name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
    if (text::equalsIgnoringCase(name, family)) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

int PageFontWeight::forFallback(PangoContext* context, const PangoFontDescription* description,
                                std::string_view cssFamilies, int weight) {
  // Only 600 to 699 can differ: below that no face is made bold, and from 700 fontconfig already
  // makes one bold.
  if (weight < 600 || weight >= 700) return weight;
  const GObjectRef<PangoFontset> fontset(pango_context_load_fontset(context, description, nullptr));
  if (!fontset.get()) return weight;
  if (pageListsFamily(cssFamilies, pageFaceDrawing(fontset.get(), U'\u8BFE').family)) return weight;
  const int latin = pageFaceDrawing(fontset.get(), 'a').weight;
  // A Latin face of its own from 550 to 699 keeps the weight; a face at 400, for instance, turns a
  // 650 request into 700.
  return latin >= 550 && latin < 700 ? weight : 700;
}

int PageFontWeight::computed(const char* specified, int parent) {
  if (!specified) return parent;
  std::string_view text = specified;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const auto is = [&](std::string_view keyword) { return text::equalsIgnoringCase(text, keyword); };
  if (is("inherit") || is("unset")) return parent;
  if (is("normal") || is("initial")) return kNormal;
  if (is("bold")) return 700;
  if (is("bolder")) return pageBolder(parent);
  if (is("lighter")) return pageLighter(parent);
  // std::from_chars rejects a leading '+', so the one engineText() adds is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Trailing text such as "700px" fails the end check, and a NaN fails the negated range test;
  // both keep the parent's weight.
  if (error != std::errc() || end != text.data() + text.size() || !(number >= 1 && number <= 1000)) return parent;
  // Rounds half up: 650.5 gives 651.
  return static_cast<int>(number + 0.5);
}

std::string PageFontWeight::engineText(int weight) {
  // The engine takes "100" to "700" as keywords it reads as 400, and any other text as its number.
  return "+" + std::to_string(weight);
}

}  // namespace pf
