#pragma once
// What the program last learned of the server itself, apart from the device's link: a sign-in that
// found the server out of reach leaves the whole program offline, so every screen that asks whether
// it is online takes its offline road, until any call is answered by the server again (a call the
// learner asks for, such as a pull on a list, tries it whenever the device has a link).
//
// Thread rules: read and changed from any thread (the calls run on global queues).

#include <atomic>

namespace core {

class ServerReach {
 public:
  // Whether a sign-in found the server out of reach and no call has been answered since.
  static bool outOfReach();
  static void markOutOfReach();
  // The server answered a call (a refusal among them).
  static void markAnswered();

 private:
  static std::atomic<bool> outOfReach_;
};

}  // namespace core
