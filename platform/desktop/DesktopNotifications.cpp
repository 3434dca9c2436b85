#include "platform/desktop/DesktopNotifications.h"

#include <gio/gio.h>

#include <mutex>

#include "platform/desktop/SessionBus.h"

namespace pf {
namespace {

std::mutex notificationSenderLock;
std::string notificationSenderName = "Marlune";
std::string notificationSenderIcon;

// The service decides how long a notification shows.
constexpr gint32 kServiceChoosesExpiry = -1;

}  // namespace

void DesktopNotifications::setApplication(const std::string& name, const std::string& icon) {
  std::lock_guard<std::mutex> hold(notificationSenderLock);
  notificationSenderName = name;
  notificationSenderIcon = icon;
}

bool DesktopNotifications::notify(const std::string& summary, const std::string& body) {
  GDBusConnection* bus = SessionBus::connection();
  if (!bus) return false;
  std::string name, icon;
  {
    std::lock_guard<std::mutex> hold(notificationSenderLock);
    name = notificationSenderName;
    icon = notificationSenderIcon;
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!icon.empty()) g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(icon.c_str()));
  // The body is markup to some services: the text goes as text.
  char* escapedBody = g_markup_escape_text(body.c_str(), -1);
  const char* const noActions[] = {nullptr};
  // Without a callback GDBus sends the call as one that expects no reply.
  g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify",
                         g_variant_new("(susss^as@a{sv}i)", name.c_str(), 0u, icon.c_str(), summary.c_str(),
                                       escapedBody, noActions, g_variant_builder_end(&hints), kServiceChoosesExpiry),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  g_free(escapedBody);
  return true;
}

}  // namespace pf
