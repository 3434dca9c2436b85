/*
 * Lists users page by page from the attention call, paints each row with its face, name and follow
 * button, and toggles follows from the row buttons. Rows are kept in resourceArr; the button state
 * is read from and written back to each BlogUser's concerned flag, so reused cells repaint
 * correctly.
 */
#include "app/controller/blg/feeds/MyAttentionTableViewController.h"

#include "app/controller/blg/BlgUserRows.h"
#include "app/controller/blg/feeds/MyAttentionCell.h"
#include "app/model/blg/BlogUser.h"
#include "app/service/blg/BlgUserService.h"
#include "app/service/cmn/CommonService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

void MyAttentionTableViewController::initService() {
  auto self = sharedAs<ServiceDelegate>();
  userService = std::make_shared<BlgUserService>(self);
  commonService = std::make_shared<CommonService>(self);
}

BlgBaseTableViewController::PageFetch MyAttentionTableViewController::pageFetch() const {
  // The service and id are captured by value when the fetch is built, so a page already in flight
  // keeps the id it started with.
  return [service = userService, id = userID](const std::shared_ptr<Page>& page) {
    return service->getAttentionUsersWithUserID(id, page);
  };
}

void MyAttentionTableViewController::showPage(const pf::ArrayPtr& rows, bool more) { keepRows(resourceArr, rows, more); }

long MyAttentionTableViewController::numberOfRowsInSection(pf::TableView&, long) {
  return resourceArr ? static_cast<long>(resourceArr->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> MyAttentionTableViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                        const pf::IndexPath& indexPath) {
  auto cell = reusableCell<MyAttentionCell>(&tableView);
  // The delegate is set again on every use, because reused cells come back from other rows.
  cell->attentionDelegate = sharedAs<BlgAttentionCellDelegate>();
  const auto& user = *resourceArr->at(indexPath.row);
  cell->userName.lock()->setText(user.nickName.value_or(""));
  BlgUserRows::showFace(cell->userPic.lock(), user.faceUrl);
  // A row whose user has no id is never treated as the signed-in user's own row, so it always
  // shows the button.
  const bool own = user.userId && user.userId == commonService->getCurrentUserId();
  auto button = cell->attentionBtn.lock();
  button->setHidden(own);
  if (!own) cell->updateAttentionBtnState(user.concerned);
  return cell;
}

std::optional<double> MyAttentionTableViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  return BlgUserRows::rowHeight();
}

void MyAttentionTableViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  // Rows outside the loaded array are ignored, as are selections before the first load.
  if (!resourceArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= resourceArr->size()) return;
  BlgUserRows::openProfile(*this, *userService, resourceArr->at(indexPath.row)->userId, parentController);
}

void MyAttentionTableViewController::attentionBtnPressedWithCell(MyAttentionCell& cell) {
  // The row is looked up from the cell at tap time, because a reused cell may now stand for a
  // different row.
  auto indexPath = tableView()->indexPathForCell(&cell);
  if (!indexPath || !resourceArr || indexPath->row < 0 || static_cast<size_t>(indexPath->row) >= resourceArr->size())
    return;
  auto user = resourceArr->at(indexPath->row);
  const bool done = user->concerned ? userService->cancelFollowWithID(user->userId)
                                    : userService->followUserWithID(user->userId);
  // After a failed call, both the model and the button keep their old state.
  if (!done) return;
  // The model flag flips together with the button, so a cell reused later for this row paints the
  // new state.
  user->concerned = !user->concerned;
  cell.updateAttentionBtnState(user->concerned);
}

}  // namespace app
