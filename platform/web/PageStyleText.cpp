#include "platform/web/PageStyleText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/foundation/Utf8.h"
#include "platform/web/PageSelectorNames.h"
#include "platform/web/PageCommentOpeners.h"
#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageVariableCycles.h"

namespace pf {

namespace {

// What the layout engine answers itself.
constexpr std::string_view kStyleEngineFeatures[] = {
    "width", "min-width", "max-width", "height", "min-height", "max-height", "device-width", "min-device-width",
    "max-device-width", "device-height", "min-device-height", "max-device-height", "orientation", "aspect-ratio",
    "min-aspect-ratio", "max-aspect-ratio", "device-aspect-ratio", "min-device-aspect-ratio",
    "max-device-aspect-ratio", "color", "min-color", "max-color", "color-index", "min-color-index",
    "max-color-index", "monochrome", "min-monochrome", "max-monochrome", "resolution", "min-resolution",
    "max-resolution"};

struct StyleFeatureAnswer {
  std::string_view feature;
  std::string_view value;
};

// The app's own answers: a light scheme on a touch screen, no script, no preference asked for.
// Any other feature is unknown and, as media queries say, does not match.
constexpr StyleFeatureAnswer kStyleFeatureAnswers[] = {
    {"prefers-color-scheme", "light"},       {"prefers-reduced-motion", "no-preference"},
    {"prefers-contrast", "no-preference"},   {"prefers-reduced-transparency", "no-preference"},
    {"prefers-reduced-data", "no-preference"}, {"forced-colors", "none"},
    {"inverted-colors", "none"},             {"hover", "none"},
    {"any-hover", "none"},                   {"pointer", "coarse"},
    {"any-pointer", "coarse"},               {"scripting", "none"},
    {"dynamic-range", "standard"},           {"video-dynamic-range", "standard"},
    {"update", "fast"},                      {"display-mode", "browser"},
    {"color-gamut", "srgb"},                 {"overflow-block", "scroll"},
    {"overflow-inline", "scroll"},           {"grid", "0"}};

// Nesting past this (of at-rules, of var() fallbacks) is left out: it only costs.
constexpr int kStyleMaxNesting = 16;

// The selectors nested rules unfold to, in bytes, against the sheet's size: "&" and selector lists
// multiply at each level, so a short sheet could unfold without bound. Rules past it are left out.
constexpr std::size_t kStyleUnfoldFactor = 4;
constexpr std::size_t kStyleUnfoldSlack = 1 << 10;

// The layout engine reads a selector by recursing for each compound in it and splitting what is
// left again at each: a selector of thousands of combinators took it minutes and a deep stack.
// Pages write a handful; one of more is left out.
constexpr std::size_t kStyleMaxCompounds = 64;

// Passes over the custom properties that settle what each may grow to (see CustomProperties::sheet).
constexpr int kStyleMaxSettlingPasses = 32;

// The CPU seconds a sheet read outside a page's reading may take (PageStyleOwnBudget).
constexpr double kStyleOwnSeconds = 3;

constexpr char kStyleTrue[] = "(min-width: 0px)";
constexpr char kStyleFalse[] = "(max-width: -1px)";

bool styleIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool styleIsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The engine takes every "{" and "}" for a block's edge wherever it stands (in brackets, in an
// address, in a string left open): one in text handed on ends a block early and has the engine read
// what follows, declarations or any text of the page, as a selector no bound here has counted.
// Text holding one is left out; the blocks' own braces are the only ones the engine sees.
bool styleHoldsBrace(std::string_view text) {
  return text.find_first_of("{}") != std::string_view::npos;
}

// Whether a semicolon stands in the text outside its strings: the engine ends a declaration at any
// such one, brackets or not, and would read what follows it as a declaration of its own (a custom
// property naming itself, which its substitution never finishes). One pass.
bool styleHoldsBareSemicolon(std::string_view text) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      return true;
    }
  }
  return false;
}

std::string styleLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Spends work of the page's budget; false once it is spent. Outside a reading (no budget) the pass
// is bounded by its input's size alone.
bool styleSpend(const PageStyleText::CustomProperties& custom, std::size_t units) {
  return !custom.budget || custom.budget->spend(units);
}

// A sheet or style attribute read outside a page's reading is read within a budget of its own.
class PageStyleOwnBudget {
 public:
  explicit PageStyleOwnBudget(PageStyleText::CustomProperties& custom) : custom_(custom) {
    if (custom_.budget) return;
    own_.startReading(kStyleOwnSeconds, 0, 0);
    custom_.budget = &own_;
  }
  ~PageStyleOwnBudget() {
    if (custom_.budget == &own_) custom_.budget = nullptr;
  }
  PageStyleOwnBudget(const PageStyleOwnBudget&) = delete;
  PageStyleOwnBudget& operator=(const PageStyleOwnBudget&) = delete;

 private:
  PageStyleText::CustomProperties& custom_;
  PageLayoutBudget own_;
};

