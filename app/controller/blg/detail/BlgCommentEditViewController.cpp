/*
 * Sends a comment on one blog when the editor's right button is pressed. It refuses an empty text
 * first, and marks the editor sent only once the comment service reports success.
 */
#include "app/controller/blg/detail/BlgCommentEditViewController.h"

#include "app/controller/blg/detail/BlgEditorText.h"
#include "app/controller/cmn/ScreenErrors.h"
#include "app/model/blg/Comment.h"
#include "app/service/blg/BlgService.h"
#include "platform/ui/views/Label.h"

namespace app {

BlgCommentEditViewController::BlgCommentEditViewController() = default;
BlgCommentEditViewController::BlgCommentEditViewController(std::string nibName)
    : BlgEditBaseViewController(std::move(nibName)) {}
BlgCommentEditViewController::~BlgCommentEditViewController() = default;

void BlgCommentEditViewController::initService() {
  blogService = std::make_shared<BlgService>(sharedAs<ServiceDelegate>());
}

void BlgCommentEditViewController::rightBtnPressed() {
  // A press after a successful send does nothing.
  if (hasSent()) return;
  if (auto view = textView.lock()) view->resignFirstResponder();
  auto counter = numLabel.lock();
  // A counter reading at or above kMaxLength counts as nothing typed, alongside the blank-text
  // check below.
  const bool nothingTyped =
      counter && BlgEditorText::counterValue(*counter) >= static_cast<long>(BlgEditorText::kMaxLength);
  const std::string content = text();
  if (nothingTyped || BlgEditorText::isBlank(content)) {
    showErrorInfoWithMessage(BlgEditorText::kEmptyMessage);
    return;
  }
  if (!ScreenErrors::callMayStart(*this, true)) return;
  // asBlog comes from the check box through checkFlag. finishSending runs only when commentBlog
  // answers true, so a failed call leaves the editor unsent.
  if (blogService->commentBlog(content, blogID, asBlog)) finishSending();
}

}  // namespace app
