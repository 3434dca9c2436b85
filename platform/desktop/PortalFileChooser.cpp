#include "platform/desktop/PortalFileChooser.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>

#include "platform/desktop/SessionBus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WorkHop.h"

namespace pf {
namespace {

constexpr char kChooserPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kChooserPortalPath[] = "/org/freedesktop/portal/desktop";
// The call returns as the dialog opens; the user's answer comes later as a signal.
constexpr int kOpenCallMilliseconds = 30000;

std::atomic<unsigned> chooserRequests{0};
std::mutex chooserParentLock;
std::string chooserParentWindow;

// One request to the portal, waited for on its own main context.
struct ChooserWait {
  std::string handle;
  bool done = false;
  std::optional<std::string> path;
  std::optional<std::string> refusal;  // why the portal opened no chooser
};

void chooserResponded(GDBusConnection*, const char*, const char* objectPath, const char*, const char*,
                      GVariant* parameters, gpointer data) {
  auto* wait = static_cast<ChooserWait*>(data);
  if (wait->handle != objectPath) return;
  wait->done = true;
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  const char** uris = nullptr;
  // 0 is a choice; 1 the user's cancel, 2 a failure.
  if (response == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
    if (char* path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
      wait->path = path;
      g_free(path);
    }
  }
  g_free(uris);
  if (results) g_variant_unref(results);
}

// The portal that holds the request left the bus, or another took its name (a restart that knows
// nothing of the request): no answer will come. A portal the call itself started had no owner before.
void chooserPortalGone(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                       gpointer data) {
  const char* oldOwner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", nullptr, &oldOwner, nullptr);
  if (oldOwner && *oldOwner) static_cast<ChooserWait*>(data)->done = true;
}

GVariant* pictureChoiceOptions(const std::string& token) {
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  // 1: a MIME type, as the portal's filters read.
  for (const char* type : {"image/png", "image/jpeg", "image/gif"})
    g_variant_builder_add(&patterns, "(us)", 1u, type);
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  g_variant_builder_add(&filters, "(s@a(us))", "图片", g_variant_builder_end(&patterns));
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
  return g_variant_builder_end(&options);
}

// The request object the portal will answer on, before it says so: the sender's name without its
// colon, dots as underscores, then the token.
std::string expectedRequestPath(const std::string& token) {
  std::string sender = SessionBus::uniqueName();
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kChooserPortalPath) + "/request/" + sender + "/" + token;
}

// Sends the request; false when the portal refused it.
bool openChooser(GDBusConnection* bus, const std::string& title, const std::string& token, ChooserWait& wait) {
  std::string parent;
  {
    std::lock_guard<std::mutex> hold(chooserParentLock);
    parent = chooserParentWindow;
  }
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kChooserPortal, kChooserPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile",
      g_variant_new("(ss@a{sv})", parent.c_str(), title.c_str(), pictureChoiceOptions(token)), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, kOpenCallMilliseconds, nullptr, &error);
  if (!reply) {
    wait.refusal = error ? error->message : "unknown";
    logf("The desktop's file chooser did not open: %@", *wait.refusal);
    if (error) g_error_free(error);
    return false;
  }
  const char* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  wait.handle = handle;
  g_variant_unref(reply);
  return true;
}

ChooserWait waitForChosenPicture(const std::string& title) {
  ChooserWait wait;
  GDBusConnection* bus = SessionBus::connection();
  if (!bus) {
    wait.refusal = "no session bus";
    return wait;
  }
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const std::string token = "marlune" + std::to_string(++chooserRequests);
  wait.handle = expectedRequestPath(token);
  // Heard before the call, so an answer that comes at once is not missed.
  const guint response =
      g_dbus_connection_signal_subscribe(bus, nullptr, "org.freedesktop.portal.Request", "Response", nullptr,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, chooserResponded, &wait, nullptr);
  const guint gone = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      kChooserPortal, G_DBUS_SIGNAL_FLAGS_NONE, chooserPortalGone, &wait, nullptr);
  if (openChooser(bus, title, token, wait)) {
    while (!wait.done) g_main_context_iteration(context, TRUE);
  }
  g_dbus_connection_signal_unsubscribe(bus, response);
  g_dbus_connection_signal_unsubscribe(bus, gone);
  // Callbacks already queued for the subscriptions are dropped with the context.
  while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return wait;
}

}  // namespace

bool PortalFileChooser::available() { return SessionBus::canReach(kChooserPortal); }

void PortalFileChooser::setParentWindow(const std::string& handle) {
  std::lock_guard<std::mutex> hold(chooserParentLock);
  chooserParentWindow = handle;
}

void PortalFileChooser::choosePicture(const std::string& title, Answer answer, Refused refused) {
  struct Asker {
    Answer answer;
    Refused refused;
    void tell(const std::optional<std::string>& path, const std::optional<std::string>& refusal) const {
      if (refusal && refused) return refused(*refusal);
      answer(path);
    }
  };
  // The answers hold the asker: whoever asked always hears back, a wait that threw as a refusal.
  auto asker = std::make_shared<Asker>(Asker{std::move(answer), std::move(refused)});
  WorkHop<Asker>(asker).run([title] { return waitForChosenPicture(title); },
                            [asker](Asker&, const ChooserWait& wait) { asker->tell(wait.path, wait.refusal); },
                            [asker](Asker&, const HopFailure& failure) { asker->tell(std::nullopt, failure.description); });
}

}  // namespace pf
