#pragma once
// Queues of blocks: the main queue (blocks run by the main run loop, in its common modes), the global
// concurrent queues (the shared thread pool, by priority), and private serial or concurrent queues
// that run on the pool one block at a time, or side by side with barriers running alone.
//
// sync returns once the block has run, throwing what it threw. Into the main queue the block runs on
// the main thread while the caller waits; into any other queue it runs on the calling thread (its
// thread-local state stays valid), on a private queue in its turn: after the blocks queued before it
// that it may not run beside, holding back later ones the same way until it returns. A sync that could
// only deadlock (into a private queue the thread is already running a block of, or into the main queue
// from the main thread) throws ContractViolation instead.
// Thread rules: every member works from any thread; a private queue's waiting blocks and counts are
// guarded by mutex_. Queues are owned by shared_ptr; a queue stays alive while it has blocks to run.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedFromThis.h"
#include "platform/foundation/ThreadPool.h"

namespace pf {

class DispatchQueue : public SharedFromThis<DispatchQueue> {
 public:
  using Block = std::function<void()>;
  using Priority = ThreadPool::Priority;

  static std::shared_ptr<DispatchQueue> main();
  static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
  static std::shared_ptr<DispatchQueue> makeSerial(std::string label);
  static std::shared_ptr<DispatchQueue> makeConcurrent(std::string label);
  // Runs the block exactly once per flag, whichever thread gets there first.
  static void once(std::once_flag& flag, const Block& block);

  // The call site labels a block of the main queue for the turn monitor (TurnMonitor).
  void async(Block block, CallSite site = CallSite::here());
  void sync(const Block& block, CallSite site = CallSite::here());
  // On a private concurrent queue the block runs alone; elsewhere these are async and sync.
  void barrierAsync(Block block, CallSite site = CallSite::here());
  void barrierSync(const Block& block, CallSite site = CallSite::here());
  // Queues the block after the delay on the installed clock.
  void after(double delay, Block block, CallSite site = CallSite::here());

  // True while the calling thread runs a block of this queue (the main queue: on the main thread).
  bool isCurrent() const;
  // Throws ContractViolation naming the queue unless isCurrent().
  void assertCurrent() const;
  const std::string& label() const { return label_; }

 private:
  enum class Kind { Main, Global, Serial, Concurrent };
  struct Gate;
  struct Item {
    Block block;
    bool barrier = false;
    // Set for a sync call: opened when the caller's turn comes.
    std::shared_ptr<Gate> gate;
    std::optional<RunLoop::PendingWork> pending;
  };
  class Running;

  DispatchQueue(Kind kind, std::string label, Priority priority);
  void enqueue(Item item) EXCLUDES(mutex_);
  std::vector<Item> takeStartable() REQUIRES(mutex_);
  void launch(std::vector<Item> items);
  void drain(Item item);
  // Runs the block; answers the blocks that may start now that it has ended.
  std::vector<Item> run(Item& item);
  std::vector<Item> release(bool exclusive) EXCLUDES(mutex_);
  void finished(bool exclusive) EXCLUDES(mutex_);
  bool isExclusive(const Item& item) const;
  void syncOnMain(const Block& block, CallSite site);
  void syncPrivate(const Block& block, bool barrier);
  void checkNotReentrant() const;

  const Kind kind_;
  const std::string label_;
  const Priority priority_;
  Mutex mutex_;
  std::deque<Item> pending_ GUARDED_BY(mutex_);
  int running_ GUARDED_BY(mutex_) = 0;
  bool exclusiveRunning_ GUARDED_BY(mutex_) = false;
};

}  // namespace pf
