#include "platform/desktop/SessionBus.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>

#include "platform/foundation/Log.h"

namespace pf {
namespace {

std::atomic<bool> sessionBusOn{false};

// A name owner asked for is answered within this, or taken for absent.
constexpr int kOwnerQueryMilliseconds = 2000;

// GIO's one shared connection a process, taken once and held for the process's lifetime. GIO hands
// this same connection to every later caller, its own calls included (a handler's launch, say).
GDBusConnection* sharedConnection() {
  static std::once_flag once;
  static GDBusConnection* shared = nullptr;
  std::call_once(once, [] {
    GError* error = nullptr;
    shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!shared) {
      logf("No session bus: %@", std::string(error ? error->message : "unknown"));
      if (error) g_error_free(error);
      return;
    }
    // The program decides when it ends, not the bus: GIO would raise SIGTERM when the bus goes away.
    g_dbus_connection_set_exit_on_close(shared, FALSE);
  });
  return shared;
}

}  // namespace

void SessionBus::setEnabled(bool on) {
  sessionBusOn = on;
}

bool SessionBus::enabled() {
  return sessionBusOn;
}

void SessionBus::takeSharedConnection() {
  sharedConnection();
}

_GDBusConnection* SessionBus::connection() {
  if (!sessionBusOn) return nullptr;
  return sharedConnection();
}

bool SessionBus::hasOwner(const std::string& name) {
  GDBusConnection* bus = connection();
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, kOwnerQueryMilliseconds, nullptr, nullptr);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

bool SessionBus::canReach(const std::string& name) {
  if (hasOwner(name)) return true;
  GDBusConnection* bus = connection();
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
                                                kOwnerQueryMilliseconds, nullptr, nullptr);
  if (!reply) return false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  bool activatable = false;
  const char* each = nullptr;
  while (!activatable && g_variant_iter_next(names, "&s", &each)) activatable = name == each;
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return activatable;
}

std::string SessionBus::uniqueName() {
  GDBusConnection* bus = connection();
  const char* name = bus ? g_dbus_connection_get_unique_name(bus) : nullptr;
  return name ? name : "";
}

}  // namespace pf
