#pragma once
// The desktop session's message bus (D-Bus, through GLib's GDBus): the way to the desktop's services
// (its file chooser, its handler of addresses, its notifications) and to another launch of this
// program. Off until the program turns it on, so tests reach no desktop unless they bring their own
// bus. Without a session bus every caller falls back to what it does alone.
//
// Thread rules: every member works from any thread.

#include <string>

struct _GDBusConnection;

namespace pf {

class SessionBus {
 public:
  static void setEnabled(bool on);
  static bool enabled();
  // The process's connection to the session bus (GIO's shared one, not to be unreferenced by the
  // caller); null when the bus is off or cannot be reached.
  static _GDBusConnection* connection();
  // Takes GIO's shared connection, on or off, before a GIO call can reach the bus by itself (a link's
  // handler launched): GIO hands that call this connection, which never ends the process when the bus
  // goes away, instead of making one that would.
  static void takeSharedConnection();
  // Whether some process owns the well-known name now.
  static bool hasOwner(const std::string& name);
  // Whether a call to the name would reach a service: one owns it, or the bus starts one on the call.
  static bool canReach(const std::string& name);
  // The bus's name of this process's connection, empty without one.
  static std::string uniqueName();
};

}  // namespace pf
