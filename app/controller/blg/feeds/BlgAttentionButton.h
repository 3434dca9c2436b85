#pragma once

#include "app/Namespace.h"

namespace pf {
class Button;
}

namespace app {

// The follow button of a profile and of a follow-list row: the title "加关注" over its plain art while
// the user is not followed, "取消关注" over the other art while followed. The art carries no words of
// its own, so the title is the one label shown.
//
// Main thread only.

class BlgAttentionButton {
 public:
  static void show(pf::Button& button, bool following);
};

}  // namespace app
