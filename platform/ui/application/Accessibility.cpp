/*
 * Keeps each view's accessibility values as an associated object on the view, created only when a
 * setter first writes. Reads of a view that was never written return defaults (empty optionals,
 * not modal) without creating storage. Announcements go into one process-wide vector in posting
 * order, which posted and count read and reset empties.
 */
#include "platform/ui/application/Accessibility.h"

#include <algorithm>
#include <memory>

#include "platform/runtime/AssociatedObjects.h"
#include "platform/ui/views/View.h"

namespace pf {

namespace {

// Only this variable's address is used: it is the key under which AssociatedObjects stores the
// values.
const char kAccessibilityKey = 0;

struct AccessibilityValues {
  std::optional<std::string> label;
  std::optional<std::string> hint;
  std::optional<Rect> frame;
  bool modal = false;
};

AccessibilityValues readAccessibility(const View& view) {
  auto values = AssociatedObjects::get<AccessibilityValues>(view, &kAccessibilityKey);
  // Returns a copy, so callers cannot change the stored values through it.
  return values ? *values : AccessibilityValues{};
}

AccessibilityValues& writeAccessibility(const View& view) {
  auto values = AssociatedObjects::get<AccessibilityValues>(view, &kAccessibilityKey);
  if (!values) {
    // Created on first write, so every setter, even one given nullopt, attaches storage to the
    // view.
    values = std::make_shared<AccessibilityValues>();
    AssociatedObjects::set(view, &kAccessibilityKey, values);
  }
  // The view keeps the values alive as long as it lives.
  return *values;
}

std::vector<Accessibility::Posted>& postedAccessibility() {
  // Function-local static, built on first use and shared by every view.
  static std::vector<Accessibility::Posted> posted;
  return posted;
}

}  // namespace

std::optional<std::string> Accessibility::label(const View& view) {
  return readAccessibility(view).label;
}

void Accessibility::setLabel(const View& view, std::optional<std::string> label) {
  writeAccessibility(view).label = std::move(label);
}

std::optional<std::string> Accessibility::hint(const View& view) {
  return readAccessibility(view).hint;
}

void Accessibility::setHint(const View& view, std::optional<std::string> hint) {
  writeAccessibility(view).hint = std::move(hint);
}

std::optional<Rect> Accessibility::frame(const View& view) {
  return readAccessibility(view).frame;
}

void Accessibility::setFrame(const View& view, std::optional<Rect> frame) {
  writeAccessibility(view).frame = frame;
}

bool Accessibility::viewIsModal(const View& view) {
  return readAccessibility(view).modal;
}

void Accessibility::setViewIsModal(const View& view, bool modal) {
  writeAccessibility(view).modal = modal;
}

void Accessibility::post(Notification kind, std::optional<std::string> argument) {
  postedAccessibility().push_back(Posted{kind, std::move(argument)});
}

const std::vector<Accessibility::Posted>& Accessibility::posted() {
  return postedAccessibility();
}

size_t Accessibility::count(Notification kind) {
  const auto& all = postedAccessibility();
  // Scans every announcement since the last reset, so the cost grows with their number.
  return static_cast<size_t>(std::count_if(all.begin(), all.end(), [kind](const Posted& p) { return p.kind == kind; }));
}

void Accessibility::reset() {
  postedAccessibility().clear();
}

}  // namespace pf
