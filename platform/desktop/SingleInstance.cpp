/*
 * Keeps one launch per data folder by pairing a session-bus name with a folder lock. The
 * constructor makes the folder canonical and derives the name from its hash. claim first requests
 * the name, with an Answering thread already serving Raise so that a later launch finding the name
 * taken can call the owner. The folder lock is tried only when the name was won or there is no
 * bus, and losing the lock to another process gives the name back. The destructor stops answering
 * before releasing the name.
 */
#include "platform/desktop/SingleInstance.h"

#include <gio/gio.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/desktop/SessionBus.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"

namespace pf {
namespace {

constexpr char kInstancePath[] = "/com/tessavorn/marlune/Instance";
constexpr char kInstanceInterface[] = "com.tessavorn.marlune.Instance";
constexpr char kInstanceIntrospection[] =
    "<node><interface name='com.tessavorn.marlune.Instance'><method name='Raise'/></interface></node>";
// A running launch answers at once; one that does not within this is hung.
constexpr int kRaiseCallMilliseconds = 10000;
// RequestName's answers.
constexpr guint32 kInstanceNameOwned = 1;
constexpr guint32 kInstanceNameOwnedBefore = 4;
constexpr guint32 kInstanceNameUnqueued = 4;

}  // namespace

// Answers Raise on a thread of its own, whose GLib main context the bus delivers the calls to (the
// program's own run loop is not GLib's).
class SingleInstance::Answering {
 public:
  // Blocks until serve has registered the object or failed to, so registered() and loop_ are
  // settled when the constructor returns.
  explicit Answering(std::function<void()> raise) : raise_(std::move(raise)) {
    thread_ = std::thread([this] { serve(); });
    std::unique_lock<std::mutex> hold(lock_);
    started_.wait(hold, [this] { return ready_; });
  }
  // With no loop the registration failed and the thread is already ending by itself. Otherwise
  // stop is queued on the thread's own context, where it unregisters and quits, and then the
  // thread is joined.
  ~Answering() {
    if (loop_) {
      g_main_context_invoke(context_, &Answering::stop, this);
    }
    thread_.join();
  }
  bool registered() const { return registration_ != 0; }

