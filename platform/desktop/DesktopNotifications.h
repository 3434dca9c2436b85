#pragma once
// Tells the user something through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), as a phone shows a local notification: a
// summary line and a body, under the program's name and icon. Sent without waiting for the service.
//
// Thread rules: every member works from any thread.

#include <string>

namespace pf {

class DesktopNotifications {
 public:
  // The name the desktop shows the notifications under, and the desktop entry (also its icon's name).
  static void setApplication(const std::string& name, const std::string& icon);
  // False when there is no session bus to send it on.
  static bool notify(const std::string& summary, const std::string& body);
};

}  // namespace pf
