#include "app/controller/blg/BlgPageLoader.h"

#include "app/model/cmn/Page.h"
#include "platform/foundation/DispatchQueue.h"

namespace app {

BlgPageLoader::BlgPageLoader() : page_(std::make_shared<Page>()) {}

bool BlgPageLoader::hasNextPage() const { return page_->hasNextPage(); }

void BlgPageLoader::refresh(Fetch fetch, Apply apply, Done done) {
  ++generation_;
  auto request = std::make_shared<Page>();
  request->pageSize = page_->pageSize;
  request->pageNo = 1;
  request->autoCount = true;
  run(request, std::move(fetch), std::move(apply), std::move(done));
}

void BlgPageLoader::loadMore(Fetch fetch, Apply apply, Done done) {
  auto request = std::make_shared<Page>();
  request->pageSize = page_->pageSize;
  request->pageNo = page_->pageNo + 1;
  request->autoCount = false;
  request->total = page_->total;
  run(request, std::move(fetch), std::move(apply), std::move(done));
}

void BlgPageLoader::run(const std::shared_ptr<Page>& request, Fetch fetch, Apply apply, Done done) {
  std::weak_ptr<BlgPageLoader> weak = weak_from_this();
  const unsigned generation = generation_;
  pf::DispatchQueue::global()->async([weak, request, generation, fetch = std::move(fetch),
                                      apply = std::move(apply), done = std::move(done)] {
    auto answer = fetch(request);
    pf::DispatchQueue::main()->async([weak, answer, counted = request->autoCount, generation, apply, done] {
      auto self = weak.lock();
      if (self && answer && generation == self->generation_) {
        answer->keepCountedTotal(counted, self->page_->total);
        self->page_ = answer;
        apply(answer->rows ? answer->rows : std::make_shared<pf::Array>());
      }
      done();
    });
  });
}

}  // namespace app
