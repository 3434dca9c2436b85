/*
 * Drops the outlet references when the view unloads, then lets the base class finish.
 */
#include "app/controller/ans/AnsNoResPromptViewController.h"

namespace app {

void AnsNoResPromptViewController::viewDidUnload() {
  iconImgView.reset();
  promptLabel.reset();
  BaseViewController::viewDidUnload();
}

}  // namespace app
