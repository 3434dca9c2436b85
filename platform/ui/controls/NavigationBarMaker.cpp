/*
 * Stores one process-wide bar factory in a function-local static and builds bars from it, falling
 * back to a plain NavigationBar.
 */
#include "platform/ui/controls/NavigationBarMaker.h"

#include "platform/ui/controls/NavigationBar.h"

namespace pf {

namespace {

NavigationBarMaker::Maker& installedMaker() {
  static NavigationBarMaker::Maker maker;
  return maker;
}

}  // namespace

void NavigationBarMaker::setMaker(Maker maker) {
  installedMaker() = std::move(maker);
}

std::shared_ptr<NavigationBar> NavigationBarMaker::makeBar() {
  if (const auto& maker = installedMaker()) {
    // A maker that returns null also falls through to the plain bar.
    if (auto bar = maker()) return bar;
  }
  return std::make_shared<NavigationBar>();
}

}  // namespace pf
