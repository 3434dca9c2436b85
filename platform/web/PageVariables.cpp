#include "platform/web/PageVariables.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/web/PageLayoutBudget.h"
#include "platform/web/PageStyleText.h"

namespace pf {

namespace {

// Nesting past this (of fallbacks, of values naming others) is cut: it only costs.
constexpr int kVariablesMaxNesting = 16;

constexpr std::string_view kVariablesInherited[] = {
    "color", "font-family", "font-size", "font-weight", "font-style", "font-variant", "line-height",
    "text-align", "text-indent", "text-transform", "white-space", "visibility", "list-style-type",
    "list-style-position", "list-style-image", "letter-spacing", "word-spacing", "cursor", "border-collapse",
    "direction", "quotes"};

struct VariablesInitial {
  std::string_view property;
  std::string_view value;
};
constexpr VariablesInitial kVariablesInitial[] = {
    {"background-color", "rgba(0,0,0,0)"}, {"background-image", "none"}, {"width", "auto"}, {"height", "auto"},
    {"min-width", "0"}, {"min-height", "0"}, {"max-width", "none"}, {"max-height", "none"}, {"top", "auto"},
    {"right", "auto"}, {"bottom", "auto"}, {"left", "auto"}, {"margin-top", "0"}, {"margin-right", "0"},
    {"margin-bottom", "0"}, {"margin-left", "0"}, {"padding-top", "0"}, {"padding-right", "0"},
    {"padding-bottom", "0"}, {"padding-left", "0"}, {"display", "inline"}, {"float", "none"},
    {"border-top-width", "medium"}, {"border-right-width", "medium"}, {"border-bottom-width", "medium"},
    {"border-left-width", "medium"}, {"border-top-style", "none"}, {"border-right-style", "none"},
    {"border-bottom-style", "none"}, {"border-left-style", "none"}, {"vertical-align", "baseline"},
    {"text-decoration", "none"}, {"overflow", "visible"}, {"position", "static"}, {"z-index", "auto"}};

bool variablesInherits(std::string_view property) {
  for (std::string_view inherited : kVariablesInherited)
    if (property == inherited) return true;
  return false;
}

// What a property whose value cannot be computed takes; nullopt leaves it as the engine read it.
std::optional<std::string> variablesUnset(const litehtml::element& element, std::string_view property) {
  if (variablesInherits(property)) return "inherit";
  // The engine knows no currentcolor: the element's own colour, as written.
  if (property != "background-color" && property.size() > 6 && property.substr(property.size() - 6) == "-color") {
    const char* color = element.get_style_property("color", true);
    return color && std::string_view(color).find(PageStyleText::kLateVar) == std::string_view::npos
               ? std::optional<std::string>(color)
               : std::nullopt;
  }
  for (const auto& initial : kVariablesInitial)
    if (property == initial.property) return std::string(initial.value);
  return std::nullopt;
}

std::string_view variablesTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

bool variablesIsKeyword(std::string_view value, std::string_view keyword) {
  return value.size() == keyword.size() && std::equal(value.begin(), value.end(), keyword.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// A custom property's value and the element that declares it.
struct VariablesDeclared {
  std::string_view value;
  const litehtml::element* on = nullptr;
};

// The custom property's value on the element, its own or inherited, a CSS-wide keyword read as CSS
// reads it there: "initial" leaves it no value, "inherit", "unset" and "revert" take the parent's.
// An empty value for none.
VariablesDeclared variablesCustomValue(const litehtml::element& element, const std::string& name) {
  // Up the ancestors: bounded by the page's depth.
  for (auto at = element.shared_from_this(); at; at = at->parent()) {
    const char* value = at->get_style_property(name.c_str(), false);
    const std::string_view trimmed = value ? variablesTrimmed(value) : std::string_view();
    if (trimmed.empty()) continue;
    if (variablesIsKeyword(trimmed, "initial")) return {};
    const bool fromParent = variablesIsKeyword(trimmed, "inherit") || variablesIsKeyword(trimmed, "unset") ||
                            variablesIsKeyword(trimmed, "revert") || variablesIsKeyword(trimmed, "revert-layer");
    if (!fromParent) return {trimmed, at.get()};
  }
  return {};
}

// The end of the bracket opened just before `at`, past quotes; the text's size when it is not closed.
std::size_t variablesClose(std::string_view text, std::size_t at) {
  int depth = 0;
  char quote = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (quote) {
      if (c == '\\') ++at;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && depth-- == 0) {
      return at;
    }
  }
  return text.size();
}

// The first comma outside brackets and quotes; npos when none.
std::size_t variablesComma(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '(') at = variablesClose(text, at + 1);
    else if (text[at] == ',') return at;
  }
  return std::string_view::npos;
}

// Where a call of `call` starts at or after `from`, as the engine reads one: not after a letter or
// digit (in strings too); npos when none.
std::size_t variablesCallAt(std::string_view text, std::string_view call, std::size_t from) {
  for (std::size_t at = text.find(call, from); at != std::string_view::npos; at = text.find(call, at + 1))
    if (at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]))) return at;
  return std::string_view::npos;
}

