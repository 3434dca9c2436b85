/*
 * Registers each of the five keyboard-aware base views with the interface-file registry, so that
 * interface files naming them can build these classes.
 */
#include "ui/base/BaseViewClasses.h"

#include "ui/base/BaseScrollView.h"
#include "ui/base/BaseTableView.h"
#include "ui/base/BaseTextField.h"
#include "ui/base/BaseTextView.h"
#include "ui/base/BaseUIImageView.h"

namespace ui {

void registerBaseViewClasses() {
  BaseScrollView::registerForInterfaceFiles();
  BaseTableView::registerForInterfaceFiles();
  BaseTextField::registerForInterfaceFiles();
  BaseTextView::registerForInterfaceFiles();
  BaseUIImageView::registerForInterfaceFiles();
}

}  // namespace ui
