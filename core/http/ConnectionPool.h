#pragma once
// The process-wide pool of server connections that requests share (HTTP keep-alive): the records, the
// counters that number connections and requests, and the count of streams now scheduled, which the
// network activity indicator follows. Every operation takes the pool's mutex itself, so a record
// changes only inside the pool. Streams are never closed under it: removeExpired hands them back for
// closing after it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/http/ConnectionRecord.h"
#include "platform/foundation/Mutex.h"

namespace core {

class ConnectionPool {
 public:
  static ConnectionPool& shared();

  // What a request attaches to: the record it now uses, and the stream the record kept for reuse.
  struct Attachment {
    std::shared_ptr<ConnectionRecord> record;
    std::shared_ptr<pf::HttpReadStream> setAside;
  };
  struct Server {
    std::string scheme;
    std::string host;
    int port = 0;
  };
  // Keeps the request's own record when it is still idle in the pool for the same server and not
  // expired, else takes the last idle one for the server, else opens a new one; marks it used by
  // requestNumber with the stream.
  Attachment attach(const std::shared_ptr<ConnectionRecord>& current, const Server& server,
                    unsigned requestNumber, std::shared_ptr<pf::HttpReadStream> stream, double now)
      EXCLUDES(mutex_);
  // The request is done with the record: idle until `expires`.
  void release(const std::shared_ptr<ConnectionRecord>& record, double expires) EXCLUDES(mutex_);
  void setExpiry(const std::shared_ptr<ConnectionRecord>& record, double expires) EXCLUDES(mutex_);
  // The record is not offered again.
  void drop(const std::shared_ptr<ConnectionRecord>& record) EXCLUDES(mutex_);
  std::optional<int> idOf(const std::shared_ptr<ConnectionRecord>& record) const EXCLUDES(mutex_);
  bool holds(int connectionId) const EXCLUDES(mutex_);
  // Drops idle records whose "expires" is not in the future (or missing); answers their streams.
  std::vector<std::shared_ptr<pf::HttpReadStream>> removeExpired(double now) EXCLUDES(mutex_);
  // Request numbers start at 1.
  unsigned nextRequestNumber() EXCLUDES(mutex_);

  // One more stream scheduled; true when the activity indicator is to show.
  bool streamScheduled() EXCLUDES(mutex_);
  // One stream less; true when it was the last and the indicator is to hide.
  bool streamUnscheduled() EXCLUDES(mutex_);
  bool hasOpenStreams() const EXCLUDES(mutex_);
  void setShouldUpdateNetworkActivityIndicator(bool shouldUpdate) EXCLUDES(mutex_);

 private:
  std::shared_ptr<ConnectionRecord> lastIdleRecord(const Server& server) const REQUIRES(mutex_);
  std::shared_ptr<ConnectionRecord> addRecord(const Server& server) REQUIRES(mutex_);
  bool containsLocked(const std::shared_ptr<ConnectionRecord>& record) const REQUIRES(mutex_);

  mutable pf::Mutex mutex_;
  std::vector<std::shared_ptr<ConnectionRecord>> records_ GUARDED_BY(mutex_);
  int lastConnectionNumber_ GUARDED_BY(mutex_) = 0;
  unsigned lastRequestNumber_ GUARDED_BY(mutex_) = 0;
  unsigned openStreamCount_ GUARDED_BY(mutex_) = 0;
  bool shouldUpdateNetworkActivityIndicator_ GUARDED_BY(mutex_) = true;
};

}  // namespace core
