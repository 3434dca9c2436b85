/*
 * Counts the animations still running, and once the group is closed and the count is zero, posts
 * its block to the main loop once. Each stop handler holds the group strongly, so the group
 * outlives its animations.
 */
#include "platform/ui/views/CompletionGroup.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/layers/Animation.h"

namespace pf {

std::shared_ptr<CompletionGroup> CompletionGroup::make(Block block) {
  return std::shared_ptr<CompletionGroup>(new CompletionGroup(std::move(block)));
}

void CompletionGroup::add(Animation& animation) {
  ++pending_;
  animation.stopHandlers_.push_back(
      [self = shared_from_this()](bool finished) { self->stoppedOne(finished); });
}

void CompletionGroup::close() {
  closed_ = true;
  runIfDone();
}

void CompletionGroup::stoppedOne(bool finished) {
  --pending_;
  // Any one unfinished animation makes the result false.
  if (!finished) finished_ = false;
  runIfDone();
}

void CompletionGroup::runIfDone() {
  // ran_ stops a second run, for example when close is called again.
  if (!closed_ || pending_ > 0 || ran_) return;
  ran_ = true;
  auto block = std::move(block_);
  // An empty block posts nothing.
  if (!block) return;
  RunLoop::main()->post([block = std::move(block), finished = finished_] { block(finished); });
}

}  // namespace pf
