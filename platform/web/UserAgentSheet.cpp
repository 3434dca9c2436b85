/*
 * Builds, once, the default style sheet pages start from: a fixed block of CSS defaults followed
 * by generated rules that turn a table's `cellpadding` attribute into padding on its cells.
 * userAgentSheet joins the two on its first call into a function-local static and returns a
 * reference to that same string on every call. Each generated rule carries an attribute selector,
 * so it is more specific than the plain `td, th { padding: 1px; }` default and overrides it for a
 * table whose attribute it matches.
 */
#include "platform/web/UserAgentSheet.h"

#include <string>

namespace pf {

namespace {

// Past this a cell is padded as by no `cellpadding`.
constexpr int kMostCellPadding = 32;

// Where rules overlap, specificity picks the winner. The `[data-page-list-style=...]` selectors
// (one attribute) beat nesting rules such as `ol ol ul` (three types), so a list's own type
// attribute wins at any depth. The long nested-list rule (two types) beats `ol, ul` (one type), so
// lists inside lists keep no top or bottom margin.
const char* const kDefaults = R"css(
html { display: block; position: relative; }
head, title, meta, link, style, script, noscript, template, base, area, param, datalist { display: none; }
[hidden] { display: none; }
body { display: block; margin: 8px; height: 100%; }
address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset, figcaption,
figure, footer, form, header, hgroup, hr, legend, main, menu, nav, ol, p, pre, section, summary, ul {
  display: block;
}
p, blockquote, figure, dl, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { display: block; font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { display: block; font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { display: block; font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { display: block; font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong { font-weight: bolder; }
th { font-weight: bold; }
i, cite, em, var, address, dfn { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
s, strike, del { text-decoration: line-through; }
u, ins { text-decoration: underline; }
center { text-align: center; }
/* The table is centred, its text is not. */
center table { margin-left: auto; margin-right: auto; text-align: left; }
hr { border: 1px inset #a0a0a0; margin-top: 0.5em; margin-bottom: 0.5em; height: 0; }
ol, ul, dir, menu { padding-left: 40px; margin-top: 1em; margin-bottom: 1em; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
/* A list's type attribute, as PageListNumbers names its style. */
[data-page-list-style="decimal"] { list-style-type: decimal; }
[data-page-list-style="lower-alpha"] { list-style-type: lower-alpha; }
[data-page-list-style="upper-alpha"] { list-style-type: upper-alpha; }
[data-page-list-style="lower-roman"] { list-style-type: lower-roman; }
[data-page-list-style="upper-roman"] { list-style-type: upper-roman; }
[data-page-list-style="disc"] { list-style-type: disc; }
[data-page-list-style="circle"] { list-style-type: circle; }
[data-page-list-style="square"] { list-style-type: square; }
[data-page-list-style="none"] { list-style-type: none; }
dir dir, dir dl, dir menu, dir ol, dir ul, dl dir, dl dl, dl menu, dl ol, dl ul, menu dir, menu dl,
menu menu, menu ol, menu ul, ol dir, ol dl, ol menu, ol ol, ol ul, ul dir, ul dl, ul menu, ul ol,
ul ul {
  margin-top: 0; margin-bottom: 0;
}
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; border-color: gray; }
table[border] { border-style: outset; }
table[border] td, table[border] th { border: 1px inset gray; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
img { display: inline-block; }
br { display: block; }
a:link { color: #0000ee; text-decoration: underline; cursor: pointer; }
a:visited { color: #551a8b; text-decoration: underline; }
abbr[title], acronym[title] { text-decoration: underline; }
input, textarea, select, button { display: inline-block; }
button { text-align: center; }
)css";

// A table's `cellpadding` pads each of its own cells, below what the page's sheets say, as its `width`
// and `cellspacing` do; the engine reads no such attribute, and gave every cell a pixel.
std::string cellPaddingRules() {
  // One rule per exact attribute value, 0 through kMostCellPadding, which is 33 rules. Attribute
  // selectors compare strings, so a value outside the range, or spelt differently ("04", "4px"),
  // matches none of them and the cell keeps the 1px default.
  std::string rules;
  for (int pixels = 0; pixels <= kMostCellPadding; ++pixels) {
    // The `>` chains reach only the table's own rows: a `tr` directly under it, or under one
    // element between (such as its tbody). A nested table's cells sit under the inner table, so
    // they follow that table's attribute, not the outer one's.
    const std::string table = "table[cellpadding=\"" + std::to_string(pixels) + "\"] > ";
    // For pixels = 3 this appends `table[cellpadding="3"] > tr > td, table[cellpadding="3"] > tr >
    // th, table[cellpadding="3"] > * > tr > td, table[cellpadding="3"] > * > tr > th { padding:
    // 3px; }` and a newline.
    rules += table + "tr > td, " + table + "tr > th, " + table + "* > tr > td, " + table + "* > tr > th { padding: " +
             std::to_string(pixels) + "px; }\n";
  }
  return rules;
}

}  // namespace

const std::string& userAgentSheet() {
  // Initialised on the first call only, and the language makes that initialisation happen once
  // even if threads race. The reference stays valid for the rest of the program.
  static const std::string sheet = kDefaults + cellPaddingRules();
  return sheet;
}

}  // namespace pf