// What a value grows to once each var(name) in it (as the engine reads them) takes `bytesOf(name)`;
// just past the bound when past it.
template <typename BytesOf>
std::size_t styleGrownBytes(std::string_view value, const BytesOf& bytesOf) {
  constexpr std::size_t past = PageStyleText::CustomProperties::kMaxSubstitutedBytes + 1;
  std::size_t bytes = 0, from = 0;
  for (std::size_t at = value.find("var("); at != std::string_view::npos; at = value.find("var(", from)) {
    const std::size_t close = value.find(')', at);
    if (close == std::string_view::npos) break;
    bytes = std::min(past, bytes + (at - from) + bytesOf(std::string(value.substr(at + 4, close - at - 4))));
    from = close + 1;
  }
  return std::min(past, bytes + (value.size() - from));
}

// What the custom property may grow to as far as the declarations read so far tell, after this one.
std::size_t styleNoteValue(PageStyleText::CustomProperties& custom, const std::string& name,
                           const std::string& value) {
  custom.values[name].push_back(value);
  PageVariableCycles::note(custom, name, value);
  const std::size_t bytes = styleGrownBytes(value, [&](const std::string& other) {
    const auto known = custom.valueBytes.find(other);
    return known == custom.valueBytes.end() ? std::size_t(0) : known->second;
  });
  auto& most = custom.valueBytes[name];
  most = std::max(most, bytes);
  return bytes;
}

