#pragma once
// Whether an owner is still there, for work that may outlive it (a block posted to a loop, a
// statement of a connection): the owner holds a LifeToken, the work keeps a Watch and asks alive()
// before touching the owner. The owner's end, or renew() for a new life of the same object (a
// connection reopened), leaves every earlier watch saying gone. Ask on the thread that ends the owner.

#include <memory>

namespace pf {

class LifeToken {
 public:
  class Watch {
   public:
    Watch() = default;
    bool alive() const { return !life_.expired(); }

   private:
    friend class LifeToken;
    explicit Watch(const std::shared_ptr<const void>& life) : life_(life) {}
    std::weak_ptr<const void> life_;
  };

  LifeToken() : life_(std::make_shared<char>()) {}
  LifeToken(const LifeToken&) = delete;
  LifeToken& operator=(const LifeToken&) = delete;

  Watch watch() const { return Watch(life_); }
  void renew() { life_ = std::make_shared<char>(); }
  // Gone before the owner is: every watch says so, and so do later ones until renew().
  void end() { life_.reset(); }

 private:
  std::shared_ptr<const void> life_;
};

}  // namespace pf
