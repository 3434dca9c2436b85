#include "platform/web/WebEngine.h"

#include <unistd.h>

#include <X11/Xlib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/EnginePage.h"
#include "platform/web/GlibPump.h"
#include "platform/web/PageScheme.h"

namespace pf {

namespace {

struct WebEngineState {
  bool wanted = false;
  bool tried = false;
  bool running = false;
  std::string why = "the page engine was not started";
  WebKitWebContext* context = nullptr;
  // An offscreen window holding a view whose web process has started.
  GtkWidget* spare = nullptr;
  // A page took the spare: the next starts once that page has loaded (pageSettled).
  bool spareWanted = false;
  bool spareScheduled = false;
};

WebEngineState& webEngineState() {
  static WebEngineState state;
  return state;
}

void webEngineAnswerScheme(WebKitURISchemeRequest* request, gpointer) {
  EnginePage::answer(request);
}

void webEngineRefuseDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
  logf("Web view: refused a download of %s", webkit_uri_request_get_uri(webkit_download_get_request(download)));
  webkit_download_cancel(download);
}

// The folder of our web process extension: beside an installed program, else the build's.
std::string webEngineExtensionsFolder() {
  if (const char* given = std::getenv("MARLUNE_WEB_EXTENSIONS")) return given;
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto installed = program.parent_path().parent_path() / "lib" / "marlune" / "web-extensions";
    if (std::filesystem::exists(installed / "libmarlune-web-extension.so", error)) return installed.string();
  }
#ifdef MARLUNE_WEB_EXTENSIONS_BUILD_DIR
  return MARLUNE_WEB_EXTENSIONS_BUILD_DIR;
#else
  return {};
#endif
}

// The web process runs in the desktop's sandbox where the machine can make one.
bool webEngineSandboxWorks() {
  if (access("/usr/bin/bwrap", X_OK) != 0) return false;
  gchar* argv[] = {const_cast<gchar*>("/usr/bin/bwrap"), const_cast<gchar*>("--ro-bind"), const_cast<gchar*>("/"),
                   const_cast<gchar*>("/"), const_cast<gchar*>("--unshare-all"), const_cast<gchar*>("true"), nullptr};
  gint status = 1;
  const bool ran = g_spawn_sync(nullptr, argv, nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, nullptr, nullptr, &status, nullptr);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

WebKitWebContext* webEngineMakeContext() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, WebEngine::kMemoryLimitMB);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory,
                                                  "website-data-manager",
                                                  webkit_website_data_manager_new_ephemeral(), nullptr));
  webkit_memory_pressure_settings_free(memory);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : PageScheme::kSchemes) {
    webkit_web_context_register_uri_scheme(context, scheme, webEngineAnswerScheme, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_security_manager_register_uri_scheme_as_local(security, "marlune-file");
  const std::string extensions = webEngineExtensionsFolder();
  if (!extensions.empty()) webkit_web_context_set_web_extensions_directory(context, extensions.c_str());
  else logf("Web view: no web process extension found; pages fetch only through our schemes");
  if (webEngineSandboxWorks()) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    // A font configuration named for this process (the tests name their own) is the web processes' too.
    if (const char* fonts = std::getenv("FONTCONFIG_FILE"); fonts && *fonts) {
      const std::filesystem::path folder = std::filesystem::path(fonts).parent_path();
      if (!folder.empty()) webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
    }
  }
  // Nothing the engine fetches by itself reaches a network: every address goes through our schemes.
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(context, "download-started", G_CALLBACK(webEngineRefuseDownload), nullptr);
  return context;
}

GtkWidget* webEngineMakeWindow() {
  auto& state = webEngineState();
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "allow-modal-dialogs", FALSE, "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, "enable-page-cache", FALSE,
      "enable-html5-database", FALSE, "enable-html5-local-storage", FALSE,
      // Pages are written for a browser's faces: a serif text face, Times New Roman and Arial by those names,
      // which fontconfig gives as the metric-compatible faces where a desktop has them.
      "default-font-family", "Times New Roman", "serif-font-family", "Times New Roman", "sans-serif-font-family",
      "Arial", "monospace-font-family", "Monospace", nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.context, "settings", settings,
                                            nullptr));
  g_object_unref(settings);
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 480);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  return window;
}

// The spare view's web process starts now, not when the next page asks for one.
void webEngineWarmSpare() {
  auto& state = webEngineState();
  state.spareScheduled = false;
  if (!state.running || state.spare) return;
  state.spareWanted = false;
  state.spare = webEngineMakeWindow();
  WebKitWebView* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(state.spare)));
  webkit_web_view_load_html(view, "<html></html>", "about:blank");
  GlibPump::poke();
}

}  // namespace

bool WebEngine::start() {
  auto& state = webEngineState();
  if (state.tried) return state.running;
  state.tried = true;
  // No accessibility bus is asked for, by us or by the web processes that inherit our environment.
  setenv("NO_AT_BRIDGE", "1", 0);
  setenv("GTK_A11Y", "none", 0);
  // GTK takes Xlib's process-wide handler of a dead connection for its own, which ends the program at
  // once from any thread: the process keeps the one it had.
  const XIOErrorHandler deadConnection = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(deadConnection);
  const bool opened = gtk_init_check(nullptr, nullptr);
  XSetIOErrorHandler(deadConnection);
  if (!opened) {
    state.why = "no display for the page engine";
    return false;
  }
  state.context = webEngineMakeContext();
  state.running = true;
  GlibPump::start();
  // In a turn of its own: making a view holds the main thread a while.
  g_idle_add_full(G_PRIORITY_LOW, [](gpointer) -> gboolean {
    // A page that took a view first has the next spare made once it has loaded.
    if (!webEngineState().spareWanted) webEngineWarmSpare();
    return G_SOURCE_REMOVE;
  }, nullptr, nullptr);
  GlibPump::poke();
  return true;
}

void WebEngine::startSoon() {
  auto& state = webEngineState();
  if (state.tried) return;
  // Asked again until it has started: a cleared loop drops what was posted.
  state.wanted = true;
  RunLoop::main()->post([] { startIfWanted(); });
}

bool WebEngine::startIfWanted() {
  auto& state = webEngineState();
  if (state.wanted && !state.tried && !start()) logf("Web view: %s; pages show their text only", state.why);
  return state.running;
}

bool WebEngine::isRunning() {
  return webEngineState().running;
}

const std::string& WebEngine::whyNotRunning() {
  return webEngineState().why;
}

void* WebEngine::context() {
  return webEngineState().context;
}

void* WebEngine::takeWindow() {
  auto& state = webEngineState();
  if (!state.running) return nullptr;
  GtkWidget* window = state.spare ? state.spare : webEngineMakeWindow();
  state.spare = nullptr;
  state.spareWanted = true;
  // The spare's own blank page is not the next page's.
  webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))));
  GlibPump::poke();
  return window;
}

void WebEngine::pageSettled() {
  auto& state = webEngineState();
  if (!state.running || !state.spareWanted || state.spare || state.spareScheduled) return;
  state.spareScheduled = true;
  g_timeout_add_full(G_PRIORITY_LOW, static_cast<guint>(kSpareDelay * 1000), [](gpointer) -> gboolean {
    webEngineWarmSpare();
    return G_SOURCE_REMOVE;
  }, nullptr, nullptr);
  GlibPump::poke();
}

bool WebEngine::hasSpare() {
  return webEngineState().spare != nullptr;
}

}  // namespace pf
