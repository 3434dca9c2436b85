#include "core/db/VelkDBWriteQueue.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "core/db/VelkDBHelper.h"
#include "core/db/VelkDBKeptConnection.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"

namespace core {

namespace {

struct QueuedWrite {
  VelkDBWriteQueue::Write work;  // none: only waits for the writes before it
  VelkDBWriteQueue::Done done;
  std::thread::id from;
};

struct CommittedWrite {
  VelkDBWriteQueue::Done done;
  bool written = false;
};

// Completions run in one turn of the main loop before the rest wait for the next: a large batch's
// would otherwise hold the loop, and every tap, for as long as all of them take.
constexpr std::chrono::milliseconds kCompletionsPerTurn{8};

}  // namespace

struct VelkDBWriteQueue::State {
  explicit State(std::shared_ptr<VelkDBHelper> store)
      : kept(std::move(store)), queue(pf::DispatchQueue::makeSerial("store writes")) {}

  VelkDBKeptConnection kept;
  const std::shared_ptr<pf::DispatchQueue> queue;
  pf::Mutex mutex;
  std::vector<QueuedWrite> pending GUARDED_BY(mutex);
  // A drain is queued or running: writes handed over meanwhile join its next transaction.
  bool draining GUARDED_BY(mutex) = false;
  std::deque<CommittedWrite> committed GUARDED_BY(mutex);
  bool deliveryPosted GUARDED_BY(mutex) = false;

  // The write in a transaction of its own, or a savepoint of the one under way. A write that throws
  // failed: its changes are undone like a false one's, and it takes nothing else down with it.
  bool commitOne(const Write& work) {
    if (!work) return true;
    bool undone = false;
    try {
      const bool ended =
          kept.queueInTransaction([&](VelkDBHelper& db, bool& rollback) { rollback = undone = !work(db); });
      return ended && !undone;
    } catch (const std::exception& e) {
      pf::logf("store write failed: %@", e.what());
    } catch (...) {
      pf::logf("store write failed");
    }
    return false;
  }

  // One transaction for the batch, each write in a savepoint of it, so a failing one is undone alone
  // and every write runs once. When the transaction cannot commit, none of them is written. Nothing
  // escapes: the drain, and the destructor's wait, must go on to tell every write and clear `draining`.
  std::vector<bool> commit(const std::vector<QueuedWrite>& batch) {
    if (std::none_of(batch.begin(), batch.end(), [](const QueuedWrite& item) { return bool(item.work); }))
      return std::vector<bool>(batch.size(), true);
    if (batch.size() == 1) return {commitOne(batch.front().work)};
    std::vector<bool> written(batch.size(), false);
    bool ended = false;
    try {
      ended = kept.queueInTransaction([&](VelkDBHelper&, bool&) {
        for (std::size_t i = 0; i < batch.size(); ++i) written[i] = commitOne(batch[i].work);
      });
    } catch (const std::exception& e) {
      pf::logf("store writes failed: %@", e.what());
    } catch (...) {
      pf::logf("store writes failed");
    }
    if (!ended) std::fill(written.begin(), written.end(), false);
    return written;
  }

  // On the queue: commits the writes waiting that the first one's thread handed over, in one
  // transaction; false when none was waiting. Other threads' writes go into the next one, so the
  // transactions a thread's writes make do not depend on how other threads' writes fall among them.
  static bool commitPending(const std::shared_ptr<State>& state) {
    std::vector<QueuedWrite> batch;
    {
      pf::MutexLock lock(state->mutex);
      if (state->pending.empty()) return false;
      const std::thread::id from = state->pending.front().from;
      const auto others = std::stable_partition(state->pending.begin(), state->pending.end(),
                                                [&](const QueuedWrite& item) { return item.from == from; });
      batch.assign(std::make_move_iterator(state->pending.begin()), std::make_move_iterator(others));
      state->pending.erase(state->pending.begin(), others);
    }
    const std::vector<bool> written = state->commit(batch);
    pf::MutexLock lock(state->mutex);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (batch[i].done) state->committed.push_back({std::move(batch[i].done), written[i]});
    }
    if (!state->committed.empty() && !state->deliveryPosted) {
      state->deliveryPosted = true;
      postDelivery(state);
    }
    return true;
  }

  // One batch a block: a caller waiting on the queue (writeNow, flush) waits for one commit, not for
  // a stream of writes that keeps coming.
  static void drain(const std::shared_ptr<State>& state) {
    commitPending(state);
    pf::MutexLock lock(state->mutex);
    if (state->pending.empty()) {
      state->draining = false;
      return;
    }
    state->queue->async([state] { drain(state); });
  }

  static void postDelivery(const std::shared_ptr<State>& state) {
    pf::DispatchQueue::main()->async([state] { deliver(state, false); });
  }

  // Runs the completions due, all of them or a turn's share (then the rest in a turn posted after).
  static void deliver(const std::shared_ptr<State>& state, bool all) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      CommittedWrite next;
      {
        pf::MutexLock lock(state->mutex);
        if (state->committed.empty()) {
          state->deliveryPosted = false;
          return;
        }
        if (!all && std::chrono::steady_clock::now() - start > kCompletionsPerTurn) {
          postDelivery(state);
          return;
        }
        next = std::move(state->committed.front());
        state->committed.pop_front();
      }
      next.done(next.written);
    }
  }
};

VelkDBWriteQueue::VelkDBWriteQueue(std::shared_ptr<VelkDBHelper> store)
    : state_(std::make_shared<State>(std::move(store))), queue_(state_->queue) {}

VelkDBWriteQueue::~VelkDBWriteQueue() {
  queue_->sync([&] {
    while (State::commitPending(state_)) {
    }
  });
}

void VelkDBWriteQueue::afterWrites(Done done) {
  write(nullptr, std::move(done));
}

void VelkDBWriteQueue::write(Write work, Done done) {
  pf::MutexLock lock(state_->mutex);
  state_->pending.push_back({std::move(work), std::move(done), std::this_thread::get_id()});
  if (state_->draining) return;
  state_->draining = true;
  queue_->async([state = state_] { State::drain(state); });
}

bool VelkDBWriteQueue::writeNow(const Write& work) {
  // Inside another writeNow's work: part of its transaction.
  if (queue_->isCurrent()) return state_->commitOne(work);
  bool written = false;
  // After the writes handed over before: committed already, or still waiting, and committed first.
  queue_->sync([&] {
    while (State::commitPending(state_)) {
    }
    written = state_->commitOne(work);
  });
  return written;
}

void VelkDBWriteQueue::flush() {
  if (!queue_->isCurrent()) {
    queue_->sync([&] {
      while (State::commitPending(state_)) {
      }
    });
  }
  State::deliver(state_, true);
}

}  // namespace core
