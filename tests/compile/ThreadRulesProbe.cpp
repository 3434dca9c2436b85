// Must not compile: a thread rule broken twice, which the build is to refuse (see the test that builds
// it in tests/CMakeLists.txt).
#include "platform/foundation/MutexLock.h"

namespace {

class ThreadRulesProbe {
 public:
  void addUnlocked() { ++count_; }
  void addTwice() EXCLUDES(mutex_) {
    pf::MutexLock lock(mutex_);
    add();
  }
  void add() EXCLUDES(mutex_) {
    pf::MutexLock lock(mutex_);
    ++count_;
  }

 private:
  pf::Mutex mutex_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

void threadRulesProbe() {
  ThreadRulesProbe probe;
  probe.addUnlocked();
  probe.addTwice();
}
