#include "platform/ui/application/DesktopUrlHandlers.h"

#include <gio/gio.h>

#include <memory>

#include "platform/desktop/PortalUriOpener.h"
#include "platform/desktop/SessionBus.h"

namespace pf {
namespace {

struct GFreeText {
  void operator()(char* text) const { g_free(text); }
};
struct GUnrefObject {
  void operator()(void* object) const { g_object_unref(object); }
};
struct GFreeError {
  void operator()(GError* error) const { g_error_free(error); }
};

std::unique_ptr<GAppInfo, GUnrefObject> desktopHandlerOf(const std::string& url) {
  const std::unique_ptr<char, GFreeText> scheme(g_uri_parse_scheme(url.c_str()));
  if (!scheme || !*scheme) return nullptr;
  return std::unique_ptr<GAppInfo, GUnrefObject>(g_app_info_get_default_for_uri_scheme(scheme.get()));
}

}  // namespace

bool DesktopUrlHandlers::canOpen(const std::string& url) { return desktopHandlerOf(url) != nullptr; }

bool DesktopUrlHandlers::open(const std::string& url, std::string* failure) {
  // Asked first: without a handler GIO would try the address as a file of some mounted place.
  if (!canOpen(url)) {
    if (failure) *failure = "no application handles " + url;
    return false;
  }
  // Where a portal runs it starts the handler, and asks the user when the desktop has several.
  if (PortalUriOpener::available()) return PortalUriOpener::open(url, failure);
  // GIO's launch reaches the session bus by itself: it must find the connection that keeps the
  // program running when the bus goes away.
  SessionBus::takeSharedConnection();
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
  const std::unique_ptr<GError, GFreeError> error(raw);
  if (!launched && failure) *failure = error ? error->message : "the handler of " + url + " did not start";
  return launched;
}

}  // namespace pf
