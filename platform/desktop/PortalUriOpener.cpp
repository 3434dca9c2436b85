/*
 * Asks the desktop portal over the session bus to open an address, with no parent window and empty
 * options. The call blocks up to five seconds for the portal's reply, a request object path. The
 * reply's arrival is the only test of success, and what the handler then does is not awaited.
 */
#include "platform/desktop/PortalUriOpener.h"

#include <gio/gio.h>

#include "platform/desktop/SessionBus.h"

namespace pf {
namespace {

constexpr char kOpenerPortal[] = "org.freedesktop.portal.Desktop";
constexpr int kOpenerReceiptMilliseconds = 5000;

}  // namespace

bool PortalUriOpener::available() { return SessionBus::canReach(kOpenerPortal); }

bool PortalUriOpener::open(const std::string& url, std::string* failure) {
  GDBusConnection* bus = SessionBus::connection();
  if (!bus) {
    if (failure) *failure = "no session bus";
    return false;
  }
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kOpenerPortal, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI", "OpenURI",
      g_variant_new("(ss@a{sv})", "", url.c_str(), g_variant_builder_end(&options)), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, kOpenerReceiptMilliseconds, nullptr, &error);
  // Refusal, an absent portal and a timeout all end here. The message is copied out before the
  // error is freed.
  if (!reply) {
    if (failure) *failure = error ? error->message : "the portal did not answer";
    if (error) g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace pf
