#pragma once
// The paged loading every micro-blog list shares: a refresh asks for page 1, a load-more for the page
// after the last one that arrived. Each call works on its own copy of the page, so a failed load-more
// leaves the page number as it was, and the shared page is never changed while a global queue sends
// it. A refresh supersedes a load-more in flight: the load-more's late answer is dropped.
//
// Calls start on the main thread; the service call runs on a global queue; the answer is applied on
// the main queue.

#include <functional>
#include <memory>

#include "app/Namespace.h"
#include "platform/foundation/SharedFromThis.h"
#include "platform/foundation/WorkHop.h"
#include "platform/foundation/Value.h"

namespace app {

class Page;

class BlgPageLoader : public pf::SharedFromThis<BlgPageLoader> {
 public:
  using Fetch = std::function<std::shared_ptr<Page>(const std::shared_ptr<Page>& page)>;
  // Main queue, with the page's rows (never null), only for an answer that is still wanted.
  using Apply = std::function<void(const pf::ArrayPtr& rows)>;
  // Main queue, after every call, answered or not, while the loader lives.
  using Done = std::function<void()>;
  // Main queue, before done, when the fetch threw and the answer is still wanted.
  using Failed = std::function<void(const pf::HopFailure& failure)>;

  BlgPageLoader();

  // The last page that arrived (page 1 of nothing before the first).
  const std::shared_ptr<Page>& currentPage() const { return page_; }
  bool hasNextPage() const;

  void refresh(Fetch fetch, Apply apply, Done done, Failed failed = {});
  void loadMore(Fetch fetch, Apply apply, Done done, Failed failed = {});

 private:
  void run(const std::shared_ptr<Page>& request, Fetch fetch, Apply apply, Done done, Failed failed);

  std::shared_ptr<Page> page_;
  // Counts refreshes: an answer asked for before the latest refresh began is stale.
  unsigned generation_ = 0;
};

}  // namespace app
