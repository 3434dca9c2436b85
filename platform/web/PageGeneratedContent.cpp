#include "platform/web/PageGeneratedContent.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageSource.h"

namespace pf {

namespace {

// Past this, a count is as good as endless: the sums stop growing rather than wrap.
constexpr std::size_t kGeneratedEndless = std::numeric_limits<std::size_t>::max() / 4;
// var() inside var() past this many levels makes nothing, as the style pre-pass leaves them.
constexpr int kGeneratedMaxNesting = 32;

bool generatedIsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::size_t generatedSum(std::size_t a, std::size_t b) {
  return std::min(kGeneratedEndless, a + b);
}

std::string_view generatedTrimmed(std::string_view text) {
  while (!text.empty() && generatedIsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && generatedIsSpace(text.back())) text.remove_suffix(1);
  return text;
}

class GeneratedCounter {
 public:
  GeneratedCounter(const litehtml::element& element, PageLayoutBudget& budget) : element_(element), budget_(budget) {}

  // What the value makes, or enough of it to be past what an element may take; nullopt past the
  // budget.
  std::optional<PageGeneratedContent::Made> count(std::string_view value, int depth) {
    PageGeneratedContent::Made made;
    if (depth > kGeneratedMaxNesting) return made;
    for (std::size_t at = 0; at < value.size() && !budget_.pastGenerated(made.words, made.bytes);) {
      if (!budget_.spend(1)) return std::nullopt;
      const char c = value[at];
      if (generatedIsSpace(c)) {
        ++at;
      } else if (c == '"' || c == '\'') {
        const std::size_t end = stringEnd(value, at);
        const std::string_view inner = value.substr(at + 1, end - at - 1);
        const auto part = text(inner);
        if (!part) return std::nullopt;
        add(made, *part);
        const auto placed = varsIn(inner, depth);
        if (!placed) return std::nullopt;
        add(made, *placed);
        at = end + 1;
      } else {
        std::size_t end = at;
        while (end < value.size() && !generatedIsSpace(value[end]) && value[end] != '(' && value[end] != '"' &&
               value[end] != '\'')
          ++end;
        if (end < value.size() && value[end] == '(') {
          const std::size_t close = closeOf(value, end + 1);
          std::string_view function = value.substr(at, end - at);
          if (const std::size_t prefix = varPrefix(function); prefix > 0) {
            add(made, {1, prefix});
            function.remove_prefix(prefix);
          }
          const auto part = call(function, value.substr(end + 1, close - end - 1), depth);
          if (!part) return std::nullopt;
          add(made, *part);
          at = close + 1;
        } else {
          // A keyword (a quote, "none") or what the engine takes as text: a word at most.
          add(made, {1, end - at});
          at = std::max(end, at + 1);
        }
      }
    }
    return made;
  }

 private:
  std::optional<PageGeneratedContent::Made> call(std::string_view function, std::string_view inner, int depth) {
    std::string name(function);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::size_t comma = inner.find(',');
    const std::string argument(generatedTrimmed(inner.substr(0, comma)));
    if (name == "attr") {
      if (const auto known = attributes_.find(argument); known != attributes_.end()) return known->second;
      const char* value = element_.get_attr(argument.c_str());
      const auto made = value ? text(value) : PageGeneratedContent::Made{};
      if (made) attributes_[argument] = *made;
      return made;
    }
    if (name != "var") return PageGeneratedContent::Made{1, inner.size() + function.size() + 2};
    if (const auto known = names_.find(argument); known != names_.end()) return known->second;
    // A name met again inside its own value is a cycle: it makes nothing, as it is invalid.
    if (!open_.insert(argument).second) return PageGeneratedContent::Made{};
    const char* value = element_.get_style_property(argument.c_str(), true);
    std::optional<PageGeneratedContent::Made> made;
    if (value && *value) made = count(value, depth + 1);
    else if (comma != std::string_view::npos) made = count(inner.substr(comma + 1), depth + 1);
    else made = PageGeneratedContent::Made{};
    open_.erase(argument);
    if (made) names_[argument] = *made;
    return made;
  }

  static bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  }

  // The engine puts in place every "var(" that follows no ASCII letter or digit, wherever it stands:
  // in a string, or after a dash or a control byte in what reads as another function's name.
  static bool placesVarAt(std::string_view text, std::size_t at) {
    return text.compare(at, 4, "var(") == 0 && (at == 0 || !isAsciiAlnum(text[at - 1]));
  }

