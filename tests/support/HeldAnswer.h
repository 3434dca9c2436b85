#pragma once
// An answer a test's server holds until the test lets it go, and lets go at the latest when the holder
// ends (made after the server, it ends before the server is taken down). The server's handler holds
// it with hold().wait(), which counts the answers that really were held: reached the hold before the
// test let them go, and went on only once it did. A test says held() == 1 to show its hold held: with
// the hold left out of the handler, or let go before the answer came, it fails.

#include <atomic>
#include <future>
#include <memory>
#include <utility>

namespace pf_test {

class HeldAnswer {
  struct Count {
    std::atomic<bool> letGo{false};
    std::atomic<int> arrived{0};
    std::atomic<int> held{0};
  };

 public:
  // What the handler keeps: a copy shares the count and the gate, so it may outlive the holder.
  class Hold {
   public:
    // Waits until the test lets the answer go (or the holder ends).
    void wait() const {
      const bool before = !count_->letGo;
      ++count_->arrived;
      opened_.wait();
      if (before && count_->letGo) ++count_->held;
    }

   private:
    friend class HeldAnswer;
    Hold(std::shared_future<void> opened, std::shared_ptr<Count> count)
        : opened_(std::move(opened)), count_(std::move(count)) {}
    std::shared_future<void> opened_;
    std::shared_ptr<Count> count_;
  };

  HeldAnswer() = default;
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;
  // Lets go, but not as the test: what was held then counts as not held.
  ~HeldAnswer() { release(); }

  Hold hold() const { return Hold(opened_, count_); }
  // The test lets the answers go.
  void open() {
    count_->letGo = true;
    release();
  }
  // Answers that reached the hold so far, and of them those held until open().
  int arrived() const { return count_->arrived; }
  int held() const { return count_->held; }

 private:
  void release() {
    if (!std::exchange(released_, true)) gate_.set_value();
  }

  std::promise<void> gate_;
  std::shared_future<void> opened_ = gate_.get_future().share();
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
  bool released_ = false;
};

}  // namespace pf_test
