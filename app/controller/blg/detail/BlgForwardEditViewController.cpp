/*
 * Sends a repost from the shared edit screen. Each appearance seeds the text view with
 * kQuotePrefix plus forwardText and shows the count left. The send button checks the base's sent
 * state and whether a call may start. It then reposts originBlgID with the text, the comment flag
 * and the client type.
 */
#include "app/controller/blg/detail/BlgForwardEditViewController.h"

#include "app/controller/blg/detail/BlgEditorText.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/blg/Blog.h"
#include "app/service/blg/BlgService.h"
#include "app/service/cmn/CommonService.h"

namespace app {

BlgForwardEditViewController::BlgForwardEditViewController() = default;
BlgForwardEditViewController::BlgForwardEditViewController(std::string nibName)
    : BlgEditBaseViewController(std::move(nibName)) {}
BlgForwardEditViewController::~BlgForwardEditViewController() = default;

void BlgForwardEditViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  blogService = std::make_shared<BlgService>(self);
  commonService = std::make_shared<CommonService>(self);
}

// The quote is not cut here: the first edit cuts it.
void BlgForwardEditViewController::viewWillAppear(bool animated) {
  BlgEditBaseViewController::viewWillAppear(animated);
  if (!forwardText) return;
  const std::string quoted = kQuotePrefix + *forwardText;
  if (auto view = textView.lock()) view->setText(quoted);
  // The count can go negative here: a 150-unit forwardText plus the 2-unit prefix shows -12.
  showRemaining(BlgEditorText::remaining(quoted));
}

void BlgForwardEditViewController::rightBtnPressed() {
  if (hasSent()) return;
  if (auto view = textView.lock()) view->resignFirstResponder();
  if (!ScreenErrors::callMayStart(*this, true)) return;
  std::string content = text();
  // A blank text is swapped for kDefaultText, so a repost never goes out with empty content.
  if (BlgEditorText::isBlank(content)) content = kDefaultText;
  auto posted = blogService->repostBlog(content, originBlgID, asComment, commonService->getClientType());
  // finishSending runs only when repostBlog returns a result; a failed call leaves the screen as
  // it was.
  if (posted) finishSending();
}

}  // namespace app
