#pragma once
// The Q&A module's root: three tabs, each in its own navigation controller: the question search list,
// the topic list and the user's personal page. A tab whose screen is not built into this client is
// left out.
//
// Main thread only.

#include <memory>

#include "app/Namespace.h"
#include "platform/ui/controllers/TabBarController.h"

namespace ui { class PanelDeckController; }

namespace app {

class AnsMainViewController : public pf::TabBarController, public pf::TabBarControllerDelegate {
  PF_OBJECT(AnsMainViewController, pf::TabBarController)

  static constexpr char kTopicScreen[] = "AnsTopicViewController";
  static constexpr char kPersonalScreen[] = "AnsPesnViewController";

  AnsMainViewController();
  ~AnsMainViewController() override;

  void viewDidLoad() override;

  // The deck the module lies in, seen from a screen of one of its tabs. The tab's own navigation
  // controller is not the deck's child: the lookup goes on from the tab bar controller holding it.
  static std::shared_ptr<PanelDeckController> deckOfTab(const pf::ViewController& screen);
};

}  // namespace app
