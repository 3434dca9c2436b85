/*
 * Keeps the queue's operations in the order they were added and starts them on the shared thread
 * pool. Adding an operation, changing the width, resuming or a finish each calls startReady. It
 * marks as started those ready entries that fit the width and submits them once the mutex is
 * released. A finished operation comes back through operationFinished, which drops its entry,
 * frees its running slot and tries to start more.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/ThreadPool.h"

namespace pf {

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
  if (!operation) throw ContractViolation("cannot add a null operation to a queue");
  // Binding to the queue comes first, so an operation already queued or started is refused before
  // any entry is added.
  if (!operation->enqueue(shared_from_this()))
    throw ContractViolation("operation is already in a queue, running or finished");
  {
    MutexLock lock(mutex_);
    entries_.push_back(Entry{operation});
  }
  startReady();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
  addOperation(std::make_shared<Operation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
  for (const auto& operation : operations()) operation->cancel();
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  {
    MutexLock lock(mutex_);
    // Any negative count means no limit. Zero lets nothing new start, since hasRoom then needs
    // running_ below zero.
    maxCount_ = count < 0 ? kNoLimit : count;
  }
  startReady();
}

int OperationQueue::maxConcurrentOperationCount() const {
  MutexLock lock(mutex_);
  return maxCount_;
}

void OperationQueue::setSuspended(bool suspended) {
  {
    MutexLock lock(mutex_);
    suspended_ = suspended;
  }
  startReady();
}

bool OperationQueue::isSuspended() const {
  MutexLock lock(mutex_);
  return suspended_;
}

std::size_t OperationQueue::operationCount() const {
  MutexLock lock(mutex_);
  return entries_.size();
}

std::size_t OperationQueue::runningOperationCount() const {
  MutexLock lock(mutex_);
  return static_cast<std::size_t>(running_);
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  MutexLock lock(mutex_);
  std::vector<std::shared_ptr<Operation>> list;
  for (const auto& entry : entries_) list.push_back(entry.operation);
  return list;
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  MutexLock lock(mutex_);
  while (!entries_.empty()) lock.wait(emptied_);
}

void OperationQueue::startReady() {
  std::vector<std::shared_ptr<Operation>> starting;
  {
    MutexLock lock(mutex_);
    for (auto& entry : entries_) {
      if (!hasRoom()) break;
      // Entries that are not ready are passed over, not waited on, so a later ready entry may
      // start before them.
      if (entry.started || !entry.operation->isReady()) continue;
      entry.started = true;
      ++running_;
      starting.push_back(entry.operation);
    }
  }
  // Submission happens outside the mutex. The started flags set above keep a concurrent startReady
  // from submitting the same operation twice.
  for (auto& operation : starting) {
    ThreadPool::shared().submit(ThreadPool::Priority::Default, [operation] { operation->start(); });
  }
}

void OperationQueue::operationFinished(const Operation* operation) {
  std::shared_ptr<Operation> leaving;  // released outside the lock
  {
    MutexLock lock(mutex_);
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.operation.get() == operation; });
    if (entry == entries_.end()) return;
    // An entry that finishes without the queue having started it never took a running slot, so
    // none is given back.
    if (entry->started) --running_;
    leaving = std::move(entry->operation);
    entries_.erase(entry);
    if (entries_.empty()) emptied_.notify_all();
  }
  startReady();
}

bool OperationQueue::hasRoom() const {
  return !suspended_ && (maxCount_ == kNoLimit || running_ < maxCount_);
}

}  // namespace pf