  // The length of what stands before a function name the engine reads as "var"; 0 when none does.
  static std::size_t varPrefix(std::string_view function) {
    if (function.size() <= 3) return 0;
    const std::size_t at = function.size() - 3;
    return function.substr(at) == "var" && !isAsciiAlnum(function[at - 1]) ? at : 0;
  }

  // What the var() the engine puts in place inside a string make; the string's own bytes are counted
  // with it. Bounded by the string's size, asking the budget at each one.
  std::optional<PageGeneratedContent::Made> varsIn(std::string_view text, int depth) {
    PageGeneratedContent::Made made;
    for (std::size_t at = text.find("var("); at != std::string_view::npos; at = text.find("var(", at + 4)) {
      if (!placesVarAt(text, at)) continue;
      const std::size_t close = closeOf(text, at + 4);
      const auto part = call("var", text.substr(at + 4, close - at - 4), depth);
      if (!part) return std::nullopt;
      add(made, *part);
    }
    return made;
  }

  // The end of the string opened at `at` (its closing quote, or the value's end).
  static std::size_t stringEnd(std::string_view value, std::size_t at) {
    for (std::size_t i = at + 1; i < value.size(); ++i) {
      if (value[i] == '\\') ++i;
      else if (value[i] == value[at]) return i;
    }
    return value.size();
  }

  // The bracket closing one opened just before `at`, past strings and inner brackets; bounded by the
  // value's size.
  static std::size_t closeOf(std::string_view value, std::size_t at) {
    int depth = 0;
    for (; at < value.size(); ++at) {
      if (value[at] == '"' || value[at] == '\'') at = stringEnd(value, at);
      else if (value[at] == '(') ++depth;
      else if (value[at] == ')' && depth-- == 0) return at;
    }
    return value.size();
  }

  // Counting the words is a step for every few bytes.
  std::optional<PageGeneratedContent::Made> text(std::string_view text) {
    if (!budget_.spend(1 + text.size() / 16)) return std::nullopt;
    return PageGeneratedContent::Made{PageSource::wordsOf(std::string(text)), text.size()};
  }

  static void add(PageGeneratedContent::Made& made, const PageGeneratedContent::Made& part) {
    made.words = generatedSum(made.words, part.words);
    made.bytes = generatedSum(made.bytes, part.bytes);
  }

  const litehtml::element& element_;
  PageLayoutBudget& budget_;
  // What each name and attribute makes, counted once.
  std::map<std::string, PageGeneratedContent::Made> names_;
  std::map<std::string, PageGeneratedContent::Made> attributes_;
  std::set<std::string> open_;
};

// The value of the declarations' "content", or none. Asks the budget at every byte.
std::optional<std::string_view> generatedContentValue(std::string_view style, PageLayoutBudget& budget, bool& cut) {
  for (std::size_t at = style.find("content"); at != std::string_view::npos; at = style.find("content", at + 1)) {
    const bool starts = at == 0 || generatedIsSpace(style[at - 1]) || style[at - 1] == ';' || style[at - 1] == '{';
    std::size_t colon = at + 7;
    while (colon < style.size() && generatedIsSpace(style[colon])) ++colon;
    if (!starts || colon >= style.size() || style[colon] != ':') continue;
    char quote = 0;
    std::size_t end = colon + 1;
    for (; end < style.size() && (quote || style[end] != ';'); ++end) {
      if (!budget.spend(1)) {
        cut = true;
        return std::nullopt;
      }
      if (style[end] == '\\') ++end;
      else if (quote && style[end] == quote) quote = 0;
      else if (!quote && (style[end] == '"' || style[end] == '\'')) quote = style[end];
    }
    return style.substr(colon + 1, std::min(end, style.size()) - colon - 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PageGeneratedContent::Made> PageGeneratedContent::of(const std::string& declarations,
                                                                   const litehtml::element& element,
                                                                   PageLayoutBudget& budget) {
  bool cut = false;
  const auto value = generatedContentValue(declarations, budget, cut);
  if (cut) return std::nullopt;
  if (!value) return Made{};
  return GeneratedCounter(element, budget).count(*value, 0);
}

}  // namespace pf
