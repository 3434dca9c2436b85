#include "platform/ui/textinput/TabOrder.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/textinput/TextView.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

bool tabShown(const View& view) {
  return !view.isHidden() && view.alpha() > 0.01 && view.isUserInteractionEnabled();
}

bool tabEditable(const View& view) {
  if (!dynamic_cast<const TextInput*>(&view) || !view.canBecomeFirstResponder()) return false;
  if (const auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled()) return false;
  if (const auto* text = dynamic_cast<const TextView*>(&view); text && !text->isEditable()) return false;
  return true;
}

void collectTabFields(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& into) {
  if (!tabShown(*view)) return;
  if (tabEditable(*view)) into.push_back(view);
  for (const auto& sub : view->subviews()) collectTabFields(sub, into);
}

}  // namespace

std::vector<std::shared_ptr<View>> TabOrder::fieldsOf(const Window& window) {
  // The front screen: the window's views from the top down to the first one covering the whole
  // window (a screen, a sheet, an alert's dimmed backdrop); what lies beneath it is out of reach.
  std::vector<std::shared_ptr<View>> fields;
  const auto& layers = window.subviews();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    collectTabFields(*it, fields);
    if (tabShown(**it) && (*it)->convertRectToView((*it)->bounds(), nullptr).contains(window.bounds())) break;
  }
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    const Rect ra = a->convertRectToView(a->bounds(), nullptr), rb = b->convertRectToView(b->bounds(), nullptr);
    // Fields whose tops round to the same point share a row.
    const long ya = std::lround(ra.minY()), yb = std::lround(rb.minY());
    if (ya != yb) return ya < yb;
    return ra.minX() < rb.minX();
  });
  return fields;
}

bool TabOrder::advance(bool backward) {
  auto window = Application::sharedApplication().keyWindow();
  if (!window) return false;
  const auto fields = fieldsOf(*window);
  if (fields.empty()) return false;
  const auto current = Responder::firstResponder();
  const auto at = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f == current; });
  const auto count = static_cast<long>(fields.size());
  long next = 0;
  if (at == fields.end()) {
    next = backward ? count - 1 : 0;
  } else {
    next = ((at - fields.begin()) + (backward ? -1 : 1) + count) % count;
  }
  // A field whose delegate refuses to begin leaves the caret where it was.
  return fields[static_cast<size_t>(next)]->becomeFirstResponder();
}

}  // namespace pf
