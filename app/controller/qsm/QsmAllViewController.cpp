/*
 * Gives the module root its list: makeList makes the survey table and keeps it in
 * allTableViewController, so this screen holds the same list it is given back as.
 */
#include "app/controller/qsm/QsmAllViewController.h"

#include "app/controller/qsm/QsmAllTableViewController.h"

namespace app {

QsmAllViewController::QsmAllViewController() = default;
QsmAllViewController::QsmAllViewController(std::string nibName) : CmnModuleRootViewController(std::move(nibName)) {}
QsmAllViewController::~QsmAllViewController() = default;

std::shared_ptr<BaseTableViewController> QsmAllViewController::makeList() {
  allTableViewController = std::make_shared<QsmAllTableViewController>();
  return allTableViewController;
}

}  // namespace app
