/*
 * Keeps the result card's bottom piece attached under its middle piece after every layout. Its
 * back action asks the module's root list to reload and pops to it.
 */
#include "app/controller/qsm/QsmSubmitResultViewController.h"

#include "app/controller/qsm/QsmAllViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"

namespace app {

QsmSubmitResultViewController::QsmSubmitResultViewController() = default;
QsmSubmitResultViewController::QsmSubmitResultViewController(std::string nibName)
    : BaseViewController(std::move(nibName)) {}
QsmSubmitResultViewController::~QsmSubmitResultViewController() = default;

void QsmSubmitResultViewController::viewDidLayoutSubviews() {
  // Runs after the base layout pass, so the middle piece's frame is the one just laid out.
  BaseViewController::viewDidLayoutSubviews();
  auto middle = bgMidImageView.lock();
  auto bottom = bgBtmImageView.lock();
  if (!middle || !bottom) return;
  pf::Rect frame = bottom->frame();
  frame.origin.y = middle->frame().maxY();
  bottom->setFrame(frame);
}

void QsmSubmitResultViewController::backBtnClick() {
  auto navigation = navigationController();
  // Ignores the tap unless this screen is the top of its navigation stack.
  if (!navigation || navigation->topViewController().get() != this) return;
  // The stack holds this screen, so front() exists. The reload happens only if the root is a
  // QsmAllViewController, but the pop happens either way.
  if (auto root = std::dynamic_pointer_cast<QsmAllViewController>(navigation->viewControllers().front()))
    root->refreshAllData();
  navigation->popToRootViewControllerAnimated(true);
}

}  // namespace app
