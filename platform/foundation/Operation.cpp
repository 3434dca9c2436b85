/*
 * Runs a block once through start(), moving from Waiting to Executing to Finished; an operation
 * cancelled before it starts goes straight to Finished. finish() runs the completion block once
 * and then announces: it wakes waitUntilFinished, tells its own queue, and asks each dependent's
 * queue to start what is ready. Dependencies are held strongly and dependents weakly.
 */
#include "platform/foundation/Operation.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/OperationQueue.h"

namespace pf {

Operation::Operation(std::function<void()> block) : block_(std::move(block)) {}

void Operation::start() {
  {
    MutexLock lock(mutex_);
    if (state_ != State::Waiting) throw ContractViolation("an operation can be started only once");
    if (!cancelled_) state_ = State::Executing;
  }
  // A cancelled operation still finishes, so its completion runs and its dependents are released.
  if (cancelled_) return finish();
  try {
    main();
  } catch (...) {
    // A throwing main still finishes and announces before the exception goes on.
    finish();
    throw;
  }
  // An asynchronous operation stays Executing after main returns, until finish() is called.
  if (!isAsynchronous()) finish();
}

void Operation::main() {
  if (block_) block_();
}

void Operation::cancel() {
  cancelled_ = true;
}

bool Operation::isExecuting() const {
  MutexLock lock(mutex_);
  return state_ == State::Executing;
}

bool Operation::isFinished() const {
  MutexLock lock(mutex_);
  return state_ == State::Finished;
}

bool Operation::isReady() const {
  // Copied under the lock, then checked without it; no dependencies means ready.
  const auto waitingOn = dependencies();
  return std::all_of(waitingOn.begin(), waitingOn.end(),
                     [](const auto& other) { return other->isFinished(); });
}

void Operation::setCompletionBlock(std::function<void()> block) {
  MutexLock lock(mutex_);
  completion_ = std::move(block);
}

void Operation::addDependency(const std::shared_ptr<Operation>& other) {
  if (!other || other.get() == this)
    throw ContractViolation("an operation cannot depend on itself or on nothing");
  {
    MutexLock lock(mutex_);
    dependencies_.push_back(other);
  }
  MutexLock lock(other->mutex_);
  // The two locks are taken one after the other, never together. weak_from_this is empty unless
  // this operation is owned by a shared_ptr, and announceFinished then skips it.
  other->dependents_.push_back(weak_from_this());
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
  MutexLock lock(mutex_);
  return dependencies_;
}

void Operation::waitUntilFinished() {
  // Waits for announced_, not Finished, so the completion block has already run on return.
  MutexLock lock(mutex_);
  while (!announced_) lock.wait(done_);
}

void Operation::finish() {
  std::function<void()> completion;
  {
    MutexLock lock(mutex_);
    // Makes finish idempotent; the completion is moved out so that it runs once and outside the
    // lock.
    if (state_ == State::Finished) return;
    state_ = State::Finished;
    completion = std::move(completion_);
  }
  struct Announce {
    Operation& operation;
    // Runs even when the completion throws, so waiters and queues are always told.
    ~Announce() { operation.announceFinished(); }
  } announce{*this};
  if (completion) completion();
}

bool Operation::enqueue(const std::shared_ptr<OperationQueue>& queue) {
  MutexLock lock(mutex_);
  if (enqueued_ || state_ != State::Waiting) return false;
  enqueued_ = true;
  queue_ = queue;
  return true;
}

void Operation::announceFinished() {
  std::vector<std::weak_ptr<Operation>> dependents;
  std::shared_ptr<OperationQueue> queue;
  {
    MutexLock lock(mutex_);
    announced_ = true;
    dependents = dependents_;
    queue = queue_.lock();
    done_.notify_all();
  }
  // Called outside the lock so that the queue can call back into this operation.
  if (queue) queue->operationFinished(this);
  for (const auto& weak : dependents) {
    auto dependent = weak.lock();
    if (!dependent) continue;
    std::shared_ptr<OperationQueue> theirs;
    {
      MutexLock lock(dependent->mutex_);
      theirs = dependent->queue_.lock();
    }
    if (theirs) theirs->startReady();
  }
}

}  // namespace pf
