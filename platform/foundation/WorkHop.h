#pragma once
// Work handed off the caller's thread and its answer handed back: the work runs on a queue (the
// global one unless told), and its answer, or its failure, runs on the reply queue (the main queue
// unless told) only while the owner that asked still lives and still wants it (a load or a layout
// it started is still the current one). An answer no one takes is let go on the work queue, as a
// large one takes long to take apart. Work that throws is a failure: logged and told to the owner
// under the same conditions, so whoever waits on the answer (a spinner) always hears how it ended.
// A job on a queue counts as in flight (RunLoop::PendingWork) while it waits and runs, so a virtual
// clock does not jump past it. Work that waits on nothing outside the process (reading a file, laying
// out) may also be counted until its answer is told or dropped: a main loop running in a mode that
// takes no queued tasks would otherwise see nothing in flight between the two, and a test sees when
// it is over.
//
//   WorkHop(self, [generation](const WebView& view) { return generation == view.generation_; })
//       .run([path] { return read(path); },
//            [](WebView& view, Page page) { view.show(std::move(page)); },
//            [](WebView& view, const HopFailure& failure) { view.fail(failure.description); });
//
// Thread rules: made and run on the reply queue's thread; the work runs on the work queue; the
// `wanted` check, the answer and the failure on the reply queue.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/foundation/CallSite.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TypeName.h"

namespace pf {

// What hopped work threw: its words and its type's name, for the log; a person is told in the
// words of whatever failed.
struct HopFailure {
  std::string description;
  std::string typeName;
};

template <typename Owner>
class WorkHop {
 public:
  // Whether the owner still wants the answer; empty: as long as it lives.
  using Wanted = std::function<bool(const Owner&)>;

  explicit WorkHop(const std::shared_ptr<Owner>& owner, Wanted wanted = {})
      : owner_(owner), wanted_(std::move(wanted)) {}

  WorkHop& workingOn(std::shared_ptr<DispatchQueue> queue) {
    workQueue_ = std::move(queue);
    return *this;
  }
  WorkHop& replyingOn(std::shared_ptr<DispatchQueue> queue) {
    replyQueue_ = std::move(queue);
    return *this;
  }
  WorkHop& countedInFlight() {
    counted_ = true;
    return *this;
  }

  // work() runs on the work queue; then reply(owner, result) (reply(owner) for work answering
  // nothing) or failed(owner, failure) runs on the reply queue, if the owner still wants it.
  template <typename Work, typename Reply, typename Failed>
  void run(Work work, Reply reply, Failed failed, CallSite site = CallSite::here()) {
    using Result = std::invoke_result_t<Work&>;
    auto answer = std::make_shared<Answer<Result>>();
    std::optional<RunLoop::PendingWork> inFlight;
    if (counted_) inFlight.emplace();
    workQueue_->async(
        [answer, work = std::move(work), reply = std::move(reply), failed = std::move(failed), owner = owner_,
         wanted = wanted_, workQueue = workQueue_, replyQueue = replyQueue_, inFlight = std::move(inFlight),
         site]() mutable {
          answer->take(work);
          replyQueue->async(
              [answer = std::move(answer), reply = std::move(reply), failed = std::move(failed),
               owner = std::move(owner), wanted = std::move(wanted), workQueue = std::move(workQueue),
               inFlight = std::move(inFlight)]() mutable {
                const auto self = owner.lock();
                if (self && (!wanted || wanted(*self))) return answer->tell(*self, reply, failed);
                // The last hold on a large answer is let go off this thread.
                workQueue->async([dropped = std::move(answer)] {});
              },
              site);
        },
        site);
  }

 private:
  template <typename Result>
  struct Answer {
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
    std::optional<HopFailure> failure;

    template <typename Work>
    void take(Work& work) {
      try {
        if constexpr (std::is_void_v<Result>) {
          work();
          value.emplace(true);
        } else {
          value.emplace(work());
        }
      } catch (const std::exception& e) {
        failure = HopFailure{e.what(), readableTypeName(typeid(e))};
      } catch (...) {
        failure = HopFailure{"work off the main thread failed", "an unknown type"};
      }
      if (failure)
        logf("Work handed off the main thread failed: %s: %s", failure->typeName, failure->description);
    }

    template <typename Reply, typename Failed>
    void tell(Owner& owner, Reply& reply, Failed& failed) {
      if (failure) return failed(owner, *failure);
      if constexpr (std::is_void_v<Result>) {
        reply(owner);
      } else {
        reply(owner, std::move(*value));
      }
    }
  };

  std::weak_ptr<Owner> owner_;
  Wanted wanted_;
  std::shared_ptr<DispatchQueue> workQueue_ = DispatchQueue::global();
  std::shared_ptr<DispatchQueue> replyQueue_ = DispatchQueue::main();
  bool counted_ = false;
};

}  // namespace pf
