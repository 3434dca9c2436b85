#pragma once
// The desktop's services of a test's own, on the private session bus a test program runs on under
// dbus-run-session (PrivateBus::present): a portal with a file chooser that answers with the file the
// test set (or a cancel) and an opener of addresses that keeps them, and a notification service that
// keeps what it was told. They answer on a connection and a thread of their own, as another process
// would. Never started on a desktop's real bus.

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf_test {

struct PrivateBus {
  static constexpr char kSetting[] = "MARLUNE_TEST_PRIVATE_BUS";
  // Set by the test run that starts its own bus (tests/CMakeLists.txt).
  static bool present() { return std::getenv(kSetting) != nullptr; }
};

// Which services the fakes offer.
struct FakeServicesOffer {
  bool portal = true;
  // The portal offers a file chooser (a portal without a backend for this desktop offers none).
  bool chooser = true;
  bool notifications = true;
  // The chooser's answer from the start: the file chosen (else a cancel).
  std::optional<std::string> choice;
  // Takes the names over from services already running (which may be replaced: they stay on the
  // bus, unanswered requests and all, without the names).
  bool replaces = false;
};

class FakeSessionServices {
 public:
  using Offer = FakeServicesOffer;
  struct Notification {
    std::string application, summary, body;
  };
  explicit FakeSessionServices(Offer offer = {})
      : offer_(offer), chosen_(offer.choice), response_(offer.choice ? 0 : 1) {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return state_ != State::Starting; });
  }
  ~FakeSessionServices() {
    if (loop_) g_main_context_invoke(context_, &FakeSessionServices::stop, this);
    thread_.join();
    waitForNamesLetGo();
  }
  FakeSessionServices(const FakeSessionServices&) = delete;
  FakeSessionServices& operator=(const FakeSessionServices&) = delete;

  bool running() const { return state_ == State::Running; }
  // The chooser's next answer: the file, or a cancel when nullopt.
  void chooseNext(std::optional<std::string> path) { answerNext(path ? 0u : 1u, std::move(path)); }
  // The chooser's next response code (0 chosen, 1 cancelled, 2 failed) and the file it carries, if any.
  void answerNext(unsigned response, std::optional<std::string> path) {
    std::lock_guard<std::mutex> hold(lock_);
    response_ = response;
    chosen_ = std::move(path);
  }
  // The portal leaves the bus after opening the next chooser, without answering.
  void leaveOnNextChoice() {
    std::lock_guard<std::mutex> hold(lock_);
    leaveOnChoice_ = true;
  }
  // The next chooser stays open: no answer comes.
  void holdNextChoice() {
    std::lock_guard<std::mutex> hold(lock_);
    holdChoice_ = true;
  }
  // Waits until the condition on the services' records holds; false after the seconds.
  template <typename Condition>
  bool waitFor(Condition condition, double seconds = 60) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::duration<double>(seconds), [&] { return condition(*this); });
  }
  // Read under waitFor's condition or after it returned.
  std::vector<std::string> opened;
  std::vector<Notification> notifications;
  std::vector<std::string> chooserTitles;

 private:
  enum class State { Starting, Running, Failed };
  // RequestName's flags: not queued, and open to replacement by later services.
  static constexpr guint32 kOwnFlags = 4u | 1u;
  static constexpr char kIntrospection[] =
      "<node>"
      "<interface name='org.freedesktop.portal.FileChooser'><method name='OpenFile'>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='o' direction='out'/></method></interface>"
      "<interface name='org.freedesktop.portal.OpenURI'><method name='OpenURI'>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='o' direction='out'/></method></interface>"
      "<interface name='org.freedesktop.Notifications'><method name='Notify'>"
      "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
      "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
      "</method></interface>"
      "</node>";

  static gboolean stop(gpointer data) {
    g_main_loop_quit(static_cast<FakeSessionServices*>(data)->loop_);
    return G_SOURCE_REMOVE;
  }

  static std::string requestPath(const std::string& sender, const std::string& token) {
    std::string name = sender.substr(sender.starts_with(':') ? 1 : 0);
    for (char& c : name) {
      if (c == '.') c = '_';
    }
    return "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
  }

  void answerChooser(GVariant* parameters, GDBusMethodInvocation* invocation) {
    const char *title = nullptr, *token = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s&s@a{sv})", nullptr, &title, &options);
    std::string handleToken = "t";
    if (g_variant_lookup(options, "handle_token", "&s", &token)) handleToken = token;
    g_variant_unref(options);
    const std::string sender = g_dbus_method_invocation_get_sender(invocation);
    const std::string path = requestPath(sender, handleToken);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    std::optional<std::string> chosen;
    unsigned response = 0;
    bool leave = false;
    bool held = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      chooserTitles.push_back(title);
      chosen = chosen_;
      response = response_;
      leave = leaveOnChoice_;
      held = holdChoice_;
    }
    changed_.notify_all();
    if (held) return;
    if (leave) {
      // As a portal that ends: its connection closes, the bus gives its names up.
      g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
      g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
      return;
    }
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    if (chosen) {
      char* uri = g_filename_to_uri(chosen->c_str(), nullptr, nullptr);
      const char* uris[] = {uri, nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
      g_free(uri);
    }
    g_dbus_connection_emit_signal(connection_, sender.c_str(), path.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(u@a{sv})", response, g_variant_builder_end(&results)),
                                  nullptr);
  }

  static void called(GDBusConnection*, const char*, const char*, const char* interface, const char* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeSessionServices*>(data);
    const std::string name = method;
    if (name == "OpenFile") {
      self->answerChooser(parameters, invocation);
      return;
    }
    if (name == "OpenURI") {
      const char* uri = nullptr;
      g_variant_get(parameters, "(&s&s@a{sv})", nullptr, &uri, nullptr);
      self->keep([&] { self->opened.push_back(uri); });
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/x/open"));
      return;
    }
    if (name == "Notify") {
      const char *application = nullptr, *summary = nullptr, *body = nullptr;
      g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &application, nullptr, nullptr, &summary, &body, nullptr,
                    nullptr, nullptr);
      self->keep([&] { self->notifications.push_back({application, summary, body}); });
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
      return;
    }
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "%s.%s", interface,
                                          method);
  }

  template <typename Change>
  void keep(Change change) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      change();
    }
    changed_.notify_all();
  }

  // The bus lets go of the names once it has read that the connection closed, which on a loaded
  // machine came after the next case asked for them: that case found a portal still running.
  void waitForNamesLetGo() {
    if (owned_.empty()) return;
    GDBusConnection* asking = connect();
    if (!asking) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const auto& name : owned_) {
      while (ownerOf(asking, name) == uniqueName_ && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    g_dbus_connection_close_sync(asking, nullptr, nullptr);
    g_object_unref(asking);
  }

  // The unique name of the name's owner; "" where it has none.
  static std::string ownerOf(GDBusConnection* asking, const std::string& name) {
    GVariant* reply = g_dbus_connection_call_sync(asking, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", name.c_str()),
                                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return "";
    const char* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner;
    g_variant_unref(reply);
    return result;
  }

  static GDBusConnection* connect() {
    char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!address) return nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return connection;
  }

  bool own(const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", name, kOwnFlags | (offer_.replaces ? 2u : 0u)),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    if (answer == 1) owned_.push_back(name);
    return answer == 1;
  }

  bool offer(GDBusNodeInfo* node, const char* path, int interface) {
    static const GDBusInterfaceVTable vtable = {&FakeSessionServices::called, nullptr, nullptr, {}};
    return g_dbus_connection_register_object(connection_, path, node->interfaces[interface], &vtable, this, nullptr,
                                             nullptr) != 0;
  }

  bool start() {
    if (!PrivateBus::present()) return false;
    connection_ = connect();
    if (!connection_) return false;
    uniqueName_ = g_dbus_connection_get_unique_name(connection_);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    bool offered = true;
    if (offer_.portal) {
      offered = (!offer_.chooser || offer(node, "/org/freedesktop/portal/desktop", 0)) &&
                offer(node, "/org/freedesktop/portal/desktop", 1) && own("org.freedesktop.portal.Desktop");
    }
    if (offer_.notifications) {
      offered = offered && offer(node, "/org/freedesktop/Notifications", 2) && own("org.freedesktop.Notifications");
    }
    g_dbus_node_info_unref(node);
    return offered;
  }

  void serve() {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    const bool started = start();
    if (started) loop_ = g_main_loop_new(context_, FALSE);
    keep([&] { state_ = started ? State::Running : State::Failed; });
    if (loop_) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    if (connection_) {
      // What was said goes out before the services leave the bus.
      g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  const Offer offer_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable changed_;
  State state_ = State::Starting;
  std::optional<std::string> chosen_;
  unsigned response_;
  bool leaveOnChoice_ = false;
  bool holdChoice_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  // Read by the destructor once the thread has ended.
  std::string uniqueName_;
  std::vector<std::string> owned_;
};

}  // namespace pf_test
