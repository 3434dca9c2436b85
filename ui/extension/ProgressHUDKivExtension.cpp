/*
 * Styles, shows and times the text toast. applyStyleWithText only sets the look;
 * showAndDismissOnView creates the overlay, adds it to the view, gives it the completion block,
 * shows it and schedules its hiding; readingDelay sizes a longer stay from the text's length.
 */
#include "ui/extension/ProgressHUDKivExtension.h"

#include <algorithm>

#include "platform/foundation/Utf16.h"
#include "platform/text/Font.h"
#include "platform/ui/application/Device.h"
#include "platform/ui/views/View.h"
#include "ui/hud/ProgressHUD.h"

namespace ui {

void ProgressHUDKivExtension::applyStyleWithText(ProgressHUD& hud, const std::string& text) {
  hud.setMode(ProgressHUD::kText);
  hud.setDetailsLabelText(text);
  hud.setDetailsLabelFont(pf::Font::systemFont(fontSize()));
  hud.setMargin(kMargin);
  hud.setRemoveFromSuperViewOnHide(true);
  // The box only tells: a tap meant for the screen under it (返回) still reaches it.
  hud.setUserInteractionEnabled(false);
}

void ProgressHUDKivExtension::showAndDismissWithMessage(ProgressHUD& hud, const std::string& text) {
  applyStyleWithText(hud, text);
  // Only schedules the animated hide; the shown state stays as the caller left it.
  hud.hide(true, kDismissDelay);
}

std::shared_ptr<ProgressHUD> ProgressHUDKivExtension::showAndDismissOnView(const std::shared_ptr<pf::View>& view,
                                                                           const std::string& withText,
                                                                           std::function<void()> completionBlock) {
  auto hud = ProgressHUD::initWithView(view);
  if (view) view->addSubview(hud);
  applyStyleWithText(*hud, withText);
  // The block is set before hiding is scheduled, so it is in place when the delayed hide
  // completes.
  hud->setCompletionBlock(std::move(completionBlock));
  hud->show(true);
  hud->hide(true, kDismissDelay);
  return hud;
}

double ProgressHUDKivExtension::readingDelay(const std::string& text) {
  // The length counts UTF-16 units: 40 units give 1 + 40/8 = 6 s, 2 units give 1.25 s raised to
  // 1.5 s, and 200 units give 26 s capped at 10 s.
  const double reading = kNoticeSeconds + static_cast<double>(pf::utf16::length(text)) / kCharactersReadPerSecond;
  return std::clamp(reading, kDismissDelay, kLongestReadingDelay);
}

double ProgressHUDKivExtension::fontSize() {
  return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad ? 30 : 18;
}

}  // namespace ui
