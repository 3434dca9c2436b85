/*
 * Runs blocks by queue kind. Main-queue blocks are posted to the main run loop, and global ones
 * are submitted straight to the shared thread pool. Private serial and concurrent queues keep
 * their own pending deque under mutex_: enqueue appends an item, and takeStartable picks what may
 * start given running_ and exclusiveRunning_. launch then opens a waiting sync caller's gate or
 * submits the item to the pool, where drain runs it and chains on to the next ready block. Each
 * finished block frees its slot through release, or through finished when it throws, and that
 * starts what it held back. A per-thread chain of Running marks lets isCurrent spot a sync that
 * would deadlock.
 */
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <thread>

#include "platform/foundation/Error.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Timer.h"

namespace pf {

namespace {


// The loop that holds the timers of delayed blocks for queues other than the main queue.
std::shared_ptr<RunLoop> delayLoop() {
  // The static is built once. future.get() blocks until the new thread has made its RunLoop, so
  // every caller gets the same loop that the detached thread goes on to run.
  static const std::shared_ptr<RunLoop> loop = [] {
    std::promise<std::shared_ptr<RunLoop>> made;
    auto future = made.get_future();
    std::thread([made = std::move(made)]() mutable {
      auto loop = RunLoop::current();
      made.set_value(loop);
      loop->run();
    }).detach();
    return future.get();
  }();
  return loop;
}

}  // namespace

// A one-shot latch: once opened it stays open, so a wait that starts after openUp returns at once.
struct DispatchQueue::Gate {
  Mutex mutex;
  std::condition_variable changed;
  bool open GUARDED_BY(mutex) = false;

  // Notifies under the lock: a waiter on the stack may destroy the gate as soon as it sees it open.
  void openUp() EXCLUDES(mutex) {
    MutexLock lock(mutex);
    open = true;
    changed.notify_all();
  }
  // The loop repeats the wait after a spurious wakeup until open is really set.
  void wait() EXCLUDES(mutex) {
    MutexLock lock(mutex);
    while (!open) lock.wait(changed);
  }
};

// Marks the calling thread as running a block of the queue. Marks are linked from the innermost: a
// plain pointer has nothing to destroy at a thread's end, so a queue stays usable from destructors
// that run at exit.
class DispatchQueue::Running {
 public:
  // Pushes this mark onto the thread's chain, and the destructor pops it. Marks live on the stack,
  // so they always end innermost first.
  explicit Running(const DispatchQueue* queue) : queue_(queue), outer_(innermost) { innermost = this; }
  ~Running() { innermost = outer_; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Walks the whole chain. A thread inside a block of queue A that syncs into queue B still counts
  // as running A while B's block runs.
  static bool runs(const DispatchQueue* queue) {
    for (const Running* running = innermost; running; running = running->outer_)
      if (running->queue_ == queue) return true;
    return false;
  }

 private:
  static thread_local const Running* innermost;
  const DispatchQueue* const queue_;
  const Running* const outer_;
};

thread_local const DispatchQueue::Running* DispatchQueue::Running::innermost = nullptr;

DispatchQueue::DispatchQueue(Kind kind, std::string label, Priority priority)
    : kind_(kind), label_(std::move(label)), priority_(priority) {}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
  static const std::shared_ptr<DispatchQueue> queue(new DispatchQueue(Kind::Main, "main", Priority::Default));
  return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
  // global indexes this array by the Priority's numeric value, so the entries must stay in that
  // order.
  static const std::array<std::shared_ptr<DispatchQueue>, 4> queues = {
      std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Global, "global.high", Priority::High)),
      std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Global, "global.default", Priority::Default)),
      std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Global, "global.low", Priority::Low)),
      std::shared_ptr<DispatchQueue>(
          new DispatchQueue(Kind::Global, "global.background", Priority::Background)),
  };
  return queues[static_cast<std::size_t>(priority)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(std::string label) {
  return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Serial, std::move(label), Priority::Default));
}

