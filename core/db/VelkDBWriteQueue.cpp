#include "core/db/VelkDBWriteQueue.h"

#include <utility>
#include <vector>

#include "core/db/VelkDBHelper.h"
#include "core/db/VelkDBKeptConnection.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MutexLock.h"

namespace {

struct QueuedWrite {
  VelkDBWriteQueue::Write work;
  VelkDBWriteQueue::Done done;
};

struct CommittedWrite {
  VelkDBWriteQueue::Done done;
  bool written = false;
};

}  // namespace

struct VelkDBWriteQueue::State {
  explicit State(std::shared_ptr<VelkDBHelper> store) : kept(std::move(store)) {}

  VelkDBKeptConnection kept;
  pf::Mutex mutex;
  std::vector<QueuedWrite> pending GUARDED_BY(mutex);
  // A drain is queued or running: writes handed over meanwhile join its next transaction.
  bool draining GUARDED_BY(mutex) = false;
  std::vector<CommittedWrite> committed GUARDED_BY(mutex);
  bool deliveryPosted GUARDED_BY(mutex) = false;

  bool commitOne(const Write& work) {
    bool undone = false;
    const bool ended =
        kept.queueInTransaction([&](VelkDBHelper& db, bool& rollback) { rollback = undone = !work(db); });
    return ended && !undone;
  }

  // One transaction for the batch; when it fails, each write alone, so one bad row spoils no other.
  std::vector<bool> commit(const std::vector<QueuedWrite>& batch) {
    bool undone = false;
    const bool ended = kept.queueInTransaction([&](VelkDBHelper& db, bool& rollback) {
      for (const QueuedWrite& item : batch) {
        if (!item.work(db)) {
          rollback = undone = true;
          return;
        }
      }
    });
    if (ended && !undone) return std::vector<bool>(batch.size(), true);
    if (batch.size() == 1) return {false};
    std::vector<bool> written;
    for (const QueuedWrite& item : batch) written.push_back(commitOne(item.work));
    return written;
  }

  static void drain(const std::shared_ptr<State>& state) {
    for (;;) {
      std::vector<QueuedWrite> batch;
      {
        pf::MutexLock lock(state->mutex);
        if (state->pending.empty()) {
          state->draining = false;
          return;
        }
        batch.swap(state->pending);
      }
      const std::vector<bool> written = state->commit(batch);
      pf::MutexLock lock(state->mutex);
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].done) state->committed.push_back({std::move(batch[i].done), written[i]});
      }
      if (state->committed.empty() || state->deliveryPosted) continue;
      state->deliveryPosted = true;
      pf::DispatchQueue::main()->async([state] { state->deliver(); });
    }
  }

  void deliver() {
    std::vector<CommittedWrite> due;
    {
      pf::MutexLock lock(mutex);
      due.swap(committed);
      deliveryPosted = false;
    }
    for (CommittedWrite& write : due) write.done(write.written);
  }
};

VelkDBWriteQueue::VelkDBWriteQueue(std::shared_ptr<VelkDBHelper> store)
    : state_(std::make_shared<State>(std::move(store))),
      queue_(pf::DispatchQueue::makeSerial("store writes")) {}

VelkDBWriteQueue::~VelkDBWriteQueue() {
  queue_->sync([] {});
}

void VelkDBWriteQueue::write(Write work, Done done) {
  pf::MutexLock lock(state_->mutex);
  state_->pending.push_back({std::move(work), std::move(done)});
  if (state_->draining) return;
  state_->draining = true;
  queue_->async([state = state_] { State::drain(state); });
}

bool VelkDBWriteQueue::writeNow(const Write& work) {
  // Inside another writeNow's work: part of its transaction.
  if (queue_->isCurrent()) return state_->commitOne(work);
  bool written = false;
  // Behind the drain of every write handed over before, which sync waits for.
  queue_->sync([&] { written = state_->commitOne(work); });
  return written;
}

void VelkDBWriteQueue::flush() {
  if (!queue_->isCurrent()) queue_->sync([] {});
  state_->deliver();
}