// Whether the character at `at` is escaped: an odd run of backslashes stands before it.
bool styleIsEscaped(std::string_view text, std::size_t at) {
  std::size_t backslashes = 0;
  while (backslashes < at && text[at - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// White space off both ends; an escaped space at the end is part of a name and stays, or its
// backslash would escape what comes after it.
std::string_view styleTrimmed(std::string_view text) {
  while (!text.empty() && styleIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && styleIsSpace(text.back()) && !styleIsEscaped(text, text.size() - 1))
    text.remove_suffix(1);
  return text;
}

// The end of the string or comment starting at `at` (past its close, or the text's end).
std::size_t styleSkipQuoted(std::string_view css, std::size_t at) {
  if (css.compare(at, 2, "/*") == 0) {
    const auto end = css.find("*/", at + 2);
    return end == std::string_view::npos ? css.size() : end + 2;
  }
  const char quote = css[at];
  for (std::size_t i = at + 1; i < css.size(); ++i) {
    if (css[i] == '\\') ++i;
    else if (css[i] == quote || css[i] == '\n') return i + 1;
  }
  return css.size();
}

// The end of an unquoted url(...) starting at `at`, past its close (or the text's end); `at` itself
// when none starts there. Its address is read as written: "/*" or a quote in it is part of it.
std::size_t styleSkipUrl(std::string_view css, std::size_t at) {
  const auto lowerIs = [&](std::size_t i, char c) { return i < css.size() && (css[i] | 0x20) == c; };
  const bool url = lowerIs(at, 'u') && lowerIs(at + 1, 'r') && lowerIs(at + 2, 'l') && at + 3 < css.size() &&
                   css[at + 3] == '(' && (at == 0 || !styleIsNameChar(css[at - 1]));
  if (!url) return at;
  std::size_t i = at + 4;
  while (i < css.size() && styleIsSpace(css[i])) ++i;
  if (i < css.size() && (css[i] == '"' || css[i] == '\'')) return at;
  for (; i < css.size(); ++i) {
    if (css[i] == '\\')
      ++i;
    else if (css[i] == ')')
      return i + 1;
  }
  return css.size();
}

// The end of the string, comment, unquoted address or escape starting at `at`; `at` itself when none
// starts there. What stands inside one is neither a bracket nor a stop.
std::size_t styleOpaqueEnd(std::string_view css, std::size_t at) {
  if (css[at] == '\\') return std::min(at + 2, css.size());
  if (css[at] == '"' || css[at] == '\'' || css.compare(at, 2, "/*") == 0) return styleSkipQuoted(css, at);
  if (css[at] == 'u' || css[at] == 'U') return styleSkipUrl(css, at);
  return at;
}

// The first of `stops` at nesting depth zero from `at` (strings, comments, brackets stepped over);
// the text's size when there is none.
std::size_t styleFindTopLevel(std::string_view css, std::size_t at, std::string_view stops) {
  int depth = 0;
  while (at < css.size()) {
    const char c = css[at];
    if (const std::size_t end = styleOpaqueEnd(css, at); end != at) {
      at = end;
      continue;
    }
    if (depth == 0 && stops.find(c) != std::string_view::npos) return at;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    ++at;
  }
  return css.size();
}

// Whether the text ends in "url(" and white space: a string that follows is an address.
bool styleEndsInUrl(std::string_view text) {
  while (!text.empty() && styleIsSpace(text.back())) text.remove_suffix(1);
  return text.size() >= 4 && styleLower(text.substr(text.size() - 4)) == "url(";
}

// A string or an address with each "/*" in it written so that the engine, which takes "/*" for a
// comment wherever it stands, reads it as it is: "*" escaped by its code in a string, and
// percent-encoded in an address, whose escapes the engine does not read.
std::string styleOpenerHidden(std::string_view token, bool address) {
  std::string out;
  for (std::size_t at = token.find("/*"), from = 0;; at = token.find("/*", from)) {
    out.append(token.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    out += address ? "/%2A" : "/\\2a ";
    from = at + 2;
  }
}

// A closed string as the engine reads it right: it reads strings only between double quotes, ends one
// at any double quote (escaped or not) and a block at any "}", and reads no escape but one by a code.
// The escapes are read here, and a quote, brace, backslash or control character is written by its
// code; one not closed is left as it is.
std::string styleEngineString(std::string_view token) {
  const char quote = token.front();
  if (token.size() < 2 || token.back() != quote || styleIsEscaped(token, token.size() - 1))
    return std::string(token);
  const std::string_view inner = token.substr(1, token.size() - 2);
  std::string out = "\"";
  for (std::size_t at = 0; at < inner.size();) {
    char32_t code = static_cast<unsigned char>(inner[at]);
    if (code == '\\' && at + 1 < inner.size() && (inner[at + 1] == '\n' || inner[at + 1] == '\f')) {
      at += 2;  // a line continued
      continue;
    }
    if (code == '\\' && inner.compare(at + 1, 2, "\r\n") == 0) {
      at += 3;
      continue;
    }
    if (code == '\\') {
      code = PageSelectorNames::escapedCharacter(inner, at);
      if (code == 0) continue;  // a character past ASCII, taken as it is next
    } else if (code >= 0x80) {
      out += inner[at++];
      continue;
    } else {
      ++at;
    }
    if (code < 0x20 || code == 0x7F || code == '"' || code == '\\' || code == '{' || code == '}') {
      char written[12];
      std::snprintf(written, sizeof written, "\\%x ", static_cast<unsigned>(code));
      out += written;
    } else {
      utf8::append(out, code);
    }
  }
  return out + '"';
}

// A comment separates tokens and is nothing else: it becomes a space only where the text on its two
// sides would otherwise read as one name, number or function (".a/**/.b" stays one compound
// selector, "1px/**/solid" two values, "and/**/(" a word and a bracket).
// A "/" before a comment and a "*" after it are two characters, not a comment's opening: a space
// keeps them apart. Past the page's budget the rest of the text is left out.
std::string styleWithoutComments(std::string_view css, const PageStyleText::CustomProperties& custom) {
  std::string out;
  for (std::size_t at = 0; at < css.size();) {
    const std::size_t end = styleOpaqueEnd(css, at);
    if (!styleSpend(custom, std::max<std::size_t>(1, end - at))) break;
    if (end == at) {
      out += css[at++];
    } else if (css.compare(at, 2, "/*") == 0) {
      const bool glues = !out.empty() && styleIsNameChar(out.back()) && end < css.size() &&
                         (styleIsNameChar(css[end]) || css[end] == '(' || css[end] == '\\');
      const bool opens = !out.empty() && out.back() == '/' && end < css.size() && css[end] == '*';
      if (glues || opens) out += ' ';
      at = end;
    } else {
      const bool string = css[at] == '"' || css[at] == '\'';
      const bool address = !string || styleEndsInUrl(out);
      const std::string_view token = css.substr(at, end - at);
      out += styleOpenerHidden(address ? std::string(token) : styleEngineString(token), address);
      at = end;
    }
  }
  return out;
}

// Whether a var() names a custom property: "--" and a name, escapes left out. Any other first
// argument leaves the declaration invalid, as in a browser; the engine would take it as a name all
// the same, one the cycle check does not see.
bool styleIsCustomName(std::string_view name) {
  return name.size() > 2 && name.compare(0, 2, "--") == 0 && std::all_of(name.begin(), name.end(), styleIsNameChar);
}

// var(--Name, fallback) as var(--name), its fallback kept for the name; or, late, as
// kPageLateVar(--name, fallback), which the engine leaves alone for PageVariables to put in place.
// nullopt when a var() in it, its fallbacks' included, is not one (the declaration is dropped), or
// its fallbacks nest past kStyleMaxNesting.
std::optional<std::string> styleVars(std::string_view value, PageStyleText::CustomProperties& custom, bool late,
                                     int depth = 0) {
  if (depth > kStyleMaxNesting) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  while (at < value.size()) {
    // Past the page's budget the value is left as written from here.
    if (!styleSpend(custom, 1)) return out.append(value, at);
    if (const std::size_t end = styleOpaqueEnd(value, at); end != at) {
      out.append(value, at, end - at);
      at = end;
      continue;
    }
    const bool call = styleLower(value.substr(at, 4)) == "var(" && (at == 0 || !styleIsNameChar(value[at - 1]));
    if (!call) {
      out += value[at++];
      continue;
    }
    const std::size_t close = styleFindTopLevel(value, at + 4, ")");
    if (close >= value.size()) return out.append(value, at);
    const std::string_view inner = value.substr(at + 4, close - at - 4);
    const std::size_t comma = styleFindTopLevel(inner, 0, ",");
    const std::string name = styleLower(styleTrimmed(inner.substr(0, comma)));
    if (!styleIsCustomName(name)) return std::nullopt;
    const std::string_view fallback = comma < inner.size() ? styleTrimmed(inner.substr(comma + 1)) : "";
    const auto written = styleVars(fallback, custom, late, depth + 1);
    if (!written) return std::nullopt;
    if (late) {
      out += std::string(PageStyleText::kLateVar) + "(" + name;
      if (comma < inner.size()) out += "," + *written;
      out += ")";
    } else {
      if (!fallback.empty() && !custom.fallbacks.count(name)) {
        PageVariableCycles::note(custom, name, *written);
        custom.fallbacks.emplace(name, *written);
      }
      out += "var(" + name + ")";
    }
    at = close + 1;
  }
  return out;
}

// Properties the engine splits into others as it reads them, and generated content, which it makes
// as it applies the rule: a var() in them is put in place by the engine.
bool styleIsShorthand(const std::string& lowerName) {
  if (lowerName == "content") return true;
  for (std::string_view shorthand : {"margin", "padding", "border", "border-top", "border-right", "border-bottom",
                                     "border-left", "border-width", "border-style", "border-color",
                                     "border-radius", "background", "font", "list-style", "outline", "inset",
                                     "flex", "text-decoration", "border-spacing"})
    if (lowerName == shorthand) return true;
  return false;
}

// One "( feature : value )" group, answered when the engine does not know the feature.
std::string styleFeature(std::string_view group) {
  const std::string_view inner = group.substr(1, group.size() - 2);
  if (inner.find_first_of("()<>=") != std::string_view::npos) return std::string(group);
  const auto colon = inner.find(':');
  const std::string feature = styleLower(styleTrimmed(inner.substr(0, colon)));
  if (std::find(std::begin(kStyleEngineFeatures), std::end(kStyleEngineFeatures), feature) !=
      std::end(kStyleEngineFeatures))
    return std::string(group);
  const auto known = std::find_if(std::begin(kStyleFeatureAnswers), std::end(kStyleFeatureAnswers),
                                  [&](const StyleFeatureAnswer& answer) { return answer.feature == feature; });
  if (known == std::end(kStyleFeatureAnswers)) return kStyleFalse;
  if (colon == std::string_view::npos)
    return known->value == "none" || known->value == "no-preference" || known->value == "0" ? kStyleFalse : kStyleTrue;
  return styleLower(styleTrimmed(inner.substr(colon + 1))) == known->value ? kStyleTrue : kStyleFalse;
}

// The parts of a value at nesting depth zero, split at white space.
std::vector<std::string_view> styleTopLevelParts(std::string_view value) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at < value.size();) {
    while (at < value.size() && styleIsSpace(value[at])) ++at;
    if (at >= value.size()) break;
    const std::size_t end = styleFindTopLevel(value, at, " \t\n\r\f");
    parts.push_back(value.substr(at, end - at));
    at = end;
  }
  return parts;
}

// "margin: calc(1em + 4px) 0" as its four sides: the layout engine splits a shorthand at every space,
// inside a function too.
std::string styleSidesOf(const std::string& name, std::string_view value) {
  const std::string lower = styleLower(name);
  const bool sided = lower == "margin" || lower == "padding" || lower == "border-width";
  if (!sided || value.find('(') == std::string_view::npos) return {};
  std::string_view important;
  if (const auto bang = value.rfind('!'); bang != std::string_view::npos &&
                                           styleLower(styleTrimmed(value.substr(bang))) == "!important") {
    important = " !important";
    value = value.substr(0, bang);
  }
  const auto parts = styleTopLevelParts(value);
  if (parts.empty() || parts.size() > 4) return {};
  const std::size_t sides[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  const char* names[] = {"top", "right", "bottom", "left"};
  std::string out;
  for (int side = 0; side < 4; ++side) {
    const std::string longhand = lower == "border-width" ? "border-" + std::string(names[side]) + "-width"
                                                         : lower + "-" + names[side];
    out += longhand + ":" + std::string(parts[sides[parts.size() - 1][side]]) + std::string(important) + ";";
  }
  return out;
}

// Properties whose lengths PageLengths puts right: the sides of a shorthand count as its longhands.
void styleNoteLengths(const std::string& lowerName, std::string_view value, std::set<std::string>& properties) {
  if (lowerName == "box-sizing") {
    if (styleLower(value).find("border-box") != std::string::npos) properties.insert(lowerName);
    return;
  }
  if (!PageStyleText::lengthNeedsResolving(value)) return;
  properties.insert(lowerName);
  const bool sided = lowerName == "margin" || lowerName == "padding";
  const bool border = lowerName == "border" || lowerName == "border-width";
  for (const char* side : {"top", "right", "bottom", "left"}) {
    if (sided) properties.insert(lowerName + "-" + side);
    if (border || lowerName == "border-" + std::string(side)) properties.insert("border-" + std::string(side) + "-width");
  }
}

// Whether brackets nest deeper than kStyleMaxNesting in a selector (":not(:not(...))"): the engine
// reads each level from a copy of the rest, which took it a gigabyte for 60 KB. One pass.
bool styleNestsDeep(std::string_view selector) {
  int depth = 0;
  for (const char c : selector) {
    if (c == '(' || c == '[') ++depth;
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if (depth > kStyleMaxNesting) return true;
  }
  return false;
}

// The compound selectors a selector chains, counted as the runs of combinators and white space
// between them (white space in an attribute's value counts too: an overcount at worst). One pass.
std::size_t styleCompounds(std::string_view selector) {
  std::size_t compounds = 1;
  bool between = false;
  for (const char c : selector) {
    const bool combinator = styleIsSpace(c) || c == '>' || c == '+' || c == '~';
    if (combinator && !between) ++compounds;
    between = combinator;
  }
  return compounds;
}

// A rule's selector list, split at its commas.
struct StyleSelectors {
  std::vector<std::string> list;
  // The list's selectors' lengths added up.
  std::size_t bytes = 0;
  // What the engine's reading of the list takes (CustomProperties::kMaxSelectorSteps).
  std::size_t steps = 0;

  explicit StyleSelectors(std::string_view text) {
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = styleFindTopLevel(text, at, ",");
      if (const auto selector = styleTrimmed(text.substr(at, end - at)); !selector.empty())
        add(PageSelectorNames::selector(selector));
      at = end + 1;
    }
  }
  StyleSelectors() = default;

  // A selector of more compounds than kStyleMaxCompounds, nesting too deep or holding a brace is
  // left out, as one that is invalid.
  void add(std::string selector) {
    const std::size_t compounds = styleCompounds(selector);
    if (styleHoldsBrace(selector) || compounds > kStyleMaxCompounds || styleNestsDeep(selector)) return;
    bytes += selector.size();
    steps += compounds * (compounds + 1) / 2;
    list.push_back(std::move(selector));
  }
  // The list as the engine reads it.
  std::string text() const {
    std::string joined;
    for (const auto& selector : list) joined += (joined.empty() ? "" : ", ") + selector;
    return joined;
  }
  std::size_t textSize() const { return list.empty() ? 0 : bytes + 2 * (list.size() - 1); }
};

// Where the "&"s of a nested selector stand (escaped ones are not).
std::vector<std::size_t> styleAmpersands(std::string_view selector) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < selector.size(); i = std::max(i + 1, styleOpaqueEnd(selector, i)))
    if (selector[i] == '&') at.push_back(i);
  return at;
}

