/*
 * Checks that :hover, :active, :focus and their kin never match when a page is laid out, whether
 * in selectors that set a paragraph's height or in rules that generate content. Selectors that
 * only negate such a state, through :not, do match.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/web/PageDocument.h"

// A page is drawn as nobody points at it: nothing hovers, is pressed or has focus.
namespace {

constexpr char kUserActionPageUrl[] = "http://127.0.0.1/lecture/page.html";

// Returns the height of the one box the selector names, or -1 if there is none; in that case the
// count expectation has already failed.
double userActionHeightOf(const std::string& html, const std::string& selector) {
  pf::PageDocument page(pf::PageSource::read(html), kUserActionPageUrl);
  page.layOut(320, 480);
  const auto boxes = page.boxesOf(selector);
  EXPECT_EQ(boxes.size(), 1u) << selector;
  return boxes.empty() ? -1 : boxes[0].height();
}

TEST(PageUserActionTest, UserActionPseudoClassesNeverMatch) {
  const struct {
    const char* selector;
    // A selector needing any user-action state fails, so p:not(:hover):hover is false.
    bool matches;
  } cases[] = {
      {"p:hover", false},
      {":hover", false},
      {"p:active", false},
      {"p:focus", false},
      {"p:focus-within", false},
      {"p:focus-visible", false},
      {"div:hover p", false},
      {"div:hover span p", false},
      {"body:hover div p", false},
      {"div:focus-within p", false},
      {"div:hover > p", false},
      {"div:active > p", false},
      {"i:hover + p", false},
      {"i:hover ~ p", false},
      {"b:focus ~ p", false},
      {"p:first-child:hover", false},
      {"p:not(:hover)", true},
      {"p:not(:focus):not(:active)", true},
      {"div:not(:hover) p", true},
      {"div:not(:hover) > p", true},
      {"i:not(:hover) + p", true},
      {"p:not(:hover):hover", false},
      {"p:not(:first-child)", true},
      {"p", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    // #t is 10 px high unless the rule under test matches it and makes it 50 px. It follows b and
    // i inside a div, so the sibling and descendant combinators have something to reach.
    const std::string html = std::string("<body style='margin:0'><style>p { margin:0; height:10px } ") +
                             c.selector +
                             " { height:50px }</style><div><b>b</b><i>i</i><p id=t>text</p></div>";
    EXPECT_EQ(userActionHeightOf(html, "#t"), c.matches ? 50 : 10);
  }
}

// Nor does a rule generating content under one.
TEST(PageUserActionTest, UserActionPseudoClassesGenerateNoContent) {
  const struct {
    const char* rule;
    const char* text;
  } cases[] = {
      {"p:hover::before { content: 'Gen' }", "text"},
      {"div:hover p::after { content: 'Gen' }", "text"},
      {"div:focus > p::before { content: 'Gen' }", "text"},
      {"p:not(:hover)::after { content: 'Gen' }", "textGen"},
  };
  // Generated 'Gen' shows in the page text only if the rule matches, as in "textGen" for
  // p:not(:hover)::after.
  for (const auto& c : cases) {
    pf::PageDocument page(
        pf::PageSource::read(std::string("<style>") + c.rule + "</style><div><p>text</p></div>"),
        kUserActionPageUrl);
    page.layOut(320, 480);
    EXPECT_EQ(page.text(), c.text) << c.rule;
  }
}

}  // namespace
