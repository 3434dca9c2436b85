/*
 * Builds a hidden spinner-and-label view sized from its frame and the screen width. It adds the
 * two parts on the first layout or show, and turns the spinner's animation on and off together
 * with visibility.
 */
#include "app/controller/cmn/CmnWaitPromptView.h"

#include "platform/text/Font.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"

namespace app {

CmnWaitPromptView::CmnWaitPromptView(const pf::Rect& frame) : pf::View(frame) {
  // Scales positions and the font to a design 320 points wide: on a 375-wide screen the factor is
  // about 1.17, so the spinner sits at x 46.9 and the font is 16.4.
  const double widthScale = pf::Screen::mainScreen().bounds().width() / 320;
  const double h = frame.height();
  // The spinner is a square as tall as the view.
  activityView = std::make_shared<pf::ActivityIndicatorView>(pf::Rect(widthScale * 40, 0, h, h));
  activityView->setHidesWhenStopped(true);
  promptLabel = std::make_shared<pf::Label>(pf::Rect(activityView->frame().maxX(), 0, frame.width() - h, h));
  promptLabel->setBackgroundColor(pf::Color::clear());
  promptLabel->setFont(pf::Font::systemFont(widthScale * 14));
  setHidden(true);
  setBackgroundColor(pf::Color::clear());
}

// Added once this view is shared (a view cannot take subviews while it is being made).
void CmnWaitPromptView::attachParts() {
  // A spinner that already has a superview means both parts were added, so repeated layouts and
  // shows add nothing twice.
  if (activityView->superview()) return;
  addSubview(activityView);
  addSubview(promptLabel);
}

void CmnWaitPromptView::layoutSubviews() {
  attachParts();
}

void CmnWaitPromptView::show() {
  // An already visible view returns here, so the spinner is not started again.
  if (!isHidden()) return;
  attachParts();
  setHidden(false);
  activityView->startAnimating();
}

void CmnWaitPromptView::hide() {
  if (isHidden()) return;
  activityView->stopAnimating();
  setHidden(true);
}

void CmnWaitPromptView::setPromptStr(std::optional<std::string> text) {
  promptStr_ = std::move(text);
  promptLabel->setText(promptStr_);
}

}  // namespace app
