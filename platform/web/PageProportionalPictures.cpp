#include "platform/web/PageProportionalPictures.h"

#include <string_view>
#include <vector>

#include "platform/web/PageContainer.h"

namespace pf {

void PageProportionalPictures::size(litehtml::element& root, const PageContainer& container) {
  // Walked without recursion, once over the page's elements: the page may be deep.
  std::vector<litehtml::element*> pending{&root};
  while (!pending.empty()) {
    litehtml::element& element = *pending.back();
    pending.pop_back();
    for (std::size_t i = 0; i < element.get_children_count(); ++i)
      pending.push_back(element.get_child(static_cast<int>(i)).get());
    // Pictures a rule's content makes are <img> elements too.
    const char* tag = element.get_tagName();
    if (!tag || std::string_view(tag) != "img") continue;
    const auto* picture = container.pictureFor(element.get_attr("src", ""), nullptr);
    if (!picture || !picture->image || picture->ownSize) continue;
    if (!element.get_css_width().is_predefined() || !element.get_css_height().is_predefined()) continue;
    element.add_style("width: 100% !important", "");
    element.parse_styles(true);
  }
}

}  // namespace pf
