/*
 * Builds a category panel. viewDidLoad shades the panel's layer and embeds a sub-category list.
 * viewWillAppear copies parentController down to that list, then makes sure the list gets its own
 * appearance, whose viewWillAppear loads the sub-categories from parentCategory.
 */
#include "app/controller/cms/browse/CmsCategoryDataViewController.h"

#include "app/controller/cmn/CmnEmbeddedChild.h"
#include "app/controller/cms/browse/CmsCategoryDataTableViewController.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/View.h"

namespace app {

CmsCategoryDataViewController::CmsCategoryDataViewController() = default;
CmsCategoryDataViewController::CmsCategoryDataViewController(std::string nibName)
    : pf::ViewController(std::move(nibName)) {}
CmsCategoryDataViewController::~CmsCategoryDataViewController() = default;

void CmsCategoryDataViewController::viewDidLoad() {
  pf::ViewController::viewDidLoad();
  auto layer = view()->layer();
  // A black shadow, offset 5 points to the right, with radius 10 and full opacity, marks the
  // panel's edge.
  layer->setShadowColor(pf::Color::black());
  layer->setShadowOffset(pf::Size{5, 0});
  layer->setShadowOpacity(1.0);
  layer->setShadowRadius(10);
  auto table = std::make_shared<CmsCategoryDataTableViewController>();
  CmnEmbeddedChild::embed(*this, table, listContainer.lock());
  categoryDataTableViewCon = table;
}

void CmsCategoryDataViewController::viewWillAppear(bool animated) {
  pf::ViewController::viewWillAppear(animated);
  auto table = categoryDataTableViewCon.lock();
  if (!table) return;
  // Copied on each appearance, because the panel's parentController can be set after its
  // viewDidLoad has run.
  table->parentController = parentController;
  // Forwarded only when the platform did not already (the list is this panel's child).
  if (table->appearanceState() != pf::ViewController::AppearanceState::Appearing &&
      table->appearanceState() != pf::ViewController::AppearanceState::Appeared) {
    // Begin and end run back to back, so the list goes straight to appeared, with animated passed
    // through.
    table->beginAppearanceTransition(true, animated);
    table->endAppearanceTransition();
  }
}

}  // namespace app
