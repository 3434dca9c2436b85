/*
 * Shows people pages in a table. pageFetch builds the loader that the base list runs, showPage
 * merges each page into usersArr, and the table callbacks read usersArr to count, draw and size
 * rows. A chosen row hands the user's id to the shared profile opener before the containing square
 * is told.
 */
#include "app/controller/blg/feeds/SearchPeopleViewController.h"

#include "app/controller/blg/BlgUserRows.h"
#include "app/controller/blg/feeds/SearchPeopleCell.h"
#include "app/model/blg/BlogUser.h"
#include "app/service/blg/BlgUserService.h"
#include "platform/foundation/Format.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"

namespace app {

void SearchPeopleViewController::initService() {
  blogUserService = std::make_shared<BlgUserService>(sharedAs<ServiceDelegate>());
}

BlgBaseTableViewController::PageFetch SearchPeopleViewController::pageFetch() const {
  // The service pointer is copied into the closure, so the service stays alive for as long as the
  // fetch closure is held.
  return [service = blogUserService, text = searchStr](const std::shared_ptr<Page>& page) {
    return service->getBlogUsersWithNickName(text, page);
  };
}

void SearchPeopleViewController::showPage(const pf::ArrayPtr& rows, bool more) { keepRows(usersArr, rows, more); }

long SearchPeopleViewController::numberOfRowsInSection(pf::TableView&, long) {
  // Until the first successful load fills usersArr the table has zero rows, so it draws empty.
  return usersArr ? static_cast<long>(usersArr->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> SearchPeopleViewController::cellForRowAtIndexPath(pf::TableView& tableView,
                                                                                    const pf::IndexPath& indexPath) {
  auto cell = reusableCell<SearchPeopleCell>(&tableView);
  // The table asks only for rows below numberOfRowsInSection, so usersArr is set here; at() still
  // throws if the index passes the end.
  const auto& user = *usersArr->at(indexPath.row);
  BlgUserRows::showFace(cell->userPic.lock(), user.faceUrl);
  // A user without a nick name shows an empty label.
  cell->userName.lock()->setText(user.nickName.value_or(""));
  cell->fanLabel.lock()->setText(pf::format(kFansFormat, user.fansCnt));
  return cell;
}

std::optional<double> SearchPeopleViewController::heightForRowAtIndexPath(pf::TableView&, const pf::IndexPath&) {
  return BlgUserRows::rowHeight();
}

// The square is told (and locks the side panel) only once a profile was pushed: a failed look-up
// leaves the square as it was.
void SearchPeopleViewController::didSelectRowAtIndexPath(pf::TableView&, const pf::IndexPath& indexPath) {
  // A row outside the loaded list is ignored, and so is any pick made before the first load.
  if (!usersArr || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= usersArr->size()) return;
  if (!BlgUserRows::openProfile(*this, *blogUserService, usersArr->at(indexPath.row)->userId, parentController)) return;
  if (auto container = baseTableViewDelegate.lock()) container->tableViewDidSelectRow(indexPath);
}

}  // namespace app
