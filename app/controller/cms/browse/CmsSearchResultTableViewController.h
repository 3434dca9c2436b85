#pragma once
// Courses matching a search text: from the server's catalogue whenever the device has a link (tried
// even in offline mode), else from the learner's own courses on the device (decided at each refresh,
// kept for its load-mores). A tap opens a course
// by the catalogue's rule. A search asked for while another loads runs once that one has answered,
// whose courses are then dropped; load-more goes on with the text of the rows shown.
//
// Main thread only; remote pages are asked for on a global queue, local ones on the main queue.

#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/controller/cms/browse/CmsCourseTableViewController.h"

namespace app {

class CmsSearchResultTableViewController : public CmsCourseTableViewController {
  PF_OBJECT(CmsSearchResultTableViewController, CmsCourseTableViewController)

  // The shown rows came from the local search.
  bool isLocalResource = false;
  std::optional<std::string> searchKey;

  bool enableRefresh() const override { return true; }
  bool enableLoadmore() const override { return true; }
  bool displayNodataViewIfNeeded() const override { return true; }
  // Remote: while the server's total holds another page. Local (no total): while the last page came full.
  bool canLoadMore() const override;

  void viewDidLoad() override;
  bool refreshData() override;
  bool loadMore() override;
  void didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) override;

 protected:
  void pageAnswered(const std::shared_ptr<Page>& page, bool refresh) override;
  // Rows found on the device are not asked again.
  PageFetch windowFetch() const override { return isLocalResource ? nullptr : CmsCourseTableViewController::windowFetch(); }

 private:
  void searchLocally(const std::shared_ptr<Page>& request, bool refresh);

  bool lastLocalPageFull_ = false;
  // The text of the last search started: its answer is shown, its load-mores ask for more of it.
  std::optional<std::string> searchedKey_;
  // A search came while another was loading: it runs when that one has answered.
  bool searchAgain_ = false;
};

}  // namespace app