 private:
  static gboolean stop(gpointer data) {
    auto* self = static_cast<Answering*>(data);
    g_dbus_connection_unregister_object(SessionBus::connection(), self->registration_);
    g_main_loop_quit(self->loop_);
    return G_SOURCE_REMOVE;
  }
  static void called(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Answering*>(data);
    // Raise is handed to the main queue and answered at once, so the caller never waits for the
    // window and raise never runs on this thread.
    if (std::string(method) == "Raise") DispatchQueue::main()->async(self->raise_);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve() {
    context_ = g_main_context_new();
    // Pushed before registering, because GDBus delivers an object's calls to the thread-default
    // context that is current at registration.
    g_main_context_push_thread_default(context_);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInstanceIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&Answering::called, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(SessionBus::connection(), kInstancePath, node->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // A loop exists only when registered; otherwise the thread signals ready and returns, leaving
    // registered() false.
    if (registration_ != 0) loop_ = g_main_loop_new(context_, FALSE);
    {
      std::lock_guard<std::mutex> hold(lock_);
      ready_ = true;
    }
    started_.notify_one();
    if (loop_) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  const std::function<void()> raise_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable started_;
  bool ready_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint registration_ = 0;
};

namespace {

// The folder made when missing, then resolved: every spelling of one folder reads the same.
std::string instanceFolderOf(const std::string& folder) {
  // Errors are collected, not thrown: a folder that cannot be made or resolved is returned as
  // given. weakly_canonical resolves links and "..", and trailing slashes are then cut, keeping a
  // lone "/". For example, "/data/x/" and "/data/x/../x" both give "/data/x" when nothing there is
  // a link.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
  if (error) return folder;
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

SingleInstance::SingleInstance(std::string dataFolder, std::function<void()> raise)
    : folder_(instanceFolderOf(dataFolder)), name_(busNameFor(folder_)), raise_(std::move(raise)), lock_(folder_) {}

SingleInstance::~SingleInstance() {
  // The answering thread is stopped and joined before the name is released.
  answering_.reset();
  releaseName();
}

void SingleInstance::releaseName() {
  // owned_ is cleared first, so a second call (claim's cleanup, then the destructor) sends
  // nothing. The reply is not type-checked and any failure is ignored.
  if (!owned_) return;
  owned_ = false;
  GVariant* reply = g_dbus_connection_call_sync(SessionBus::connection(), "org.freedesktop.DBus",
                                                "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                                                g_variant_new("(s)", name_.c_str()), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

// The folder goes through instanceFolderOf again, which also creates it, so any spelling of one
// folder hashes to the same digest.
std::string SingleInstance::busNameFor(const std::string& dataFolder) {
  // An element of a bus name must not begin with a digit.
  return std::string("com.tessavorn.marlune.Instance.f") + md5::hex(instanceFolderOf(dataFolder));
}

SingleInstance::Claim SingleInstance::claim(std::string* error) {
  const Claim byName = claimName(error);
  // AnotherRaised and Failed mean another launch owns the name, so the folder lock is not tried;
  // First and NoBus go on to it.
  if (byName != Claim::First && byName != Claim::NoBus) return byName;
  switch (lock_.acquire(&holder_, error)) {
    case FolderLock::Result::HeldByOther:
      // The folder is held by a process this bus did not reach. Answering and any name just won
      // are given back, and holder_, passed to acquire, is left for the caller.
      answering_.reset();
      releaseName();
      return Claim::HeldElsewhere;
    case FolderLock::Result::Failed:
      // A folder that takes no lock file is still guarded by the bus, where there is one.
      logf("SingleInstance: the folder is not locked: %@", error ? *error : std::string());
      [[fallthrough]];
    case FolderLock::Result::Held:
      return byName;
  }
  return byName;
}

SingleInstance::Claim SingleInstance::claimName(std::string* error) {
  GDBusConnection* bus = SessionBus::connection();
  if (!bus) return Claim::NoBus;
  // Answering before owning the name: a later launch may call the moment the name is ours.
  answering_ = std::make_unique<Answering>(raise_);
  GError* failure = nullptr;
  // A blocking call; a timeout of -1 selects GDBus's default.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", name_.c_str(), kInstanceNameUnqueued),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
  // No reply counts as no bus: the launch goes on, still guarded by the folder lock that claim
  // takes next.
  if (!reply) {
    if (error) *error = failure ? failure->message : "the bus did not answer";
    if (failure) g_error_free(failure);
    answering_.reset();
    return Claim::NoBus;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  // Either answer means this connection owns the name. Any other means another owner, so answering
  // is dropped and the owner is asked to raise its window.
  if (answer == kInstanceNameOwned || answer == kInstanceNameOwnedBefore) {
    owned_ = true;
    return Claim::First;
  }
  answering_.reset();
  return askOwnerToRaise(error);
}

SingleInstance::Claim SingleInstance::askOwnerToRaise(std::string* error) {
  GError* failure = nullptr;
  // NO_AUTO_START means only an owner already running is called and the bus starts nothing. An
  // owner that does not answer within ten seconds is reported as Failed.
  GVariant* reply = g_dbus_connection_call_sync(SessionBus::connection(), name_.c_str(), kInstancePath,
                                                kInstanceInterface, "Raise", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kRaiseCallMilliseconds, nullptr,
                                                &failure);
  if (!reply) {
    if (error) *error = failure ? failure->message : "the running launch did not answer";
    if (failure) g_error_free(failure);
    return Claim::Failed;
  }
  g_variant_unref(reply);
  return Claim::AnotherRaised;
}

}  // namespace pf
