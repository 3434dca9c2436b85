/*
 * Exercises OperationQueue with plain block operations and two test subclasses: GatedOperation,
 * which blocks in main() on a shared future the test releases, and TransferOperation, which stays
 * executing after main() until finish() is called. Tests hold operations at a gate or keep the
 * queue suspended so that counts and states can be read at a known point, then release them and
 * wait for the queue to drain. Together they cover the width limit, suspension, cancellation,
 * asynchronous operations, dependency order and the rules for adding and starting an operation.
 */
#include "platform/foundation/OperationQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"

namespace {

using pf::Operation;
using pf::OperationQueue;
using testing::ElementsAre;
using namespace std::chrono_literals;

// Waits (in real time, bounded) for something another thread will make true.
bool eventually(const std::function<bool()>& condition) {
  // Polls with yield rather than sleeping, so the change is noticed quickly; after 10 real seconds
  // it answers false and the ASSERT around it fails instead of hanging.
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}

// Blocks in main() until the gate opens, noting whether it was cancelled meanwhile.
class GatedOperation : public Operation {
 public:
  explicit GatedOperation(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  void main() override {
    started = true;
    gate_.wait();
    // Read only after the gate opens, so a cancel issued while main() was blocked is seen here.
    sawCancel = isCancelled();
  }
  std::atomic<bool> started = false;
  std::atomic<bool> sawCancel = false;

 private:
  std::shared_future<void> gate_;
};

// Stays executing after main() until someone calls finish().
class TransferOperation : public Operation {
 public:
  // Answering true means main() returning does not finish the operation, so it keeps its slot in
  // the width until finish() is called, as the asynchronous test checks.
  bool isAsynchronous() const override { return true; }
  void main() override { mainReturned = true; }
  using Operation::finish;
  std::atomic<bool> mainReturned = false;
};

TEST(OperationQueueTest, NeverRunsMoreThanItsWidth) {
  auto queue = std::make_shared<OperationQueue>();
  queue->setMaxConcurrentOperationCount(2);
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<int> running = 0;
  std::atomic<int> started = 0;
  std::atomic<int> peak = 0;
  for (int i = 0; i < 8; ++i) {
    queue->addOperationWithBlock([&, gate] {
      const int now = ++running;
      ++started;
      int seen = peak;
      // Raises peak to now only while now is larger; a failed exchange reloads seen, so concurrent
      // starts can never lower the recorded peak.
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      gate.wait();
      --running;
    });
  }
  // Counted as the queue starts them, whenever their threads get to run them.
  EXPECT_EQ(queue->runningOperationCount(), 2u);

  ASSERT_TRUE(eventually([&] { return started == 2; }));
  // All eight are still counted: two running and blocked at the gate, six waiting for a slot.
  EXPECT_EQ(queue->operationCount(), 8u);
  open.set_value();
  queue->waitUntilAllOperationsAreFinished();

  EXPECT_EQ(started, 8);
  // Eight operations through a width of two never had more than two inside the block at once.
  EXPECT_EQ(peak, 2);
  EXPECT_EQ(queue->operationCount(), 0u);
  EXPECT_EQ(queue->runningOperationCount(), 0u);
}

TEST(OperationQueueTest, SuspendedQueueStartsNothingNew) {
  auto queue = std::make_shared<OperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  std::promise<void> open;
  auto running = std::make_shared<GatedOperation>(open.get_future().share());
  queue->addOperation(running);
  ASSERT_TRUE(eventually([&] { return running->started.load(); }));

  // Suspended only after the first has started, so it keeps running while the one added next is
  // held back.
  queue->setSuspended(true);
  std::atomic<int> ran = 0;
  auto waiting = std::make_shared<Operation>([&] { ++ran; });
  queue->addOperation(waiting);
  EXPECT_EQ(queue->runningOperationCount(), 1u);
  open.set_value();
  running->waitUntilFinished();

  EXPECT_TRUE(queue->isSuspended());
  // Finishing the running operation frees the slot, yet the suspended queue leaves the waiting one
  // untouched.
  EXPECT_FALSE(waiting->isExecuting() || waiting->isFinished());
  EXPECT_EQ(ran, 0);

  queue->setSuspended(false);
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, 1);
}

TEST(OperationQueueTest, CancelAllStopsWaitingOperationsAndTellsTheRunningOne) {
  auto queue = std::make_shared<OperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  std::promise<void> open;
  auto first = std::make_shared<GatedOperation>(open.get_future().share());
  std::atomic<int> ran = 0;
  std::atomic<int> completions = 0;
  std::vector<std::shared_ptr<Operation>> all = {first};
  for (int i = 0; i < 4; ++i) all.push_back(std::make_shared<Operation>([&] { ++ran; }));
  for (auto& operation : all) {
    operation->setCompletionBlock([&] { ++completions; });
    queue->addOperation(operation);
  }
  ASSERT_TRUE(eventually([&] { return first->started.load(); }));

  // Cancelled while the first is blocked and four wait: the waiting ones finish without running
  // their blocks, and the first sees isCancelled once the gate opens.
  queue->cancelAllOperations();
  open.set_value();
  queue->waitUntilAllOperationsAreFinished();

  EXPECT_TRUE(first->sawCancel);
  EXPECT_EQ(ran, 0);
  // Completion blocks still run for all five, cancelled or not.
  EXPECT_EQ(completions, 5);
  for (auto& operation : all) EXPECT_TRUE(operation->isFinished() && operation->isCancelled());
}

TEST(OperationQueueTest, AsynchronousOperationHoldsItsPlaceUntilItFinishes) {
  auto queue = std::make_shared<OperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  auto transfer = std::make_shared<TransferOperation>();
  std::atomic<bool> nextRan = false;
  auto next = std::make_shared<Operation>([&] { nextRan = true; });
  queue->addOperation(transfer);
  queue->addOperation(next);
  ASSERT_TRUE(eventually([&] { return transfer->mainReturned.load(); }));

  EXPECT_TRUE(transfer->isExecuting());
  EXPECT_FALSE(next->isExecuting() || next->isFinished());

  // finish() is called from another thread, and only then does the next operation get the single
  // slot.
  std::thread([&] { transfer->finish(); }).join();
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(transfer->isFinished());
  EXPECT_TRUE(nextRan);
}

TEST(OperationQueueTest, DependenciesDecideTheOrder) {
  auto queue = std::make_shared<OperationQueue>();
  // Both are added while the queue is suspended; older goes in first but depends on newer, so only
  // the dependency can put newer ahead.
  queue->setSuspended(true);
  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](const char* name) {
    return std::make_shared<Operation>([&, name] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    });
  };
  auto older = record("older");
  auto newer = record("newer");
  older->addDependency(newer);
  queue->addOperation(older);
  queue->addOperation(newer);

  queue->setSuspended(false);
  queue->waitUntilAllOperationsAreFinished();

  EXPECT_THAT(order, ElementsAre("newer", "older"));
}

TEST(OperationQueueTest, AnOperationJoinsOneQueueAndStartsOnce) {
  auto queue = std::make_shared<OperationQueue>();
  auto other = std::make_shared<OperationQueue>();
  auto operation = std::make_shared<Operation>([] {});
  queue->addOperation(operation);
  // An operation can be added once, to one queue: adding it again to the same or another queue
  // throws ContractViolation, as do starting it by hand after it finished and adding nullptr.
  EXPECT_THROW(queue->addOperation(operation), pf::ContractViolation);
  EXPECT_THROW(other->addOperation(operation), pf::ContractViolation);
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_THROW(operation->start(), pf::ContractViolation);
  EXPECT_THROW(other->addOperation(nullptr), pf::ContractViolation);
}

}  // namespace
