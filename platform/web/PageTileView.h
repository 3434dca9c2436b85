#pragma once
// One band of a laid-out page inside the web view's scroll view: it draws the part of the page under
// its frame at the page's scale. A long page is shown by the few bands near what is visible, so the
// pictures kept for drawing stay the size of a few screens, whatever the page's length. Main thread.

#include <memory>

#include "platform/ui/views/View.h"

namespace pf {

class PageDocument;

class PageTileView : public View {
  PF_OBJECT(PageTileView, View)

  // `page` points at the page while the main thread holds it, else at nothing (the band then keeps
  // what it drew); `scale`: view points per CSS pixel.
  PageTileView(const Rect& frame, std::shared_ptr<const PageDocument* const> page, double scale);

  void drawRect(const Rect& rect) override;

 private:
  std::shared_ptr<const PageDocument* const> page_;
  double scale_;
};

}  // namespace pf
