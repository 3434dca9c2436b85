#include "platform/ui/textinput/TabOrder.h"

#include <algorithm>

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
  return inRowsOnScreen(std::move(fields));
}

std::vector<std::shared_ptr<View>> TabOrder::inRowsOnScreen(std::vector<std::shared_ptr<View>> fields) {
  const auto onScreen = [](const std::shared_ptr<View>& view) { return view->convertRectToView(view->bounds(), nullptr); };
  std::stable_sort(fields.begin(), fields.end(),
                   [&](const auto& a, const auto& b) { return onScreen(a).minY() < onScreen(b).minY(); });
  // A row: the fields whose tops lie within a point of its first one's, however a layout's
  // fractions round; left to right within it.
  for (auto row = fields.begin(); row != fields.end();) {
    const double top = onScreen(*row).minY();
    const auto end = std::find_if(row, fields.end(), [&](const auto& f) { return onScreen(f).minY() - top >= kRowSpread; });
    std::stable_sort(row, end, [&](const auto& a, const auto& b) { return onScreen(a).minX() < onScreen(b).minX(); });
    row = end;
  }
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
