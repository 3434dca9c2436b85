/*
 * Builds fonts from a family, size, bold and italic, and resolves names such as "Family-Style" to
 * an installed fontconfig family or to the system family. Each font's ascender, descender and
 * leading are filled in its constructor from Pango metrics for its description string. Those
 * metrics are cached per thread by description. The installed-family map and the system family are
 * each computed once per process.
 */
#include "platform/text/Font.h"

#include "platform/text/PangoOwned.h"
#include "platform/text/PangoSupport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace pf {

namespace {

// Lowercases each byte and drops spaces only, so "Helvetica Neue" becomes "helveticaneue". Tabs
// and dashes are kept.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Asks fontconfig for the sans-serif family matched for zh-cn after configuration and default
// substitution. It falls back to "Sans" when nothing matches or the match has no family string.
std::string findSystemFamily() {
  const OwnedFcPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn")));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  const OwnedFcPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  std::string family = "Sans";
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch)
    family = reinterpret_cast<char*>(name);
  return family;
}

// Installed families, folded (lower case, no spaces) to their own spelling.
const std::map<std::string, std::string>& installedFamilies() {
  // Every family name of every listed font is added, including its alternate names at index n.
  // When two spellings fold alike, emplace keeps the first one seen.
  static const std::map<std::string, std::string> families = [] {
    std::map<std::string, std::string> out;
    const OwnedFcPattern pattern(FcPatternCreate());
    const OwnedFcObjectSet objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    const OwnedFcFontSet set(FcFontList(nullptr, pattern.get(), objects.get()));
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
        out.emplace(folded(reinterpret_cast<char*>(name)), reinterpret_cast<char*>(name));
    }
    return out;
  }();
  return families;
}

// Folded names in this set resolve to the system family instead of being looked up among the
// installed ones.
bool standsForSystem(const std::string& foldedFamily) {
  static const std::set<std::string> kPlatformFamilies = {"system",
                                                          "helvetica",
                                                          "helveticaneue",
                                                          "arial",
                                                          ".helveticaneueui",
                                                          "heitisc",
                                                          "stheitisc",
                                                          "stheititc",
                                                          "heititc",
                                                          "pingfangsc",
                                                          "stheiti",
                                                          "hiraginosansgb",
                                                          "hiraginokakugothicpron"};
  return kPlatformFamilies.contains(foldedFamily);
}

struct Metrics {
  double ascender, descender, leading;
};

Metrics metricsFor(const std::string& description) {
  // Per thread, because the metrics come from this thread's Pango context. Entries are never
  // evicted.
  thread_local std::map<std::string, Metrics> cache;
  if (auto it = cache.find(description); it != cache.end()) return it->second;
  const OwnedFontDescription desc(pango_font_description_from_string(description.c_str()));
  const OwnedFontMetrics owned(pango_context_get_metrics(threadPangoContext(), desc.get(), nullptr));
  PangoFontMetrics* metrics = owned.get();
  const double ascent = fromPango(pango_font_metrics_get_ascent(metrics));
  const double descent = fromPango(pango_font_metrics_get_descent(metrics));
  const double height = fromPango(pango_font_metrics_get_height(metrics));
  // The descender is stored as a negative value below the baseline. The leading is the line height
  // beyond ascent plus descent, floored at zero. For example, ascent 10, descent 3 and height 14
  // give {10, -3, 1}.
  const Metrics m{ascent, -descent, std::max(0.0, height - ascent - descent)};
  cache.emplace(description, m);
  return m;
}

}  // namespace

Font::Font(std::string family, double size, bool bold, bool italic)
    : family_(std::move(family)), size_(size > 0 ? size : 0), bold_(bold), italic_(italic) {
  // Runs after every member initializer, because pangoDescription() reads family_, size_, bold_
  // and italic_.
  const Metrics m = metricsFor(pangoDescription());
  ascender_ = m.ascender;
  descender_ = m.descender;
  leading_ = m.leading;
}

