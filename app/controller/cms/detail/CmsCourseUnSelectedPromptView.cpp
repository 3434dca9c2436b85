/*
 * Runs the overlay that prompts a learner to select a course, in one of two modes. After the nib
 * loads, it builds a select/cancel alert and starts in pointing mode. setHideAlert switches
 * between showing that alert and showing the label, image and action button. layoutSubviews moves
 * the action button to actionRect, which is derived from srcRectView's bounds in this view's
 * coordinates. A touch inside that rect, or alert button 0, calls the weak delegate's
 * comfirmPrompt, and the view then leaves its superview.
 */
#include "app/controller/cms/detail/CmsCourseUnSelectedPromptView.h"

#include "platform/ui/application/Screen.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace app {

void CmsCourseUnSelectedPromptView::awakeFromNib() {
  pf::View::awakeFromNib();
  // The alert is held strongly for the view's lifetime and is only shown later, by
  // setHideAlert(false).
  alertView = std::make_shared<pf::AlertView>(
      std::nullopt, std::string(kAlertMessage),
      sharedAs<pf::AlertViewDelegate>(), std::string(kAlertSelect),
      std::vector<std::string>{kAlertCancel});
  setHideAlert(true);
}

void CmsCourseUnSelectedPromptView::setHideAlert(bool hide) {
  hideAlert_ = hide;
  // The delegate is set again before each show, so the alert always reports back to this view.
  if (!hide && alertView) {
    alertView->setDelegate(sharedAs<pf::AlertViewDelegate>());
    alertView->show();
  }
  // The outlets are weak and are skipped once their views are gone; they are visible only in
  // pointing mode.
  if (auto label = promptLabel.lock()) label->setHidden(!hide);
  if (auto action = promptActionBtn.lock()) action->setHidden(!hide);
  if (auto picture = promptImgView.lock()) picture->setHidden(!hide);
}

pf::Rect CmsCourseUnSelectedPromptView::actionRect() const {
  auto source = srcRectView.lock();
  auto action = promptActionBtn.lock();
  if (!source || !action) return pf::Rect::null();
  const pf::Rect place = source->convertRectToView(source->bounds(), this);
  // Example: srcRectView at (100, 20) here on a screen 960 high gives origin (100 - 5, 20 -
  // 960/480) = (95, 18), sized like the action button.
  return {place.minX() - 5, place.minY() - pf::Screen::mainScreen().bounds().height() / 480, action->frame().width(),
          action->frame().height()};
}

void CmsCourseUnSelectedPromptView::layoutSubviews() {
  pf::View::layoutSubviews();
  auto action = promptActionBtn.lock();
  const pf::Rect place = actionRect();
  if (action && !place.isNull()) action->setFrame(place);
}

void CmsCourseUnSelectedPromptView::confirm() {
  if (auto listener = delegate.lock()) listener->comfirmPrompt();
}

// Any touch closes the prompt; one on the select button's place also selects.
void CmsCourseUnSelectedPromptView::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
  pf::View::touchesBegan(touches, event);
  // Holds this view alive through removeFromSuperview, which may drop the last strong reference
  // while this method still runs.
  auto keep = shared_from_this();
  const pf::Rect place = actionRect();
  // Only the first touch is tested, and the confirm comes before removal.
  if (!touches.empty() && !place.isNull() && place.contains(touches.front()->locationInView(this))) confirm();
  removeFromSuperview();
}

void CmsCourseUnSelectedPromptView::clickedButtonAtIndex(pf::AlertView&, long buttonIndex) {
  if (buttonIndex != 0) return;
  auto keep = shared_from_this();
  // The superview check skips removal when the alert is answered while the overlay is not in a
  // view.
  if (superview()) removeFromSuperview();
  confirm();
}

}  // namespace app
