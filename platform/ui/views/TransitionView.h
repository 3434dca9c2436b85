#pragma once
// The view in which a container (navigation or tab bar controller) shows its current child's view
// and swaps it for another during a transition. A class of its own so that a view can tell that it
// is being put into one. Main thread only, as every view.

#include "platform/ui/views/View.h"

namespace pf {

class TransitionView : public View {
  PF_OBJECT(TransitionView, View)

  using View::View;
};

}  // namespace pf
