/*
 * Module root of the exam module. makeList builds the exam list and keeps a weak link to it.
 */
#include "app/controller/ems/EmsAllViewController.h"

#include "app/controller/ems/EmsAllTableViewController.h"

namespace app {

EmsAllViewController::EmsAllViewController() = default;
EmsAllViewController::EmsAllViewController(std::string nibName) : CmnModuleRootViewController(std::move(nibName)) {}
EmsAllViewController::~EmsAllViewController() = default;

std::shared_ptr<BaseTableViewController> EmsAllViewController::makeList() {
  auto list = std::make_shared<EmsAllTableViewController>();
  // Only a weak link is kept here; the caller owns the returned list.
  allExamTableViewController = list;
  return list;
}

}  // namespace app