// Whether a name follows an "&" straight away ("&-title"): a type selector after it in the same
// compound, which CSS does not allow, rather than a suffix of the outer selector's last name.
bool styleNameAfterAmpersand(std::string_view selector, const std::vector<std::size_t>& ampersands) {
  return std::any_of(ampersands.begin(), ampersands.end(), [&](std::size_t at) {
    return at + 1 < selector.size() && (styleIsNameChar(selector[at + 1]) || selector[at + 1] == '\\');
  });
}

// A nested rule's selector made whole: "&" stands for the outer selector, and one without it is
// within what the outer one matches. Counted before it is made: nullopt when its text would be longer
// than `room`; no selector when one of the list is invalid, which drops the rule.
std::optional<StyleSelectors> styleNestedSelectors(const StyleSelectors& outer, std::string_view nested,
                                                   std::size_t room) {
  const StyleSelectors inner(nested);
  for (const auto& selector : inner.list)
    if (styleNameAfterAmpersand(selector, styleAmpersands(selector))) return StyleSelectors();
  std::size_t size = 0;
  for (const auto& selector : inner.list) {
    const std::size_t ampersands = styleAmpersands(selector).size();
    // Each parent in place of every "&", or before the selector and a space.
    size += ampersands ? outer.list.size() * (selector.size() - ampersands) + ampersands * outer.bytes
                       : outer.bytes + outer.list.size() * (selector.size() + 1);
    size += 2 * outer.list.size();  // ", " between them
    if (size > room) return std::nullopt;
  }
  StyleSelectors whole;
  for (const auto& selector : inner.list) {
    const auto ampersands = styleAmpersands(selector);
    for (const auto& parent : outer.list) {
      if (ampersands.empty()) {
        whole.add(parent + " " + selector);
        continue;
      }
      std::string one;
      std::size_t from = 0;
      for (const std::size_t at : ampersands) {
        one.append(selector, from, at - from).append(parent);
        from = at + 1;
      }
      whole.add(one.append(selector, from));
    }
  }
  return whole;
}

