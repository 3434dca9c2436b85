/*
 * Builds the phone keyboard's bar. The input is the button's weak target, and the editDone closure
 * is moved into the button's action.
 */
#include "ui/base/KeyboardBar.h"

#include "platform/ui/application/Device.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Toolbar.h"

namespace ui {

std::shared_ptr<pf::Toolbar> KeyboardBar::makeForInput(std::weak_ptr<void> input, std::function<void()> editDone) {
  // A tablet gets no bar; callers then leave the accessory empty.
  if (pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad) return nullptr;
  // The width is the screen's width at the moment the bar is built.
  auto bar = std::make_shared<pf::Toolbar>(pf::Rect{{0, 0}, {pf::Screen::mainScreen().bounds().size.width, kHeight}});
  bar->setBarStyle(pf::Toolbar::BarStyle::BlackTranslucent);
  // The flexible space pushes the hide button to the trailing edge.
  auto space = std::make_shared<pf::BarButtonItem>(pf::BarButtonItem::SystemItem::FlexibleSpace,
                                                   std::weak_ptr<void>(), nullptr);
  auto hide = std::make_shared<pf::BarButtonItem>(std::string(kHideKeyboardTitle), pf::BarButtonItem::Style::Done,
                                                  std::move(input),
                                                  [editDone = std::move(editDone)](pf::BarButtonItem&) { editDone(); });
  bar->setItems({space, hide});
  return bar;
}

}  // namespace ui
