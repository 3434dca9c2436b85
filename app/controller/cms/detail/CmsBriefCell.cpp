/*
 * Shows the description markup in the web view, or the no-description view when it is absent or
 * empty; after setBrief exactly one of the two is visible.
 */
#include "app/controller/cms/detail/CmsBriefCell.h"

#include "platform/ui/views/WebView.h"

namespace app {

void CmsBriefCell::setBrief(std::optional<std::string> brief) {
  brief_ = std::move(brief);
  const bool none = !brief_ || brief_->empty();
  if (auto web = courseBriefView.lock()) {
    web->loadHTMLString(brief_.value_or(""), "");
    web->setHidden(none);
  }
  if (auto prompt = noResPromptView.lock()) prompt->setHidden(!none);
}

// Every layout pass makes the web view non-interactive and transparent again.
void CmsBriefCell::layoutSubviews() {
  pf::TableViewCell::layoutSubviews();
  if (auto web = courseBriefView.lock()) {
    web->setUserInteractionEnabled(false);
    web->setBackgroundColor(pf::Color::clear());
    web->setOpaque(false);
  }
}

}  // namespace app
