#pragma once
// Writes to the object store that the asking thread does not wait for: each is handed to a serial queue
// of its own, and every write handed over while the one before was being committed goes into the next
// transaction, on a connection kept open (its statements stay prepared). A commit costs about as much
// for one row as for a hundred, so under a stream of writes the transactions grow instead of queueing
// up. Each write's completion runs on the main queue after its transaction has
// committed: what it reports is on disk. Each write runs once, in a savepoint of its transaction: one
// that answers false or throws is undone alone, told as not written, and takes no other write down
// with it; the queue goes on. A transaction holds the writes of one thread.
//
// Threads: write and writeNow from any thread, flush on the main thread (or while holding the main
// queue). Writes handed over by one thread run in that order; completions run in the order of their
// commits.

#include <functional>
#include <memory>

namespace pf {
class DispatchQueue;
}

namespace core {

class VelkDBHelper;

class VelkDBWriteQueue {
 public:
  // Runs inside the transaction, every store call of its thread on the kept connection; false (or a
  // throw) undoes it.
  using Write = std::function<bool(VelkDBHelper& db)>;
  // Whether the write is in the store.
  using Done = std::function<void(bool written)>;

  explicit VelkDBWriteQueue(std::shared_ptr<VelkDBHelper> store);
  // Waits for the writes handed over to commit; their completions still run on the main queue.
  ~VelkDBWriteQueue();
  VelkDBWriteQueue(const VelkDBWriteQueue&) = delete;
  VelkDBWriteQueue& operator=(const VelkDBWriteQueue&) = delete;

  void write(Write work, Done done = {});
  // A completion that runs once every write the calling thread handed over before it has committed;
  // it opens no transaction.
  void afterWrites(Done done);
  // Runs the work on the calling thread after every write handed over before it, in a transaction of
  // its own (inside another writeNow's work: a savepoint of its transaction), and answers whether it
  // was written; later writes wait for it.
  bool writeNow(const Write& work);
  // Waits until every write handed over has committed and runs the completions due now.
  void flush();

 private:
  struct State;
  const std::shared_ptr<State> state_;
  const std::shared_ptr<pf::DispatchQueue> queue_;
};

}  // namespace core
