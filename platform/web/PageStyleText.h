#pragma once
// Style sheet text made what the layout engine reads right, before it sees it. The engine takes
// every media feature it does not know as true, so a page's dark-scheme block painted it black: here
// each such feature is answered as this light, touch-screen app would answer it. The engine puts a
// var() in place as each declaration is applied, looking the name up on the element and its
// ancestors, so a custom property declared on the same element by a rule of higher specificity (a
// ":root" over "html") is not there yet, and it knows no fallback. Here the custom-property
// declarations of rules outside @media move to a sheet of their own that is applied before the
// page's (the user-agent stage, whose media queries the engine does not answer again); a var() of a
// plain property is handed on for PageVariables to put in place once the element's every custom
// property is known; one in a shorthand (which the engine splits as it reads it) stays for the
// engine, its fallback becoming the name's value at the root (the first fallback met for a name);
// names are lower case as the engine keeps declared ones, and a block declares its custom properties before
// the rest. The engine reads strings only between double quotes and no escape but by a code: each
// string is handed on so, and the names in selectors as PageSelectorNames writes them. Any thread.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

class PageLayoutBudget;

class PageStyleText {
 public:
  // What a page's sheets declare of custom properties, gathered as they are read.
  struct CustomProperties {
    // var() fallbacks of shorthand properties by name, the first met for each.
    std::map<std::string, std::string> fallbacks;
    // Every custom property a sheet or style attribute declares.
    std::set<std::string> declared;
    // Plain properties holding a late var(), put in place by PageVariables.
    std::set<std::string> lateProperties;
    // Plain properties holding a length the engine reads wrong, put right by PageLengths, and
    // "box-sizing" when a sheet sets it to border-box.
    std::set<std::string> lengthProperties;
    // A rule holding only custom-property declarations (name and value).
    struct Rule {
      std::string selector;
      std::vector<std::pair<std::string, std::string>> declarations;
    };
    // Such rules, in the order met.
    std::vector<Rule> rules;
    // Nested rules were left out: their selectors unfolded past a small multiple of the sheet's size,
    // or the page's selectors past what the engine may read of them.
    bool rulesLeftOut = false;
    // What the engine's reading of the page's selectors takes so far (see kMaxSelectorSteps).
    std::size_t selectorSteps = 0;
    // Every value declared for each custom property, and the most bytes each may grow to once its
    // var() are put in place, as far as the declarations read so far tell.
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, std::size_t> valueBytes;
    // What the custom-property values left in place grow to, together.
    std::size_t substitutedBytes = 0;
    // The names each custom property's values and fallback name in their var(), and the other way:
    // kept as they are declared, so that a cycle is found without going over every value again.
    std::map<std::string, std::set<std::string>> names;
    std::map<std::string, std::set<std::string>> namedBy;
    // The page's budget, which every pass over its style text asks, while a reading is under way
    // (not owned: the reading's). Outside one, each call reads within a budget of its own.
    PageLayoutBudget* budget = nullptr;

    // What a page's custom properties may grow to once each var() is put in place, all values
    // together and so each one (about what a browser lets one value grow to): values naming others
    // can double at every level. A declaration past it is invalid, as in a browser past its bound.
    static constexpr std::size_t kMaxSubstitutedBytes = 1 << 20;
    // The engine reads a selector again from each compound on (it cannot be stopped), so one of k
    // compounds takes about k * (k + 1) / 2 steps; a page's rules past this many, together, are left
    // out. Sheets of thousands of rules take a few tens of thousands.
    static constexpr std::size_t kMaxSelectorSteps = 200'000;

    // Records a declaration of a custom property that stays in place (in @media, in a style
    // attribute); false when it is invalid as it would grow past the bound.
    bool admitsInPlace(const std::string& name, const std::string& value);
    // Whether a value a property reads would stay within the bound once its var() are put in place.
    bool admitsUse(std::string_view value) const;
    // The fallbacks as values on the root, then the rules, without the declarations that would grow
    // past the bound now that every declaration is known: to go after the user-agent sheet.
    std::string sheet() const;
  };

  // What a var() of a plain property is written as for the engine, which leaves it as it is.
  static constexpr const char* kLateVar = "page-late-value";

  // Whether the engine would read the value wrong: calc(), min(), max(), clamp(), or an "ex" or "ch"
  // unit (viewport units, which it reads, follow from these).
  static bool lengthNeedsResolving(std::string_view value);

  // A whole sheet (a <style> element's text or a linked one) without its custom-property
  // declarations, which are added to `custom`, its nested rules unfolded into rules of their own;
  // within the media query list when one is given (a <style>'s media attribute, which the engine
  // does not read).
  static std::string sheet(std::string_view css, CustomProperties& custom, std::string_view media = {});
  // The declarations of a style attribute (its custom properties first, kept in place).
  static std::string declarations(std::string_view css, CustomProperties& custom);
  // A media query list, of an @media rule or a media attribute.
  static std::string mediaList(std::string_view media);
};

}  // namespace pf
