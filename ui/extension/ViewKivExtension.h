#pragma once

#include "ui/Namespace.h"

namespace pf {
class View;
}

namespace ui {

// Frame shorthands: a view's origin and size values. Main thread only.

class ViewKivExtension {
 public:
  static double x(const pf::View& view);
  static double y(const pf::View& view);
  static double width(const pf::View& view);
  static double height(const pf::View& view);
};

}  // namespace ui