struct StyleDeclarations {
  std::vector<std::pair<std::string, std::string>> custom;
  std::string plain;

  // The custom properties that stay in place, those past the bound left out, then the rest.
  std::string inPlace(PageStyleText::CustomProperties& properties) const {
    std::string text;
    for (const auto& [name, value] : custom)
      if (properties.admitsInPlace(name, value)) text += name + ":" + value + ";";
    return text + plain;
  }
};

// Past this a number in a declaration is read as this (browsers clamp lengths too): the layout engine
// holds lengths in ints and adds them up, so a longer one wrapped round and placed boxes anywhere.
constexpr double kStyleMaxNumber = 1e6;

// The end of the number token starting at `at` (digits, a fraction, an exponent); `at` when none
// starts there: a digit in a name or a hash ("h1", "#123") is not one.
std::size_t styleNumberEnd(std::string_view value, std::size_t at) {
  const auto digit = [&](std::size_t i) { return i < value.size() && value[i] >= '0' && value[i] <= '9'; };
  if (!digit(at) && !(value[at] == '.' && digit(at + 1))) return at;
  std::size_t before = at;
  if (before > 0 && (value[before - 1] == '-' || value[before - 1] == '+')) --before;
  if (before > 0 && (styleIsNameChar(value[before - 1]) || value[before - 1] == '#' || value[before - 1] == '.'))
    return at;
  std::size_t end = at;
  while (digit(end)) ++end;
  if (end < value.size() && value[end] == '.' && digit(end + 1))
    for (++end; digit(end);) ++end;
  if (end < value.size() && (value[end] | 0x20) == 'e') {
    const std::size_t sign = end + 1 < value.size() && (value[end + 1] == '-' || value[end + 1] == '+') ? 1 : 0;
    if (digit(end + 1 + sign))
      for (end += 1 + sign; digit(end);) ++end;
  }
  return end;
}

// Whether the number is past kStyleMaxNumber (or past what a double holds, but for an exponent below
// zero), read as CSS reads it whatever the locale.
bool styleNumberPast(std::string_view number) {
  double read = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), read);
  if (error == std::errc::result_out_of_range) return styleLower(number).find("e-") == std::string::npos;
  return error == std::errc() && read > kStyleMaxNumber;
}

