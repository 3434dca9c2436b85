#pragma once
// The catalogue, page by page from the server (courses that open on a phone), with the total for
// its frame's title. A tap opens the course by the catalogue's rule. Loaded while the app was offline
// (the server out of reach), it loads again when it shows once the app is back online.
//
// Main thread only; pages are asked for on a global queue.

#include <memory>

#include "app/Namespace.h"
#include "app/controller/cms/browse/CmsCourseTableViewController.h"

namespace app {

class CmsAllTableViewDelegate;

class CmsAllTableViewController : public CmsCourseTableViewController {
  PF_OBJECT(CmsAllTableViewController, CmsCourseTableViewController)

  static constexpr char kLoadFailed[] = "加载失败";

  std::weak_ptr<CmsAllTableViewDelegate> delegate;

  bool enableRefresh() const override { return true; }
  bool enableLoadmore() const override { return true; }
  bool displayNodataViewIfNeeded() const override { return true; }
  bool canLoadMore() const override;

  void viewDidLoad() override;
  bool refreshData() override;
  bool loadMore() override;
  // Its frame shows: the load skipped offline runs now when the app is back online.
  void loadIfSkippedOffline();
  void didSelectRowAtIndexPath(pf::TableView& tableView, const pf::IndexPath& indexPath) override;
  void onError(const pf::ErrorPtr& error, const std::string& requestUri) override;

 protected:
  void pageAnswered(const std::shared_ptr<Page>& page, bool refresh) override;

 private:
  // The last refresh kept off the server, which was out of reach.
  bool skippedOffline_ = false;
};

}  // namespace app
