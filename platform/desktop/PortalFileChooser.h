#pragma once
// The desktop's own file chooser, through the XDG desktop portal (org.freedesktop.portal.FileChooser
// on the session bus): the portal shows its dialog and answers, on the request object it names, the
// file the user chose. Here it chooses one picture for the app.
//
// Thread rules: call from the main thread; the wait for the user runs on the pool and the answer
// arrives on the main queue.

#include <functional>
#include <optional>
#include <string>

namespace pf {

class PortalFileChooser {
 public:
  // The local path of the chosen file; nullopt when the user cancelled or the portal failed.
  using Answer = std::function<void(const std::optional<std::string>& path)>;
  // The portal refused to open a chooser (one with no chooser for this desktop), with its reason.
  using Refused = std::function<void(const std::string& why)>;

  // Whether a portal runs on the session bus, or the bus starts one when called (and the bus is on).
  static bool available();
  // The window the dialog belongs to, as the portal names one ("x11:<id in hex>"); none when empty.
  static void setParentWindow(const std::string& handle);
  // Opens the chooser titled so, filtered to pictures (PNG, JPEG, GIF). When the portal refuses to
  // open one, refused is told instead of answer (answer gets nullopt when refused is empty).
  static void choosePicture(const std::string& title, Answer answer, Refused refused = {});
};

}  // namespace pf
