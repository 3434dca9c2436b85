/*
 * Tracks reusable HTTP connections as records keyed by scheme, host and port. attach gives a
 * request its current record if that is still valid, else the newest idle one for the server, else
 * a new one, and swaps in the request's stream. release and setExpiry mark a record idle until a
 * time; drop and removeExpired take records out. The pool also numbers requests and counts
 * scheduled streams for the activity indicator. One mutex guards everything; lastIdleRecord,
 * addRecord and containsLocked expect it held.
 */
#include "core/http/ConnectionPool.h"

#include <algorithm>

#include "platform/foundation/MutexLock.h"

namespace core {

ConnectionPool& ConnectionPool::shared() {
  // Never destroyed: streams kept for reuse must not close during exit, after the platform's own
  // process-wide state is gone.
  static ConnectionPool* const pool = new ConnectionPool;
  return *pool;
}

ConnectionPool::Attachment ConnectionPool::attach(const std::shared_ptr<ConnectionRecord>& current,
                                                  const Server& server, unsigned requestNumber,
                                                  std::shared_ptr<pf::HttpReadStream> stream, double now) {
  pf::MutexLock lock(mutex_);
  Attachment attached;
  // The current record is kept only if it is for the same server, unexpired, not used by a request
  // and still in the pool. An expired one for the same server is removed here.
  if (current) {
    const bool sameServer =
        current->host == server.host && current->scheme == server.scheme && current->port == server.port;
    const bool expired = current->expires && *current->expires < now;
    if (sameServer && expired) std::erase(records_, current);
    if (sameServer && !expired && !current->request && containsLocked(current)) attached.record = current;
  }
  if (!attached.record) attached.record = lastIdleRecord(server);
  // setAside is the stream a reused record held before, returned to the caller because the record
  // takes the new stream; a new record has none.
  if (attached.record) attached.setAside = attached.record->stream;
  if (!attached.record) attached.record = addRecord(server);
  // A set request marks the record busy, so lastIdleRecord and removeExpired pass over it until
  // release or drop.
  attached.record->request = requestNumber;
  attached.record->stream = std::move(stream);
  return attached;
}

void ConnectionPool::release(const std::shared_ptr<ConnectionRecord>& record, double expires) {
  pf::MutexLock lock(mutex_);
  // Clearing request makes the record idle again, so attach can reuse it.
  record->request.reset();
  record->expires = expires;
}

void ConnectionPool::setExpiry(const std::shared_ptr<ConnectionRecord>& record, double expires) {
  pf::MutexLock lock(mutex_);
  record->expires = expires;
}

void ConnectionPool::drop(const std::shared_ptr<ConnectionRecord>& record) {
  pf::MutexLock lock(mutex_);
  record->request.reset();
  // Comparison is by pointer, so only this record instance is removed.
  std::erase(records_, record);
}

std::optional<int> ConnectionPool::idOf(const std::shared_ptr<ConnectionRecord>& record) const {
  pf::MutexLock lock(mutex_);
  return record->id;
}

bool ConnectionPool::holds(int connectionId) const {
  pf::MutexLock lock(mutex_);
  return std::any_of(records_.begin(), records_.end(),
                     [&](const std::shared_ptr<ConnectionRecord>& record) { return record->id == connectionId; });
}

std::vector<std::shared_ptr<pf::HttpReadStream>> ConnectionPool::removeExpired(double now) {
  pf::MutexLock lock(mutex_);
  std::vector<std::shared_ptr<pf::HttpReadStream>> closing;
  std::erase_if(records_, [&](const std::shared_ptr<ConnectionRecord>& record) {
    // Busy records and those whose expiry is still ahead stay. An idle record with no expiry is
    // removed. Its stream is returned rather than closed here.
    if (record->request || (record->expires && *record->expires > now)) return false;
    if (record->stream) closing.push_back(record->stream);
    return true;
  });
  return closing;
}

unsigned ConnectionPool::nextRequestNumber() {
  pf::MutexLock lock(mutex_);
  return ++lastRequestNumber_;
}

bool ConnectionPool::streamScheduled() {
  pf::MutexLock lock(mutex_);
  // Every schedule counts, but the answer only passes on whether the indicator is being updated.
  ++openStreamCount_;
  return shouldUpdateNetworkActivityIndicator_;
}

bool ConnectionPool::streamUnscheduled() {
  pf::MutexLock lock(mutex_);
  const unsigned before = openStreamCount_;
  if (openStreamCount_ > 0) --openStreamCount_;
  // True only when the count goes from one to none while the indicator is updated; an unschedule
  // at zero leaves the count at zero.
  return before == 1 && shouldUpdateNetworkActivityIndicator_;
}

bool ConnectionPool::hasOpenStreams() const {
  pf::MutexLock lock(mutex_);
  return openStreamCount_ > 0;
}

void ConnectionPool::setShouldUpdateNetworkActivityIndicator(bool shouldUpdate) {
  pf::MutexLock lock(mutex_);
  shouldUpdateNetworkActivityIndicator_ = shouldUpdate;
}

std::shared_ptr<ConnectionRecord> ConnectionPool::lastIdleRecord(const Server& server) const {
  std::shared_ptr<ConnectionRecord> found;
  // The loop keeps the last match, so the most recently added idle record for the server wins.
  for (const auto& record : records_) {
    if (!record->request && record->scheme == server.scheme && record->host == server.host &&
        record->port == server.port) {
      found = record;
    }
  }
  return found;
}

std::shared_ptr<ConnectionRecord> ConnectionPool::addRecord(const Server& server) {
  auto record = std::make_shared<ConnectionRecord>();
  // The counter is incremented under the mutex, so each new record gets a number not handed out
  // before.
  record->id = ++lastConnectionNumber_;
  record->scheme = server.scheme;
  record->host = server.host;
  record->port = server.port;
  records_.push_back(record);
  return record;
}

bool ConnectionPool::containsLocked(const std::shared_ptr<ConnectionRecord>& record) const {
  // Membership is by pointer identity: a record with equal fields but another instance does not
  // count.
  return std::find(records_.begin(), records_.end(), record) != records_.end();
}

}  // namespace core