std::shared_ptr<DispatchQueue> DispatchQueue::makeConcurrent(std::string label) {
  return std::shared_ptr<DispatchQueue>(
      new DispatchQueue(Kind::Concurrent, std::move(label), Priority::Default));
}

void DispatchQueue::once(std::once_flag& flag, const Block& block) {
  std::call_once(flag, block);
}

// Every path marks the thread with Running while the block runs, which is what isCurrent and
// checkNotReentrant rely on.
void DispatchQueue::async(Block block, CallSite site) {
  switch (kind_) {
    case Kind::Main:
      RunLoop::main()->post(
          [this, block = std::move(block)] {
            Running running(this);
            block();
          },
          RunLoop::kCommonModes, site);
      return;
    case Kind::Global:
      ThreadPool::shared().submit(priority_, [this, block = std::move(block)] {
        Running running(this);
        block();
      });
      return;
    case Kind::Serial:
    case Kind::Concurrent:
      // An item with no gate: launch submits it to the pool rather than opening a gate.
      enqueue(Item{std::move(block), false, nullptr, RunLoop::PendingWork()});
      return;
  }
}

void DispatchQueue::sync(const Block& block, CallSite site) {
  switch (kind_) {
    case Kind::Main:
      syncOnMain(block, site);
      return;
    // A global sync runs inline on the caller's thread. It has no ordering against other blocks of
    // the same global queue.
    case Kind::Global: {
      Running running(this);
      block();
      return;
    }
    case Kind::Serial:
    case Kind::Concurrent:
      syncPrivate(block, false);
      return;
  }
}

void DispatchQueue::barrierAsync(Block block, CallSite site) {
  // Serial blocks already run alone, so only a private concurrent queue needs a barrier item.
  if (kind_ != Kind::Concurrent) return async(std::move(block), site);
  enqueue(Item{std::move(block), true, nullptr, RunLoop::PendingWork()});
}

void DispatchQueue::barrierSync(const Block& block, CallSite site) {
  if (kind_ != Kind::Concurrent) return sync(block, site);
  syncPrivate(block, true);
}

// Delayed blocks of other queues wait on delayLoop's timer and are then queued with async. The
// captured shared_from_this keeps the queue alive until the delay fires.
void DispatchQueue::after(double delay, Block block, CallSite site) {
  if (kind_ == Kind::Main) {
    RunLoop::main()->performAfter(
        delay,
        [this, block = std::move(block)] {
          Running running(this);
          block();
        },
        RunLoop::kCommonModes, site);
    return;
  }
  delayLoop()->performAfter(
      delay, [self = shared_from_this(), block = std::move(block), site] { self->async(block, site); },
      RunLoop::kCommonModes);
}

bool DispatchQueue::isCurrent() const {
  // The main queue is judged by thread, not by marks, so main-thread code outside any block counts
  // as current.
  if (kind_ == Kind::Main) return RunLoop::isMainThread();
  return Running::runs(this);
}

void DispatchQueue::assertCurrent() const {
  if (!isCurrent()) throw ContractViolation("expected to run on queue '" + label_ + "'");
}

// Startable items are chosen under the lock but launched after it is released, because launch
// opens gates and submits pool work.
void DispatchQueue::enqueue(Item item) {
  std::vector<Item> startable;
  {
    MutexLock lock(mutex_);
    pending_.push_back(std::move(item));
    startable = takeStartable();
  }
  launch(std::move(startable));
}

// Example for a concurrent queue with pending [A, B, barrier C, D] and nothing running. A starts
// (running_ 1) and B starts (running_ 2). C is exclusive while running_ > 0, so the loop stops.
// Once A and B release, C starts alone and D waits for C. On a serial queue every item is
// exclusive, so at most one runs.
std::vector<DispatchQueue::Item> DispatchQueue::takeStartable() {
  std::vector<Item> startable;
  while (!pending_.empty()) {
    const bool exclusive = isExclusive(pending_.front());
    if (exclusive ? running_ > 0 : exclusiveRunning_) break;
    ++running_;
    exclusiveRunning_ = exclusive;
    startable.push_back(std::move(pending_.front()));
    pending_.pop_front();
    // Nothing may start beside an exclusive item, even one that is not exclusive.
    if (exclusive) break;
  }
  return startable;
}