// The value with each number past kStyleMaxNumber read as that; strings and addresses as written.
// One pass.
std::string styleBoundedNumbers(std::string_view value) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < value.size();) {
    if (const std::size_t end = styleOpaqueEnd(value, at); end != at) {
      at = end;
      continue;
    }
    const std::size_t end = styleNumberEnd(value, at);
    if (end == at) {
      ++at;
      continue;
    }
    if (styleNumberPast(value.substr(at, end - at))) {
      out.append(value, copied, at - copied).append("1000000");
      copied = end;
    }
    at = end;
  }
  return copied == 0 ? std::string(value) : out.append(value, copied);
}

StyleDeclarations styleSplitDeclarations(std::string_view css, PageStyleText::CustomProperties& custom) {
  const std::string text = styleWithoutComments(css, custom);
  StyleDeclarations split;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = styleFindTopLevel(text, at, ";");
    // Past the page's budget the declarations left are left out.
    if (!styleSpend(custom, end - at + 1)) break;
    const std::string_view declaration = styleTrimmed(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (declaration.empty() || styleHoldsBrace(declaration) || styleHoldsBareSemicolon(declaration)) continue;
    const std::size_t colon = styleFindTopLevel(declaration, 0, ":");
    if (colon >= declaration.size()) {
      split.plain.append(declaration).append(";");
      continue;
    }
    const std::string_view name = styleTrimmed(declaration.substr(0, colon));
    const std::string lowerName = styleLower(name);
    const bool customProperty = name.rfind("--", 0) == 0;
    // Plain properties take their var() once every custom property of the element is known.
    const bool late = !customProperty && !styleIsShorthand(lowerName);
    const auto substituted = styleVars(declaration.substr(colon + 1), custom, late);
    if (!substituted) continue;
    // A stacking order is no length, and the engine holds it whole.
    const std::string value = lowerName == "z-index" ? *substituted : styleBoundedNumbers(*substituted);
    if (late && value.find(PageStyleText::kLateVar) != std::string::npos) custom.lateProperties.insert(lowerName);
    if (!customProperty) styleNoteLengths(lowerName, value, custom.lengthProperties);
    if (customProperty) custom.declared.insert(lowerName);
    if (customProperty) split.custom.emplace_back(lowerName, value);
    else if (!late && !custom.admitsUse(value)) continue;
    else if (std::string sides = styleSidesOf(std::string(name), value); !sides.empty()) split.plain += sides;
    else split.plain += std::string(name) + ":" + value + ";";
  }
  return split;
}

// An at-rule without a block the engine may be handed as written.
bool styleIsStatement(std::string_view prelude) {
  const std::string_view trimmed = styleTrimmed(prelude);
  return !trimmed.empty() && trimmed.front() == '@' && !styleHoldsBrace(trimmed);
}

// Rules that hold rules rather than declarations.
bool styleHoldsRules(const std::string& lowerPrelude) {
  for (std::string_view at : {"@supports", "@layer", "@document", "@container", "@scope", "@keyframes",
                              "@-webkit-keyframes", "@-moz-keyframes"})
    if (lowerPrelude.compare(0, at.size(), at) == 0) return true;
  return false;
}

// Reads rules up to the end, or to the "}" that closes the at-rule they are in. Only rules at the
// top hand their custom properties on; those inside @media and other at-rules keep them in place.
class StyleRuleReader {
 public:
  // `sheetDepth`: the depth of the sheet's own rules (1 when it was put inside a media query).
  StyleRuleReader(std::string_view css, PageStyleText::CustomProperties& custom, int sheetDepth)
      : css_(css),
        custom_(custom),
        sheetDepth_(sheetDepth),
        unfoldRoom_(kStyleUnfoldFactor * css.size() + kStyleUnfoldSlack) {}

  std::string rules(bool nested, int depth = 0) {
    std::string out;
    if (depth > kStyleMaxNesting) {
      leaveOutBlock();
      return out;
    }
    while (at_ < css_.size()) {
      if (depth == sheetDepth_ && skipMarkupCommentMarks()) continue;
      // Past the page's budget the rules left are left out.
      if (!styleSpend(custom_, 1)) {
        at_ = css_.size();
        break;
      }
      if (css_[at_] == '}') {
        ++at_;
        if (nested) return out;
        continue;  // a stray close ends nothing
      }
      const std::size_t stop = styleFindTopLevel(css_, at_, "{;}");
      const std::string_view prelude = css_.substr(at_, stop - at_);
      styleSpend(custom_, prelude.size());
      if (stop >= css_.size() || css_[stop] != '{') {
        at_ = stop;
        if (stop < css_.size() && css_[stop] == ';') ++at_;
        // A statement such as @import goes on; any other text without a block is no rule, and the
        // engine would read it as part of the next rule's selector.
        if (styleIsStatement(prelude)) out.append(prelude).append(";");
        continue;
      }
      at_ = stop + 1;
      const std::string lower = styleLower(styleTrimmed(prelude));
      if (styleHoldsBrace(prelude)) {
        skipBlock();
        continue;
      }
      if (lower.rfind("@media", 0) == 0) {
        const std::string list = PageStyleText::mediaList(styleTrimmed(prelude).substr(6));
        out += "@media " + list + "{" + rules(true, depth + 1) + "}";
      } else if (styleHoldsRules(lower)) {
        out.append(prelude);
        out += "{" + rules(true, depth + 1) + "}";
      } else {
        out += styleRule(StyleSelectors(prelude), !nested, depth + 1);
      }
    }
    return out;
  }

