#pragma once
// Internal to platform/web: pictures with only proportions of their own (an SVG file naming neither
// width nor height) are sized as browsers size them: where the page gives the element neither width
// nor height, it takes the width of what holds it and its height from the proportions. The layout
// engine took such a picture at a default size instead: a caret a rule's content makes inside a
// 15 px box was drawn at 150 px, over the text below. Set once the styles are computed, and again
// whenever they are recomputed or such a picture arrives. One thread at a time, with its document.

#include <litehtml/litehtml.h>

namespace pf {

class PageContainer;

class PageProportionalPictures {
 public:
  static void size(litehtml::element& root, const PageContainer& container);
};

}  // namespace pf