// A sync item's turn is given by opening its gate, and the waiting caller then runs the block on
// its own thread.
void DispatchQueue::launch(std::vector<Item> items) {
  for (auto& item : items) {
    if (item.gate) {
      item.gate->openUp();
      continue;
    }
    ThreadPool::shared().submit(priority_, [self = shared_from_this(), item = std::move(item)]() mutable {
      self->drain(std::move(item));
    });
  }
}

// A block that becomes ready when one ends runs next on the same thread: a serial queue's run of
// blocks then costs no hand-over to another thread (and no wait for it to be scheduled) per block.
void DispatchQueue::drain(Item item) {
  // Takes the first gate-less ready item to run on this thread. Sync items and any other ready
  // items are launched.
  std::optional<Item> current(std::move(item));
  while (current) {
    std::vector<Item> startable = run(*current);
    current.reset();
    const auto next =
        std::find_if(startable.begin(), startable.end(), [](const Item& ready) { return !ready.gate; });
    if (next != startable.end()) {
      current.emplace(std::move(*next));
      startable.erase(next);
    }
    launch(std::move(startable));
  }
}

// The Running mark ends before release, so blocks started from here do not see this queue as
// current through this item.
std::vector<DispatchQueue::Item> DispatchQueue::run(Item& item) {
  const bool exclusive = isExclusive(item);
  try {
    Running running(this);
    item.block();
  } catch (...) {
    finished(exclusive);
    throw;
  }
  return release(exclusive);
}

// Returns the items this block's end lets start; the caller launches them outside the lock.
std::vector<DispatchQueue::Item> DispatchQueue::release(bool exclusive) {
  MutexLock lock(mutex_);
  --running_;
  if (exclusive) exclusiveRunning_ = false;
  return takeStartable();
}

void DispatchQueue::finished(bool exclusive) {
  launch(release(exclusive));
}

bool DispatchQueue::isExclusive(const Item& item) const {
  return kind_ == Kind::Serial || item.barrier;
}

void DispatchQueue::syncOnMain(const Block& block, CallSite site) {
  if (RunLoop::isMainThread())
    throw ContractViolation("sync into the main queue from the main thread would deadlock");
  // The lambda captures done, error and block by reference. That holds because this frame waits on
  // done until the lambda has finished with them.
  Gate done;
  std::exception_ptr error;
  RunLoop::main()->post(
      [&] {
        {
          Running running(this);
          try {
            block();
          } catch (...) {
            error = std::current_exception();
          }
        }
        // Opened after the mark ends and after error is set, so the caller sees error once wait
        // returns.
        done.openUp();
      },
      RunLoop::kCommonModes, site);
  done.wait();
  if (error) std::rethrow_exception(error);
}

void DispatchQueue::syncPrivate(const Block& block, bool barrier) {
  checkNotReentrant();
  // A sync item carries no block, only a gate. When its turn comes, the caller runs the block
  // itself on its own thread.
  Item item{nullptr, barrier, std::make_shared<Gate>(), std::nullopt};
  const auto gate = item.gate;
  const bool exclusive = isExclusive(item);
  enqueue(std::move(item));
  gate->wait();
  struct Release {
    DispatchQueue& queue;
    bool exclusive;
    ~Release() { queue.finished(exclusive); }
  } release{*this, exclusive};
  Running running(this);
  block();
}

// For a private queue this means any mark of this queue on the calling thread, nested or not.
void DispatchQueue::checkNotReentrant() const {
  if (isCurrent())
    throw ContractViolation("sync into queue '" + label_ + "' from one of its own blocks would deadlock");
}

}  // namespace pf