const std::string& Font::systemFamilyName() {
  static const std::string family = findSystemFamily();
  return family;
}

std::shared_ptr<const Font> Font::systemFont(double size) {
  return std::make_shared<Font>(systemFamilyName(), size, false, false);
}

std::shared_ptr<const Font> Font::boldSystemFont(double size) {
  return std::make_shared<Font>(systemFamilyName(), size, true, false);
}

std::shared_ptr<const Font> Font::italicSystemFont(double size) {
  return std::make_shared<Font>(systemFamilyName(), size, false, true);
}

std::shared_ptr<const Font> Font::withName(std::string_view name, double size) {
  std::string family(name);
  bool bold = false, italic = false;
  // Only the text after the last dash is tried as a style, and dash > 0 keeps a leading dash from
  // splitting the name. The suffix is folded, so "Bold Italic" matches "bolditalic". An unknown
  // suffix, as in "Foo-Condensed", leaves the whole name as the family.
  if (const auto dash = name.rfind('-'); dash != std::string_view::npos && dash > 0) {
    const std::string style = folded(name.substr(dash + 1));
    static const std::map<std::string, std::pair<bool, bool>> kStyles = {
        {"regular", {false, false}}, {"roman", {false, false}},    {"medium", {false, false}},
        {"light", {false, false}},   {"bold", {true, false}},      {"italic", {false, true}},
        {"oblique", {false, true}},  {"bolditalic", {true, true}}, {"boldoblique", {true, true}},
    };
    if (const auto it = kStyles.find(style); it != kStyles.end()) {
      family = std::string(name.substr(0, dash));
      bold = it->second.first;
      italic = it->second.second;
    }
  }
  const std::string key = folded(family);
  // An empty or all-space family answers null.
  if (key.empty()) return nullptr;
  // For example, "Arial-Bold" gives the system family in bold.
  if (standsForSystem(key)) return std::make_shared<Font>(systemFamilyName(), size, bold, italic);
  const auto& installed = installedFamilies();
  const auto it = installed.find(key);
  if (it == installed.end()) return nullptr;
  // The font takes fontconfig's own spelling of the family, not the caller's.
  return std::make_shared<Font>(it->second, size, bold, italic);
}

std::shared_ptr<const Font> Font::withNameOrSystem(std::string_view name, double size) {
  if (auto font = withName(name, size)) return font;
  return systemFont(size);
}

std::string Font::fontName() const {
  // These suffixes fold to keys of withName's style table, so a fontName() passed back to withName
  // gives the same traits.
  if (bold_ && italic_) return family_ + "-BoldItalic";
  if (bold_) return family_ + "-Bold";
  if (italic_) return family_ + "-Italic";
  return family_;
}

std::shared_ptr<const Font> Font::withSize(double size) const {
  return std::make_shared<Font>(family_, size, bold_, italic_);
}

std::shared_ptr<const Font> Font::withTraits(bool bold, bool italic) const {
  return std::make_shared<Font>(family_, size_, bold, italic);
}

std::string Font::pangoDescription() const {
  // Written without the locale, which may use a decimal comma.
  // Sizes beyond what Pango can lay out (or what fits the buffer) are drawn at the largest it can.
  constexpr double kLargestSize = 10000;
  // Infinite or NaN sizes are written as 0; all other sizes are clamped to [0, 10000].
  const double shown = std::isfinite(size_) ? std::clamp(size_, 0.0, kLargestSize) : 0.0;
  char size[32];
  // Three bytes are held back for "px" and its terminator. At most "10000.0000" (10 characters) is
  // written, and 12 becomes "12.0000".
  const auto end = std::to_chars(size, size + sizeof size - 3, shown, std::chars_format::fixed, 4).ptr;
  // Copies the terminating null as well, so size is a C string.
  std::memcpy(end, "px", 3);
  // A trailing comma keeps a family name that ends in a style word from being read as a style.
  return family_ + "," + (bold_ ? " Bold" : "") + (italic_ ? " Italic" : "") + " " + size;
}

}  // namespace pf
