/*
 * The class is delegate of the panel deck, the tab bar controller and the four tab screens, and
 * base delegate of each tab screen; viewDidLoad sets all of those links. The eight tab callbacks
 * forward to enablePanelDeckViewController or disablePanelDeckViewController, which change only
 * whether the deck is enabled. setTabsInteraction, called from the deck's open and close
 * callbacks, is what switches touches on the tab bar and the current first screen.
 */
#pragma once
// The micro-blog module's root: four tabs (home feed, square, topics, own profile), each its own
// navigation stack. A tab's first screen unlocks dragging the module menu open while it shows and
// locks it once it pushes another screen; while the menu is open, the tab bar and the current first
// screen take no touches.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "app/Namespace.h"
#include "app/controller/blg/BlgBaseViewController.h"
#include "app/controller/blg/BlgTopicViewControllerDelegate.h"
#include "app/controller/blg/feeds/BlgAllViewControllerDelegate.h"
#include "app/controller/blg/feeds/BlgSquareViewControllerDelegate.h"
#include "app/controller/blg/feeds/BlgUserInfoViewControllerDelegate.h"
#include "platform/ui/controllers/TabBarController.h"
#include "ui/deck/PanelDeckControllerDelegate.h"

namespace app {

class BlgAllViewController;
class BlgSquareViewController;
class BlgTopicViewController;
class BlgUserInfoViewController;

class BlgMainViewController : public BlgBaseViewController,
                              public PanelDeckControllerDelegate,
                              public BaseViewDelegate,
                              public pf::TabBarControllerDelegate,
                              public BlgAllViewControllerDelegate,
                              public BlgSquareViewControllerDelegate,
                              public BlgTopicViewControllerDelegate,
                              public BlgUserInfoViewControllerDelegate {
  PF_OBJECT(BlgMainViewController, BlgBaseViewController)

  BlgMainViewController();
  explicit BlgMainViewController(std::string nibName);
  ~BlgMainViewController() override;

  // Created in viewDidLoad; null before it.
  std::shared_ptr<pf::TabBarController> tabBarController;
  // Index of the selected tab, read by firstScreenOfTab, which knows 0 to 3; set at load and on
  // every tab selection.
  std::uint32_t currentItem = 0;
  // Each tab screen field is null when its class is not registered or cannot be created; otherwise
  // it is the first screen of that tab's stack.
  std::shared_ptr<BlgAllViewController> blgAllViewController;
  std::shared_ptr<BlgSquareViewController> blgSquareViewController;
  std::shared_ptr<BlgTopicViewController> blgTopicViewController;
  std::shared_ptr<BlgUserInfoViewController> blgUserInfoViewController;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // Toggles the deck's left side; answers false when there is no deck above.
  bool showAppNavigatorView() override;
  void didSelectViewController(pf::TabBarController& tabBarController, pf::ViewController& controller) override;
  void didOpenViewSide(PanelDeckController& deck, DeckSide side, bool animated) override;
  void didCloseViewSide(PanelDeckController& deck, DeckSide side, bool animated) override;
  // Both do nothing when there is no deck above this controller.
  void enablePanelDeckViewController();
  void disablePanelDeckViewController();

  // Each tab screen's enable call forwards to enablePanelDeckViewController and its disable call
  // to disablePanelDeckViewController.
  void blgAllViewEnableAppNavigator() override { enablePanelDeckViewController(); }
  void blgAllViewDisableAppNavigator() override { disablePanelDeckViewController(); }
  void blgSquareViewEnableAppNavigator() override { enablePanelDeckViewController(); }
  void blgSquareViewDisableAppNavigator() override { disablePanelDeckViewController(); }
  void blgTopicViewEnableAppNavigator() override { enablePanelDeckViewController(); }
  void blgTopicViewDisableAppNavigator() override { disablePanelDeckViewController(); }
  void blgUserInfoViewEnableAppNavigator() override { enablePanelDeckViewController(); }
  void blgUserInfoViewDisableAppNavigator() override { disablePanelDeckViewController(); }

 private:
  std::shared_ptr<pf::ViewController> firstScreenOfTab(std::uint32_t index) const;
  void setTabsInteraction(bool enabled);
  void becomeDeckDelegate();
};

}  // namespace app
