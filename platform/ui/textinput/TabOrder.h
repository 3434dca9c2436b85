#pragma once
// Tab and Shift+Tab at a desktop keyboard: the first responder moves to the next (or previous) text
// field or view of the key window's front screen, in their order on screen: top to bottom, then left
// to right. Only what a finger could edit takes part: shown, enabled, editable, taking touches. The
// order wraps around; with none editing, Tab starts at the first and Shift+Tab at the last. Hosts
// call it for the key; main thread only.

#include <memory>
#include <vector>

namespace pf {

class View;
class Window;

class TabOrder {
 public:
  // The fields in the order Tab visits them.
  static std::vector<std::shared_ptr<View>> fieldsOf(const Window& window);
  // Moves the first responder in the key window; answers whether a field took it.
  static bool advance(bool backward);

 private:
  // Tops closer than this (in points) are one row.
  static constexpr double kRowSpread = 1;
  static std::vector<std::shared_ptr<View>> inRowsOnScreen(std::vector<std::shared_ptr<View>> fields);
};

}  // namespace pf
