/*
 * Runs paged fetches for a list. refresh and loadMore each build a fresh Page request from the
 * kept page_, and run sends it off the main thread through WorkHop and handles the answer on the
 * main queue. page_ changes only when an answer of the current generation arrives, so a failed or
 * stale load leaves it untouched.
 */
#include "app/controller/blg/BlgPageLoader.h"

#include "app/model/cmn/Page.h"

namespace app {

BlgPageLoader::BlgPageLoader() : page_(std::make_shared<Page>()) {}

bool BlgPageLoader::hasNextPage() const { return page_->hasNextPage(); }

void BlgPageLoader::refresh(Fetch fetch, Apply apply, Done done, Failed failed) {
  // Bumping the generation first makes any load still in flight stale.
  ++generation_;
  auto request = std::make_shared<Page>();
  request->pageSize = page_->pageSize;
  request->pageNo = 1;
  request->autoCount = true;
  run(request, std::move(fetch), std::move(apply), std::move(done), std::move(failed));
}

void BlgPageLoader::loadMore(Fetch fetch, Apply apply, Done done, Failed failed) {
  auto request = std::make_shared<Page>();
  request->pageSize = page_->pageSize;
  // For example, after page 3 arrived this asks for page 4, carrying the known total with
  // autoCount off.
  request->pageNo = page_->pageNo + 1;
  request->autoCount = false;
  request->total = page_->total;
  run(request, std::move(fetch), std::move(apply), std::move(done), std::move(failed));
}

// A fetch that throws ends as a failed one: failed is told if the answer is still wanted, then done.
void BlgPageLoader::run(const std::shared_ptr<Page>& request, Fetch fetch, Apply apply, Done done, Failed failed) {
  const unsigned generation = generation_;
  pf::WorkHop<BlgPageLoader>(sharedAs<BlgPageLoader>())
      .run([request, fetch = std::move(fetch)] { return fetch(request); },
           [generation, counted = request->autoCount, apply = std::move(apply), done](
               BlgPageLoader& loader, const std::shared_ptr<Page>& answer) {
             if (answer && generation == loader.generation_) {
               // keepCountedTotal gets whether this request counted and the previous total, so an
               // uncounted answer can keep the earlier total.
               answer->keepCountedTotal(counted, loader.page_->total);
               loader.page_ = answer;
               // An answer with no rows is applied as an empty array.
               apply(answer->rows ? answer->rows : std::make_shared<pf::Array>());
             }
             done();
           },
           [generation, failed = std::move(failed), done](BlgPageLoader& loader, const pf::HopFailure& failure) {
             if (failed && generation == loader.generation_) failed(failure);
             // done runs even for a stale answer, so the caller's loading state always ends.
             done();
           });
}

}  // namespace app