// The var() of a document's values put in place. A custom property's value still names others where
// it was declared before them (the engine puts a var() in place only as it applies the declaration):
// those are put in place here too, on the element that declares it, as CSS computes it there, once
// for all the elements that inherit it. Handed to the engine, they were put in place for each element
// a name at a time, each over the whole value grown so far. Every value put in place is work spent
// against the layout's budget, and each one kept is held against the page's bound.
class VariablesSubstitution {
 public:
  VariablesSubstitution(const std::set<std::string>& declared, PageLayoutBudget& budget)
      : declared_(declared), budget_(budget) {}

  // The text with each call of `call` in place; "" when one has neither a value nor a fallback, when
  // the text grows past what substitution may make of a value, or once the budget is spent (spent()).
  // Bounded by the text's size, its nesting (kVariablesMaxNesting) and what a value may grow to.
  std::string of(const litehtml::element& element, std::string_view text, std::string_view call, int depth) {
    if (depth > kVariablesMaxNesting || spent_) return {};
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = variablesCallAt(text, call, 0); at != std::string_view::npos;
         at = variablesCallAt(text, call, from)) {
      out.append(text, from, at - from);
      const std::size_t open = at + call.size();
      const std::size_t close = variablesClose(text, open);
      if (close >= text.size()) return {};
      const std::string_view inner = text.substr(open, close - open);
      const std::size_t comma = variablesComma(inner);
      const std::string name(variablesTrimmed(inner.substr(0, comma)));
      // A name the page never declares answers only with its fallback, whatever the root holds for
      // another var() of that name.
      const std::string* part = declared_.count(name) ? &custom(element, name, depth) : &kNone;
      std::string fallback;
      if (part->empty() && comma != std::string_view::npos) {
        fallback = of(element, variablesTrimmed(inner.substr(comma + 1)), call, depth + 1);
        part = &fallback;
      }
      if (part->empty()) return {};
      // A value the page's bound could not hold is not made: it would not be put in place.
      if (!budget_.holds(out.size() + part->size())) {
        budget_.cutContent();
        return {};
      }
      out += *part;
      if (!budget_.spend(part->size())) spent_ = true;
      // Past what substitution may make of a value the property is invalid.
      if (spent_ || out.size() > PageStyleText::CustomProperties::kMaxSubstitutedBytes) return {};
      from = close + 1;
    }
    return out.append(text, from);
  }

  bool spent() const { return spent_; }

 private:
  static constexpr std::string_view kCall = "var(";
  static inline const std::string kNone;

  // The named custom property's value on the element, its var() in place where it is declared.
  const std::string& custom(const litehtml::element& element, const std::string& name, int depth) {
    const VariablesDeclared declared = variablesCustomValue(element, name);
    if (declared.value.empty()) return kNone;
    // Empty while it is being put in place: a cycle through it makes it invalid.
    const auto [entry, fresh] = values_.try_emplace({declared.on, name});
    if (fresh) {
      std::string value = of(*declared.on, declared.value, kCall, depth + 1);
      if (budget_.hold(value.size())) entry->second = std::move(value);
    }
    return entry->second;
  }

  const std::set<std::string>& declared_;
  PageLayoutBudget& budget_;
  std::map<std::pair<const litehtml::element*, std::string>, std::string> values_;
  bool spent_ = false;
};

// The element's late var() put in place, then its children's; the elements left once the budget is
// spent keep their var() (which the engine does not read) and are left out.
void variablesResolve(litehtml::element& element, bool parentChanged, const std::set<std::string>& properties,
                      VariablesSubstitution& substitution, PageLayoutBudget& budget) {
  if (budget.spent()) return budget.leftOut();
  const char* tag = element.get_tagName();
  bool changed = false;
  if (tag && *tag) {
    const std::string call = std::string(PageStyleText::kLateVar) + "(";
    for (const std::string& property : properties) {
      const char* value = element.get_style_property(property.c_str(), false);
      if (!value || std::string_view(value).find(PageStyleText::kLateVar) == std::string_view::npos) continue;
      std::string resolved = substitution.of(element, value, call, 0);
      if (substitution.spent()) return budget.leftOut();
      // What is put in place is held against the page's bound: past it, the value is not.
      if (resolved.empty() || !budget.hold(resolved.size())) {
        const auto unset = variablesUnset(element, property);
        if (!unset) continue;
        resolved = *unset;
      }
      element.add_style(property + ": " + resolved + " !important", "");
      changed = true;
    }
  }
  // Children read what they inherit from their parent as they are styled again.
  if (changed || parentChanged) element.parse_styles(true);
  for (std::size_t i = 0; i < element.get_children_count(); ++i)
    variablesResolve(*element.get_child(static_cast<int>(i)), changed || parentChanged, properties, substitution,
                     budget);
}

}  // namespace

PageVariables::PageVariables(std::set<std::string> declared, std::set<std::string> properties)
    : declared_(std::move(declared)), properties_(std::move(properties)) {}

void PageVariables::resolve(litehtml::element& root, PageLayoutBudget& budget) const {
  if (properties_.empty()) return;
  VariablesSubstitution substitution(declared_, budget);
  variablesResolve(root, false, properties_, substitution, budget);
}

}  // namespace pf
