#include "platform/foundation/Uuid.h"

#include <uuid/uuid.h>

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pf {

static_assert(sizeof(uuid_t) == 16);

namespace {

// Bumped in a forked child: a buffer filled before the fork must not give the child the parent's ids.
std::atomic<unsigned> uuidForks{0};

// Random bytes taken from the kernel a few thousand at a time: a system call per id was most of the
// time of giving 10,000 synced records their ids.
struct UuidRandomBytes {
  std::array<std::uint8_t, 4096> bytes{};
  std::size_t used = bytes.size();
  unsigned forks = 0;

  bool take(std::uint8_t* out, std::size_t count) {
    const unsigned now = uuidForks.load();
    if (used + count > bytes.size() || forks != now) {
      std::size_t filled = 0;
      while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filled += static_cast<std::size_t>(got);
      }
      used = 0;
      forks = now;
    }
    std::memcpy(out, bytes.data() + used, count);
    // Spent bytes do not stay in memory.
    std::memset(bytes.data() + used, 0, count);
    used += count;
    return true;
  }
};

}  // namespace

Uuid Uuid::random() {
  static const bool watchingForks = [] {
    return ::pthread_atfork(nullptr, nullptr, [] { uuidForks.fetch_add(1); }) == 0;
  }();
  thread_local UuidRandomBytes random;
  Uuid uuid;
  if (!watchingForks || !random.take(uuid.bytes_.data(), uuid.bytes_.size())) {
    uuid_t raw;
    uuid_generate_random(raw);
    std::copy(std::begin(raw), std::end(raw), uuid.bytes_.begin());
    return uuid;
  }
  // Version 4, variant 1, as uuid_generate_random makes them.
  uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);
  uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);
  return uuid;
}

std::string Uuid::text() const {
  uuid_t raw;
  std::copy(bytes_.begin(), bytes_.end(), std::begin(raw));
  char out[37];
  uuid_unparse_upper(raw, out);
  return out;
}

std::string Uuid::dashless() const {
  std::string out = text();
  std::erase(out, '-');
  return out;
}

}  // namespace pf
