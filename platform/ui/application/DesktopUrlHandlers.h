#pragma once
// The desktop's handlers of address schemes, through GIO: the application the desktop registered for
// a scheme (its .desktop file and mimeapps.list, "x-scheme-handler/<scheme>") opens an address of that
// scheme, as another application or a store page opens on the phone. Where the XDG desktop portal
// runs on the session bus, the portal's opener starts it.
//
// Main thread only.

#include <string>

namespace pf {

class DesktopUrlHandlers {
 public:
  // Whether the desktop has a handler for the address's scheme.
  static bool canOpen(const std::string& url);
  // Launches the scheme's handler with the address; false, with why in *failure, when there is none
  // or it could not be started.
  static bool open(const std::string& url, std::string* failure = nullptr);
};

}  // namespace pf
