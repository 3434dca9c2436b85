/*
 * Keeps parked sockets in one process-wide list, in parking order, behind a mutex. park, take and
 * discard each move the entries they drop into a local vector declared before the lock. The lock
 * is therefore released before those entries, and their sockets, are destroyed. removeStaleLocked
 * feeds the same vector.
 */
#include "platform/net/ConnectionPark.h"

#include <algorithm>

#include "platform/foundation/MutexLock.h"

namespace pf {

ConnectionPark& ConnectionPark::shared() {
  static ConnectionPark park;
  return park;
}

void ConnectionPark::park(int streamId, std::string server, std::unique_ptr<SocketConnection> connection,
                          std::uint64_t owner) {
  std::vector<Entry> closing;
  MutexLock lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->streamId == streamId) {
      closing.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  removeStaleLocked(closing);
  // At the cap the oldest entry, which sits at the front, makes room: with 32 parked, parking a
  // 33rd evicts the first one parked.
  if (entries_.size() >= kMaxParked) {
    closing.push_back(std::move(entries_.front()));
    entries_.erase(entries_.begin());
  }
  entries_.push_back(
      Entry{streamId, std::move(server), std::move(connection), owner, std::chrono::steady_clock::now()});
}

std::unique_ptr<SocketConnection> ConnectionPark::take(int streamId, const std::string& server) {
  std::vector<Entry> closing;
  std::unique_ptr<SocketConnection> connection;
  {
    MutexLock lock(mutex_);
    removeStaleLocked(closing);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.streamId == streamId && e.server == server; });
    if (it == entries_.end()) return nullptr;
    connection = std::move(it->connection);
    entries_.erase(it);
  }
  // The liveness check runs outside the lock, and a connection that fails it is destroyed on
  // return instead of being handed out.
  if (!connection->isIdleAndOpen()) return nullptr;
  return connection;
}

void ConnectionPark::discard(std::uint64_t owner) {
  std::vector<Entry> closing;
  MutexLock lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->owner == owner) {
      closing.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void ConnectionPark::removeStaleLocked(std::vector<Entry>& closing) {
  // Entries parked more than 300 seconds before now fall below this limit and are removed.
  const auto limit =
      std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(kMaxIdleSeconds));
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->parkedAt < limit) {
      closing.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pf