 private:
  // A rule's block from here to its close: its declarations for the selector, then each rule nested
  // in it as a rule of its own, which the engine does not read nested. At-rules nested in it other
  // than @media change nothing. The selectors nested rules unfold to are bounded (unfoldRoom_).
  std::string styleRule(const StyleSelectors& selectors, bool hoists, int depth) {
    std::string declarations, nestedRules;
    while (at_ < css_.size() && css_[at_] != '}') {
      const std::size_t stop = styleFindTopLevel(css_, at_, "{;}");
      // Past the page's budget the rest of the sheet is left out.
      if (!styleSpend(custom_, stop - at_ + 1)) {
        at_ = css_.size();
        break;
      }
      if (stop >= css_.size() || css_[stop] != '{') {
        declarations.append(css_.substr(at_, stop - at_));
        at_ = stop;
        if (stop < css_.size() && css_[stop] == ';') {
          declarations += ';';
          ++at_;
        }
        continue;
      }
      const std::string_view prelude = styleTrimmed(css_.substr(at_, stop - at_));
      at_ = stop + 1;
      if (depth > kStyleMaxNesting || styleHoldsBrace(prelude)) {
        skipBlock();
      } else if (styleLower(prelude.substr(0, 6)) == "@media") {
        // The rule's selectors again, within the query.
        if (selectors.textSize() > unfoldRoom_) {
          leaveOutBlock();
          continue;
        }
        unfoldRoom_ -= selectors.textSize();
        nestedRules += "@media " + PageStyleText::mediaList(prelude.substr(6)) + "{" +
                       styleRule(selectors, false, depth + 1) + "}";
      } else if (prelude.rfind('@', 0) == 0) {
        skipBlock();
      } else if (const auto nested = styleNestedSelectors(selectors, prelude, unfoldRoom_);
                 nested && nested->list.empty()) {
        skipBlock();
      } else if (nested) {
        unfoldRoom_ -= nested->textSize();
        styleSpend(custom_, nested->textSize());
        nestedRules += styleRule(*nested, hoists, depth + 1);
      } else {
        leaveOutBlock();
      }
    }
    if (at_ < css_.size()) ++at_;
    if (!admitsSelectors(selectors)) return nestedRules;
    const std::string selector = selectors.text();
    return selector + "{" + declarationsOf(selector, declarations, hoists) + "}" + nestedRules;
  }

  // Whether the engine may read these selectors within the page's steps; the page says it is cut
  // short when not. A rule's selectors are read twice when it declares custom properties: counted so.
  bool admitsSelectors(const StyleSelectors& selectors) {
    const std::size_t steps = 2 * selectors.steps;
    if (steps > PageStyleText::CustomProperties::kMaxSelectorSteps - custom_.selectorSteps) {
      custom_.rulesLeftOut = true;
      return false;
    }
    custom_.selectorSteps += steps;
    return true;
  }

  // A nested rule past the room for unfolded selectors: the page says it is cut short.
  void leaveOutBlock() {
    skipBlock();
    custom_.rulesLeftOut = true;
  }

  std::string declarationsOf(const std::string& selector, std::string_view text, bool hoists) {
    StyleDeclarations split = styleSplitDeclarations(text, custom_);
    if (!hoists || selector.rfind('@', 0) == 0) return split.inPlace(custom_);
    for (const auto& [name, value] : split.custom) styleNoteValue(custom_, name, value);
    if (!split.custom.empty()) custom_.rules.push_back({selector, std::move(split.custom)});
    return split.plain;
  }

  // The sheet's own rules may stand between "<!--" and "-->", written for browsers that showed a
  // <style>'s text: where a rule starts, those are nothing. The engine took "<!--" as part of the
  // first rule's selector, which then matched nothing.
  bool skipMarkupCommentMarks() {
    const std::size_t from = at_;
    while (at_ < css_.size()) {
      if (styleIsSpace(css_[at_]))
        ++at_;
      else if (css_.compare(at_, 4, "<!--") == 0)
        at_ += 4;
      else if (css_.compare(at_, 3, "-->") == 0)
        at_ += 3;
      else
        break;
    }
    return at_ != from;
  }

  void skipBlock() {
    const std::size_t close = styleFindTopLevel(css_, at_, "}");
    at_ = close < css_.size() ? close + 1 : close;
  }

  std::string_view css_;
  PageStyleText::CustomProperties& custom_;
  int sheetDepth_;
  std::size_t at_ = 0;
  std::size_t unfoldRoom_;
};

}  // namespace

bool PageStyleText::lengthNeedsResolving(std::string_view value) {
  if (value.find('(') != std::string_view::npos) {
    for (std::string_view name : {"calc(", "min(", "max(", "clamp("})
      if (value.find(name) != std::string_view::npos) return true;
  }
  for (std::size_t at = value.find_first_of("ec"); at != std::string_view::npos; at = value.find_first_of("ec", at + 1)) {
    const bool unit = value.compare(at, 2, "ex") == 0 || value.compare(at, 2, "ch") == 0;
    const bool afterDigit = at > 0 && (std::isdigit(static_cast<unsigned char>(value[at - 1])) || value[at - 1] == '.');
    const bool ends = at + 2 >= value.size() || !std::isalpha(static_cast<unsigned char>(value[at + 2]));
    if (unit && afterDigit && ends) return true;
  }
  return false;
}

