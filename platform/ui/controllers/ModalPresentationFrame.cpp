/*
 * Chooses the window-coordinate frame for a modal presentation. Form and page sheets on a tablet
 * get a fixed-size box centred in the window. Every other case takes the presenter's frame when it
 * has area, else the loaded root view's frame in window coordinates, else the window's bounds.
 */
#include "platform/ui/controllers/ModalPresentationFrame.h"

#include "platform/ui/application/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace pf {

namespace {

bool isSheetOnTablet(int presentationStyle) {
  const auto style = static_cast<ViewController::ModalPresentationStyle>(presentationStyle);
  const bool sheet = style == ViewController::ModalPresentationStyle::FormSheet ||
                     style == ViewController::ModalPresentationStyle::PageSheet;
  return sheet && Device::currentDevice().userInterfaceIdiom() == Device::Idiom::Pad;
}

}  // namespace

Rect ModalPresentationFrame::frameFor(int presentationStyle, const Rect& presenterFrame, const Window& window) {
  const Rect bounds = window.bounds();
  if (isSheetOnTablet(presentationStyle)) {
    // Each side is clamped to the window: for window bounds (0, 0, 500, 1000) the sheet is 500 by
    // 620, with its origin at (0, 190).
    const double width = std::min(kFormSheetWidth, bounds.width());
    const double height = std::min(kFormSheetHeight, bounds.height());
    return Rect(bounds.midX() - width / 2, bounds.midY() - height / 2, width, height);
  }
  if (!presenterFrame.isEmpty()) return presenterFrame;
  if (auto root = window.rootViewController(); root && root->isViewLoaded()) {
    const auto rootView = root->view();
    return rootView->convertRectToView(rootView->bounds(), nullptr);
  }
  return bounds;
}

bool ModalPresentationFrame::keepsPresenterVisible(int presentationStyle) { return isSheetOnTablet(presentationStyle); }

}  // namespace pf
