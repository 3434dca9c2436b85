/*
 * Keeps one global stack of transaction frames. An implicit frame may sit at the bottom: it is
 * opened on first use and closed by a task posted to the main run loop. begin and commit push and
 * pop explicit frames above it. Setters write to the innermost frame, opening the implicit one if
 * none is open; getters read the innermost frame or return defaults when none is open. A frame's
 * completion block lives in a CompletionGroup that collects the animations added while the frame
 * is open and is closed when the frame ends.
 */
#include "platform/ui/layers/Transaction.h"

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/layers/Animation.h"
#include "platform/ui/views/CompletionGroup.h"

namespace pf {

namespace {

struct Frame {
  double duration = Transaction::kDefaultDuration;
  std::optional<TimingFunction> timing;
  bool disableActions = false;
  std::shared_ptr<CompletionGroup> group;
  // Marks the bottom frame that currentFrame opens; commit never pops it.
  bool implicit = false;
};

std::vector<Frame>& frames() {
  static std::vector<Frame> stack;
  return stack;
}

void closeFrame(Frame& frame) {
  // A frame with no completion block has no group, so there is nothing to close.
  if (frame.group) frame.group->close();
}

// The innermost transaction, opening an implicit one that ends with this turn of the main loop.
Frame& currentFrame() {
  auto& stack = frames();
  if (stack.empty()) {
    Frame implicit;
    implicit.implicit = true;
    stack.push_back(std::move(implicit));
    // The posted task closes the implicit frame only if, when the task runs, it is the only frame
    // still open.
    RunLoop::main()->post([] {
      auto& open = frames();
      if (!open.empty() && open.front().implicit && open.size() == 1) {
        closeFrame(open.front());
        open.clear();
      }
    });
  }
  return stack.back();
}

}  // namespace

void Transaction::begin() {
  // Makes sure an implicit frame lies under the first explicit one. A new frame starts from
  // defaults and does not take the outer frame's duration or timing.
  currentFrame();
  frames().push_back(Frame{});
}

void Transaction::commit() {
  auto& stack = frames();
  // With only the implicit frame open, or no frame at all, commit does nothing.
  if (stack.empty() || stack.back().implicit) return;
  Frame frame = std::move(stack.back());
  stack.pop_back();
  closeFrame(frame);
}

double Transaction::animationDuration() {
  return frames().empty() ? kDefaultDuration : frames().back().duration;
}

void Transaction::setAnimationDuration(double duration) {
  currentFrame().duration = duration;
}

std::optional<TimingFunction> Transaction::animationTimingFunction() {
  return frames().empty() ? std::nullopt : frames().back().timing;
}

void Transaction::setAnimationTimingFunction(std::optional<TimingFunction> function) {
  currentFrame().timing = std::move(function);
}

bool Transaction::disableActions() {
  return !frames().empty() && frames().back().disableActions;
}

void Transaction::setDisableActions(bool disable) {
  currentFrame().disableActions = disable;
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
  Frame& frame = currentFrame();
  auto block = [completion = std::move(completion)](bool) {
    if (completion) completion();
  };
  // A second call replaces the block of the existing group; the group's bool argument is ignored.
  if (frame.group) {
    frame.group->setBlock(std::move(block));
  } else {
    frame.group = CompletionGroup::make(std::move(block));
  }
}

void Transaction::animationAdded(const std::shared_ptr<Animation>& animation) {
  // Every open frame that has a group gets the animation, so an outer frame's completion also
  // waits for animations added in inner transactions.
  for (auto& frame : frames()) {
    if (frame.group) frame.group->add(*animation);
  }
}

void Transaction::reset() {
  // The groups are dropped without being closed.
  frames().clear();
}

}  // namespace pf