std::string PageStyleText::sheet(std::string_view css, CustomProperties& custom, std::string_view media) {
  const PageStyleOwnBudget own(custom);
  const std::string within =
      media.empty() ? std::string(css) : "@media " + std::string(media) + "{" + std::string(css) + "\n}";
  // A comment is white space wherever it stands: before an at-rule or a nested rule, in a prelude.
  const std::string text = styleWithoutComments(within, custom);
  std::string rules = PageCommentOpeners::hidden(StyleRuleReader(text, custom, media.empty() ? 0 : 1).rules(false));
  // What the sheet is made into is held against the page's bound: past it, the sheet is left out.
  return custom.budget->hold(rules.size()) ? rules : std::string();
}

std::string PageStyleText::declarations(std::string_view css, CustomProperties& custom) {
  const PageStyleOwnBudget own(custom);
  std::string text = PageCommentOpeners::hidden(styleSplitDeclarations(css, custom).inPlace(custom));
  return custom.budget->hold(text.size()) ? text : std::string();
}

std::string PageStyleText::mediaList(std::string_view media) {
  // One pass over the list, each feature once: bounded by its size.
  std::string out;
  for (std::size_t at = 0; at < media.size();) {
    if (media[at] != '(') {
      out += media[at++];
      continue;
    }
    const std::size_t close = styleFindTopLevel(media, at + 1, ")");
    if (close >= media.size()) return out.append(media, at);
    out += styleFeature(media.substr(at, close - at + 1));
    at = close + 1;
  }
  return out;
}

bool PageStyleText::CustomProperties::admitsInPlace(const std::string& name, const std::string& value) {
  if (PageVariableCycles::closes(*this, name, value)) return false;
  const std::size_t bytes = styleNoteValue(*this, name, value);
  if (bytes > kMaxSubstitutedBytes - std::min(substitutedBytes, kMaxSubstitutedBytes)) return false;
  substitutedBytes += bytes;
  return true;
}

bool PageStyleText::CustomProperties::admitsUse(std::string_view value) const {
  return styleGrownBytes(value, [this](const std::string& name) {
           const auto known = valueBytes.find(name);
           return known == valueBytes.end() ? std::size_t(0) : known->second;
         }) <= kMaxSubstitutedBytes;
}

std::string PageStyleText::CustomProperties::sheet() const {
  // What each name may grow to now that every declaration is known: a name declared after one naming
  // it grows that one too. A chain written backwards settles a level a pass; one longer than the
  // passes is taken as past the bound.
  std::map<std::string, std::size_t> bytes = valueBytes;
  const auto bytesOf = [&bytes](const std::string& name) {
    const auto known = bytes.find(name);
    return known == bytes.end() ? std::size_t(0) : known->second;
  };
  const auto grown = [&](const std::string& name) {
    std::size_t most = 0;
    if (const auto named = values.find(name); named != values.end())
      for (const auto& value : named->second) most = std::max(most, styleGrownBytes(value, bytesOf));
    if (const auto fallback = fallbacks.find(name); fallback != fallbacks.end())
      most = std::max(most, styleGrownBytes(fallback->second, bytesOf));
    return most;
  };
  // At most so many passes over the values: bounded by the sheets' size, and asking the budget.
  std::set<std::string> growing;
  for (int pass = 0; pass < kStyleMaxSettlingPasses; ++pass) {
    growing.clear();
    const auto settle = [&](const std::string& name) {
      // Past the page's budget a name still growing is taken as past the bound.
      if (!styleSpend(*this, 1)) {
        growing.insert(name);
        return;
      }
      if (const std::size_t most = grown(name); most > bytesOf(name)) {
        bytes[name] = most;
        growing.insert(name);
      }
    };
    for (const auto& named : values) settle(named.first);
    for (const auto& named : fallbacks) settle(named.first);
    if (growing.empty()) break;
  }
  for (const auto& name : growing) bytes[name] = kMaxSubstitutedBytes + 1;
  // Each declaration within what the values already kept leave.
  std::size_t total = substitutedBytes;
  const auto admits = [&](const std::string& value) {
    const std::size_t grows = styleGrownBytes(value, bytesOf);
    if (grows > kMaxSubstitutedBytes - std::min(total, kMaxSubstitutedBytes)) return false;
    total += grows;
    return true;
  };
  // A name on a cycle is invalid, as in a browser.
  const std::set<std::string> cyclic = PageVariableCycles::of(*this);
  std::string text;
  if (!fallbacks.empty()) {
    text = "\nhtml{";
    for (const auto& [name, value] : fallbacks)
      if (!cyclic.count(name) && admits(value)) text += name + ":" + value + ";";
    text += "}\n";
  }
  for (const auto& rule : rules) {
    text += rule.selector + "{";
    for (const auto& [name, value] : rule.declarations)
      if (!cyclic.count(name) && admits(value)) text += name + ":" + value + ";";
    text += "}\n";
  }
  return PageCommentOpeners::hidden(std::move(text));
}

}  // namespace pf
