/*
 * Drives one page in WebKit inside an offscreen GTK window taken from WebEngine, whose signals
 * reach Impl through the pointer given as their data. Addresses in the engine's own scheme are
 * answered from PageLoader by answerScheme and finishScheme. State changes at once, but the
 * owner's Events callbacks run only later through tell, and only while Impl lives. A load timer
 * starts at commit and a ping timer after finish; either may end the web process. After that the
 * last copied picture stays and input is ignored.
 */
#include "platform/web/EnginePage.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/GlibPump.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageLoader.h"
#include "platform/web/PageScheme.h"
#include "platform/web/WebEngine.h"

namespace pf {

namespace {

// Key under which the Impl is attached to its web view, so the static answer() can find the page a
// scheme request belongs to; detach clears it.
constexpr char kEnginePageKey[] = "marlune-page";
// Reads what the web view answers without asking the engine again.
constexpr char kEnginePageReadScript[] =
    "JSON.stringify([document.title, document.body ? document.body.innerHTML : '',"
    " document.body ? document.body.innerText : ''])";
// Whether the element tapped takes text; an offscreen window never has the desktop's focus, so the
// page may not have given it the focus the tap asks for: it is given here.
// A tap focuses the field under it, or leaves the field that had the focus and ends the selection, as
// a click does: the click's own events may reach the page after this script.
constexpr char kEnginePageEditingScript[] =
    "(function(x,y){var e=document.elementFromPoint(x,y),f=document.activeElement;"
    "var t=function(n){return !!n&&(n.isContentEditable||/^(INPUT|TEXTAREA)$/.test(n.tagName));};"
    "if(t(e)){if(f!==e)e.focus();}else{if(t(f)&&!f.contains(e))f.blur();getSelection().removeAllRanges();}"
    "return t(document.activeElement);})";

// Selecting outside the field that has the focus leaves it.
constexpr char kEnginePageSelectScript[] =
    "(function(ax,ay,x,y){var a=document.caretRangeFromPoint(ax,ay),b=document.caretRangeFromPoint(x,y);"
    "if(!a||!b)return false;var f=document.activeElement;"
    "if(f&&f!==document.body&&!f.contains(a.startContainer))f.blur();"
    "getSelection().setBaseAndExtent(a.startContainer,a.startOffset,b.startContainer,b.startOffset);return true;})";

// Whether a field has the focus, and the selected text.
constexpr char kEnginePageSelectionScript[] =
    "(function(){var f=document.activeElement;"
    "return JSON.stringify([!!f&&(f.isContentEditable||/^(INPUT|TEXTAREA)$/.test(f.tagName)),"
    "String(getSelection())]);})()";

// Cuts at the first '#'; when there is none, find returns npos and substr(0, npos) keeps the whole
// string.
std::string enginePageWithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

// rfind from position 0 tests only a prefix, so a type followed by parameters such as a charset
// still matches.
bool enginePageIsText(const std::string& type) {
  return type.rfind("text/html", 0) == 0 || type.rfind("application/xhtml+xml", 0) == 0;
}

// What an answer from our loader is to the engine: its bytes, its type with the charset our reading
// found for a page that declares none, its status.
WebKitURISchemeResponse* enginePageResponse(PageAnswer& answer, const std::string& url) {
  // With no type from the loader, typeOfFile names one from the file path, or from the address
  // without its fragment when the address names no file.
  std::string type = answer.contentType.empty() ? PageScheme::typeOfFile(PageAddress::filePathOf(url).empty()
                                                                              ? enginePageWithoutFragment(url)
                                                                              : PageAddress::filePathOf(url))
                                                : answer.contentType;
  // Only HTML or XHTML without a charset parameter is decoded here to find its encoding. The type
  // is then rebuilt from its part before any ';' plus the engine's name for that encoding.
  if (enginePageIsText(type) && PageEncoding::charsetParameter(type).empty()) {
    const auto read = PageEncoding::decodePage(answer.bytes, type);
    type = type.substr(0, type.find(';')) + "; charset=" + PageScheme::engineCharset(read.encoding);
  }
  // The bytes move into a heap string owned by the GBytes, whose free function deletes the string
  // when the last reference to the bytes goes.
  auto* held = new std::string(std::move(answer.bytes));
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  // Our references to the stream and bytes are dropped once the response has been made from them.
  g_object_unref(stream);
  g_bytes_unref(bytes);
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // A status of zero or less is not set, leaving the response's default.
  if (answer.statusCode > 0) webkit_uri_scheme_response_set_status(response, answer.statusCode, nullptr);
  return response;
}

}  // namespace

// State shared by the public EnginePage and the GTK callbacks. It is held by a shared_ptr so
// posted tasks and asynchronous script or snapshot calls can hold it weakly and find it gone.
struct EnginePage::Impl : std::enable_shared_from_this<Impl> {
  Events events;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Passed to every script and snapshot call; detach cancels it, so calls still pending finish
  // with an error.
  GCancellable* cancellable = g_cancellable_new();
  // The page's address as the web view knows it, and the engine's address of the load we started.
  std::string url;
  // expected holds the engine address startLoad was given until decideNavigation lets that
  // navigation through. url is the address in our own form, set again from the engine at commit.
  std::string expected;
  std::string fileRoot;
  // The engine ends a failed load, one a newer load replaced among them, with a finish of its own,
  // which may come after the newer load began: that finish is not the newer page's.
  bool finishEndsAFailedLoad = false;
  double loadBudget = kLoadBudget;
  double answerBudget = kAnswerBudget;
  Size points;
  double pixelsPerPoint = 1;
  // Where a held finger began selecting.
  Point selectFrom;
  // A negative layoutWidth leaves the CSS layout width to the page. viewportWidth is -1 until the
  // main page's bytes are read; -1 then also counts as naming none, which gives 980.
  int layoutWidth = 0;
  int viewportWidth = -1;
  std::string title;
  std::string bodyHtml;
  std::string text;
  bool loading = false;
  bool failed = false;
  bool cutShort = false;
  // The picture, copied from the window when it changed (kept when the process is gone).
  cairo_surface_t* picture = nullptr;
  // Set on damage or resize. paint copies the picture afresh while it is set, and the damage
  // handler posts only one changed event until that copy clears it.
  bool pictureStale = false;
  guint loadTimer = 0;
  guint pingTimer = 0;
  // pingOut is true while a ping question is unanswered; pingSentAt is when it was sent, in
  // microseconds of the monotonic clock.
  gint64 pingSentAt = 0;
  bool pingOut = false;
  // Our scheme's requests in flight, by the loader's id.
  std::map<std::uint64_t, WebKitURISchemeRequest*> requests;

  // weak_from_this works because each Impl is made by make_shared in the EnginePage constructor.
  std::weak_ptr<Impl> weak() { return weak_from_this(); }

  // Events reach the web view from a turn of the main loop of their own.
  template <class Call>
  void tell(Call call) {
    // The call runs on a later main-loop turn and is skipped if the Impl has gone by then, so an
    // owner's callback never runs inside a GTK signal handler.
    RunLoop::main()->post([weak = weak(), call = std::move(call)] {
      if (auto self = weak.lock()) call(*self);
    });
  }

  void attach();
  void detach();
  void startLoad(const std::string& engineUrl);
  void committed();
  void finishedLoading();
  void terminated(WebKitWebProcessTerminationReason reason);
  void endProcess(const char* why);
  void stopTimers();
  void startPing();
  void ping();
  void applySize();
  void copyPicture();
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  bool decideNavigation(WebKitPolicyDecision* decision, bool newWindow);
  void answerScheme(WebKitURISchemeRequest* request);
  void finishScheme(std::uint64_t id, PageAnswer answer, const std::string& address);
  void focusAt(Point at);
  void askSelection();
};

namespace {


// A finish that follows load-failed is swallowed: clearing the flag keeps finishedLoading from
// running, so a newer load's state is not read for it.
void enginePageLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* page = static_cast<EnginePage::Impl*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) page->committed();
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (std::exchange(page->finishEndsAFailedLoad, false)) return;
  page->finishedLoading();
}

gboolean enginePageLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* page = static_cast<EnginePage::Impl*>(data);
  // Set even for a cancelled load, whose own finish event would otherwise be taken as the newer
  // load's.
  page->finishEndsAFailedLoad = true;
  // A newer load, or a page that was not one to show (a download refused), replaced it.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // TRUE stops the engine's own handling, so no error page is shown; a replaced load reports no
    // failure to the owner.
    return TRUE;
  }
  page->failed = true;
  page->loading = false;
  page->stopTimers();
  WebEngine::pageSettled();
  // Errors raised by answerScheme or finishScheme under our own domain keep the loader's code; any
  // other engine error becomes kCannotLoadFromNetwork.
  const long code = error->domain == g_quark_from_static_string("marlune-page-load") ? error->code
                                                                                      : PageLoader::kCannotLoadFromNetwork;
  logf("Web view: %s failed: %s", PageScheme::fromEngine(uri ? uri : ""), error->message);
  page->tell([code, description = std::string(error->message)](EnginePage::Impl& self) {
    if (self.events.failed) self.events.failed(code, description);
  });
  return TRUE;
}

void enginePageTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  static_cast<EnginePage::Impl*>(data)->terminated(reason);
}

gboolean enginePageDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  return static_cast<EnginePage::Impl*>(data)->decide(decision, type);
}

gboolean enginePageDamaged(GtkWidget*, GdkEvent*, gpointer data) {
  auto* page = static_cast<EnginePage::Impl*>(data);
  // Only the first damage since the last copy posts changed; later damage before paint copies the
  // picture is already covered.
  if (page->pictureStale) return FALSE;
  page->pictureStale = true;
  page->tell([](EnginePage::Impl& self) {
    if (self.events.changed) self.events.changed();
  });
  return FALSE;
}

gboolean enginePageContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // TRUE suppresses the engine's context menu.
  return TRUE;
}

// Script dialogs would wait on a person the offscreen window cannot show: they are answered at once.
gboolean enginePageScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer) {
  return TRUE;
}

gboolean enginePageLoadTimeout(gpointer data) {
  auto* page = static_cast<EnginePage::Impl*>(data);
  // Zeroed first: returning G_SOURCE_REMOVE destroys this source, and stopTimers must not remove
  // it a second time.
  page->loadTimer = 0;
  page->endProcess("took longer than its budget to load");
  return G_SOURCE_REMOVE;
}

gboolean enginePagePing(gpointer data) {
  static_cast<EnginePage::Impl*>(data)->ping();
  // Keeps ticking every kPingInterval seconds until stopTimers or startPing removes the timer.
  return G_SOURCE_CONTINUE;
}

using EnginePageAnswer = std::function<void(EnginePage::Impl& page, JSCValue* value)>;

struct EnginePageScriptCall {
  std::weak_ptr<EnginePage::Impl> page;
  EnginePageAnswer answer;
};

void enginePageScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of the call allocated in enginePageRun, so the call is freed whether or not
  // the page still exists.
  std::unique_ptr<EnginePageScriptCall> call(static_cast<EnginePageScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  // A failed or cancelled script leaves value null; the answer still runs with null if the Impl
  // lives, so every answer must accept null.
  if (auto page = call->page.lock()) call->answer(*page, value);
  if (value) g_object_unref(value);
}

void enginePageRun(EnginePage::Impl& page, const std::string& script, EnginePageAnswer answer) {
  auto* call = new EnginePageScriptCall{page.weak(), std::move(answer)};
  // Runs in the page's main script world; the result comes back through enginePageScriptDone on a
  // later loop turn.
  webkit_web_view_evaluate_javascript(page.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, page.cancellable, enginePageScriptDone, call);
  GlibPump::poke();
}

std::string enginePageString(JSCValue* value) {
  // A missing or non-string result reads as empty text, which the JSON readers parse as discarded,
  // not as an array.
  if (!value || !jsc_value_is_string(value)) return {};
  gchar* text = jsc_value_to_string(value);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// Builds a synthetic pointer event at window pixel coordinates, with the default seat's pointer as
// its device. Each event takes a reference on the window, and the reference is released when the
// event is freed.
GdkEvent* enginePagePointerEvent(EnginePage::Impl& page, GdkEventType type, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(page.view));
  GdkEvent* event = gdk_event_new(type);
  GdkDisplay* display = gdk_window_get_display(window);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gdk_event_set_device(event, pointer);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.x = x;
    event->motion.y = y;
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.state = 0;
  } else if (type == GDK_SCROLL) {
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.x = x;
    event->scroll.y = y;
    event->scroll.time = GDK_CURRENT_TIME;
    // The smooth direction makes the engine read delta_x and delta_y, which scroll() fills in.
    event->scroll.direction = GDK_SCROLL_SMOOTH;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    event->button.time = GDK_CURRENT_TIME;
  }
  return event;
}

void enginePageSend(GdkEvent* event) {
  // Delivered synchronously through GTK's main event handler, then freed.
  gtk_main_do_event(event);
  gdk_event_free(event);
  GlibPump::poke();
}

}  // namespace

void EnginePage::Impl::attach() {
  // The window comes from WebEngine with the web view as its single child.
  window = static_cast<GtkWidget*>(WebEngine::takeWindow());
  view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  // Stored so answer() can map a scheme request's web view back to this Impl.
  g_object_set_data(G_OBJECT(view), kEnginePageKey, this);
  g_signal_connect(view, "load-changed", G_CALLBACK(enginePageLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(enginePageLoadFailed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(enginePageTerminated), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(enginePageDecide), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(enginePageContextMenu), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(enginePageScriptDialog), this);
  // Damage on the offscreen window is what tells the page its picture changed.
  g_signal_connect(window, "damage-event", G_CALLBACK(enginePageDamaged), this);
  // Sizes the view and window before any load.
  applySize();
}

void EnginePage::Impl::detach() {
  stopTimers();
  g_cancellable_cancel(cancellable);
  // Each pending scheme request is cancelled in the loader and ended toward the engine, then our
  // reference is dropped. Answers already posted for these ids later find no entry in
  // finishScheme.
  for (auto& [id, request] : requests) {
    PageLoader::shared()->cancel(id);
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "page closed");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_object_unref(request);
  }
  requests.clear();
  if (view) {
    // Handlers are disconnected before stop_loading so the stop's signals never reach this Impl.
    g_signal_handlers_disconnect_by_data(view, this);
    g_object_set_data(G_OBJECT(view), kEnginePageKey, nullptr);
    webkit_web_view_stop_loading(view);
  }
  if (window) {
    g_signal_handlers_disconnect_by_data(window, this);
    gtk_widget_destroy(window);
  }
  window = nullptr;
  view = nullptr;
  if (picture) cairo_surface_destroy(picture);
  picture = nullptr;
  g_object_unref(cancellable);
  WebEngine::pageSettled();
  GlibPump::poke();
}

// Resets state for a new load. viewportWidth returns to -1 so the previous page's viewport does
// not scale the new one once its bytes set it again.
void EnginePage::Impl::startLoad(const std::string& engineUrl) {
  stopTimers();
  expected = engineUrl;
  loading = true;
  failed = false;
  cutShort = false;
  title.clear();
  bodyHtml.clear();
  text.clear();
  viewportWidth = -1;
}

void EnginePage::Impl::committed() {
  // The engine's address is mapped back to ours; an address that maps to nothing leaves url as it
  // was.
  if (const char* uri = webkit_web_view_get_uri(view)) {
    const std::string original = PageScheme::fromEngine(uri);
    if (!original.empty()) url = original;
  }
  if (loadTimer) g_source_remove(loadTimer);
  // The load budget counts from commit, and a later commit restarts it; a loadBudget of 10 gives a
  // 10000 ms timer.
  loadTimer = g_timeout_add(static_cast<guint>(loadBudget * 1000), enginePageLoadTimeout, this);
}

void EnginePage::Impl::finishedLoading() {
  if (loadTimer) g_source_remove(loadTimer);
  loadTimer = 0;
  // A page that failed, was cut short or was stopped reads nothing and reports no finish.
  if (failed || cutShort || !loading) return;
  enginePageRun(*this, kEnginePageReadScript, [](Impl& self, JSCValue* value) {
    // Checked again in the answer, because a stop or a process end while the script ran must drop
    // this finish.
    if (!self.loading || self.cutShort) return;
    const auto read = nlohmann::json::parse(enginePageString(value), nullptr, false);
    // A reply that is not a three-element array leaves title, markup and text empty, but the load
    // still finishes.
    if (read.is_array() && read.size() == 3) {
      self.title = read[0].is_string() ? read[0].get<std::string>() : "";
      self.bodyHtml = read[1].is_string() ? read[1].get<std::string>() : "";
      self.text = read[2].is_string() ? read[2].get<std::string>() : "";
    }
    self.loading = false;
    // Watching for a stuck script begins only once the page has finished loading.
    self.startPing();
    if (self.events.finished) self.events.finished();
    // The next spare view may start: this page no longer needs the CPU.
    WebEngine::pageSettled();
  });
}

void EnginePage::Impl::terminated(WebKitWebProcessTerminationReason reason) {
  logf("Web view: the page's process ended (%s): %s",
       reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "past its memory limit"
       : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                          : "ended by the watchdog",
       url);
  stopTimers();
  // cutShort makes clicks, drags, scrolls and edits do nothing, and keeps copyPicture from
  // replacing the picture of the ended process.
  cutShort = true;
  loading = false;
  WebEngine::pageSettled();
  tell([](Impl& self) {
    if (self.events.cutShort) self.events.cutShort();
  });
}

void EnginePage::Impl::endProcess(const char* why) {
  // Nothing to end without a view, or once the process has already ended.
  if (!view || cutShort) return;
  logf("Web view: ending the page's process: %s (%s)", why, url);
  // The picture is copied while the process can still draw, so the page keeps what it showed.
  copyPicture();
  webkit_web_view_terminate_web_process(view);
  GlibPump::poke();
}

void EnginePage::Impl::stopTimers() {
  if (loadTimer) g_source_remove(loadTimer);
  if (pingTimer) g_source_remove(pingTimer);
  loadTimer = pingTimer = 0;
  // Clearing pingOut makes a restarted ping send a fresh question instead of timing an old one.
  pingOut = false;
}

void EnginePage::Impl::startPing() {
  if (pingTimer) g_source_remove(pingTimer);
  pingOut = false;
  pingTimer = g_timeout_add(static_cast<guint>(kPingInterval * 1000), enginePagePing, this);
}

// A page that does not answer a trivial question within its budget is stuck in a script.
void EnginePage::Impl::ping() {
  const gint64 now = g_get_monotonic_time();
  if (pingOut) {
    // A question unanswered for longer than answerBudget seconds ends the process; sent 3.2 s ago
    // with a budget of 3, it ends it. Until then the tick only waits.
    if (static_cast<double>(now - pingSentAt) / 1e6 > answerBudget) endProcess("stopped answering");
    return;
  }
  pingOut = true;
  pingSentAt = now;
  // Any answer, even a null one from a failure, clears pingOut.
  enginePageRun(*this, "0", [](Impl& self, JSCValue*) { self.pingOut = false; });
}

void EnginePage::Impl::applySize() {
  if (!window) return;
  // Sizes are in device pixels, at least 1 each way; 320 points at 2 pixels per point makes a
  // 640-pixel window.
  const int width = std::max(1, static_cast<int>(std::lround(points.width * pixelsPerPoint)));
  const int height = std::max(1, static_cast<int>(std::lround(points.height * pixelsPerPoint)));
  gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
  gtk_window_resize(GTK_WINDOW(window), width, height);
  int cssWidth = layoutWidth;
  // With layoutWidth negative and viewportWidth -1, cssWidth is 980, and 320 points at 2 px/pt
  // give a zoom of 640/980 ≈ 0.653, so 980 CSS pixels fill the window. A cssWidth of 0 leaves the
  // zoom at pixelsPerPoint.
  if (cssWidth < 0) cssWidth = viewportWidth > 0 ? viewportWidth : viewportWidth == 0 ? 0 : 980;
  const double zoom = cssWidth > 0 && points.width > 0 ? pixelsPerPoint * points.width / cssWidth : pixelsPerPoint;
  webkit_web_view_set_zoom_level(view, zoom);
  // The resize redraws the page, so the next paint copies the picture again.
  pictureStale = true;
  GlibPump::poke();
}

void EnginePage::Impl::copyPicture() {
  // After the process has ended, the last copy is kept as it is.
  if (!window || cutShort) return;
  cairo_surface_t* surface = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(window));
  if (!surface) return;
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cairo = cairo_create(copy);
  cairo_set_source_surface(cairo, surface, 0, 0);
  // SOURCE replaces the copy's pixels, alpha included, instead of blending onto them.
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cairo);
  cairo_destroy(cairo);
  if (picture) cairo_surface_destroy(picture);
  picture = copy;
  pictureStale = false;
}

bool EnginePage::Impl::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Nothing is downloaded: what the engine cannot show is not taken.
    if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_ignore(decision);
      return true;
    }
    // false leaves supported types to the engine's default handling.
    return false;
  }
  return decideNavigation(decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
}

bool EnginePage::Impl::decideNavigation(WebKitPolicyDecision* decision, bool newWindow) {
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool byUser = webkit_navigation_action_is_user_gesture(action);
  // The navigation our own load started passes once: clearing expected makes a later navigation to
  // the same address go through the owner.
  if (!newWindow && uri == expected) {
    expected.clear();
    webkit_policy_decision_use(decision);
    return true;
  }
  const std::string here = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
  // A fragment of this page scrolls it.
  if (!newWindow && uri.find('#') != std::string::npos &&
      enginePageWithoutFragment(uri) == enginePageWithoutFragment(here)) {
    webkit_policy_decision_use(decision);
    return true;
  }
  // about:, data: and blob: addresses load in place without asking the owner.
  if (!newWindow && (uri.rfind("about:", 0) == 0 || uri.rfind("data:", 0) == 0 || uri.rfind("blob:", 0) == 0)) {
    webkit_policy_decision_use(decision);
    return true;
  }
  std::string original = PageScheme::fromEngine(uri);
  const bool ours = !original.empty();
  // Addresses outside the engine's scheme, such as a link to another application, pass to the
  // owner as they are.
  if (!ours) original = uri;
  // Every other navigation, new-window requests included, is refused in the engine and handed to
  // the owner, which decides on it and loads it itself.
  webkit_policy_decision_ignore(decision);
  // A link to a file opens only within the page's folder or root, as a browser refuses it: in the log.
  if (!PageAddress::filePathOf(original).empty() && !PageAddress::mayOpen(original, url, fileRoot)) {
    logf("Web view: refused a link to %s from %s: a page opens only files of its own folder or root", original, url);
    return true;
  }
  tell([original, byUser](Impl& self) {
    if (self.events.navigate) self.events.navigate(original, byUser);
  });
  return true;
}

void EnginePage::Impl::answerScheme(WebKitURISchemeRequest* request) {
  const std::string address = enginePageWithoutFragment(PageScheme::fromEngine(webkit_uri_scheme_request_get_uri(request)));
  // A file address is read only if mayFetch allows it against the page's address; before the page
  // has an address, the request is judged against itself.
  if (!PageAddress::filePathOf(address).empty() && !PageAddress::mayFetch(address, url.empty() ? address : url, fileRoot)) {
    GError* error = g_error_new_literal(g_quark_from_static_string("marlune-page-load"),
                                        static_cast<gint>(PageLoader::kNoPermissionsToReadFile),
                                        "a page reads only files of its own folder");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Keeps the request alive until finishScheme or detach ends it.
  g_object_ref(request);
  auto weakPage = weak();
  // The id is shared with the callback because load returns it only after the callback exists. The
  // answer is handled in a task posted to the main loop, which runs after *id has been assigned.
  auto id = std::make_shared<std::uint64_t>(0);
  *id = PageLoader::shared()->load(address, [weakPage, id, address](PageAnswer answer) {
    RunLoop::main()->post([weakPage, id, address, answer = std::move(answer)]() mutable {
      if (auto page = weakPage.lock()) page->finishScheme(*id, std::move(answer), address);
    });
  });
  requests[*id] = request;
}

void EnginePage::Impl::finishScheme(std::uint64_t id, PageAnswer answer, const std::string& address) {
  const auto found = requests.find(id);
  // An id that is not found was already ended by detach.
  if (found == requests.end()) return;
  WebKitURISchemeRequest* request = found->second;
  requests.erase(found);
  if (answer.errorCode != 0) {
    GError* error = g_error_new_literal(g_quark_from_static_string("marlune-page-load"),
                                        static_cast<gint>(answer.errorCode), answer.description.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    // Only the main page's own bytes set viewportWidth, and only when the owner left the layout
    // width to the page.
    if (address == (url.empty() ? address : url) &&
        layoutWidth < 0) {
      viewportWidth = PageScheme::viewportWidthOf(answer.bytes);
      applySize();
    }
    WebKitURISchemeResponse* response = enginePageResponse(answer, address);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }
  g_object_unref(request);
  GlibPump::poke();
}

void EnginePage::Impl::focusAt(Point at) {
  const double zoom = webkit_web_view_get_zoom_level(view);
  // Converts view points to CSS pixels: times pixelsPerPoint gives device pixels, and divided by
  // zoom gives CSS pixels; 2 px/pt at zoom 0.653 makes k ≈ 3.06.
  const double k = zoom > 0 ? pixelsPerPoint / zoom : 1;
  const std::string script = std::string(kEnginePageEditingScript) + "(" + std::to_string(at.x * k) + "," +
                             std::to_string(at.y * k) + ")";
  enginePageRun(*this, script, [](Impl&, JSCValue*) {});
  // Queued after the editing script, so it reads the focus that script left.
  askSelection();
}

// Asked after the page has had the gesture: the script runs behind it in the web process.
void EnginePage::Impl::askSelection() {
  enginePageRun(*this, kEnginePageSelectionScript, [](Impl& self, JSCValue* value) {
    const auto read = nlohmann::json::parse(enginePageString(value), nullptr, false);
    if (!read.is_array() || read.size() != 2 || !read[0].is_boolean() || !read[1].is_string()) return;
    if (self.events.editing) self.events.editing(read[0].get<bool>());
    if (self.events.selected) self.events.selected(read[1].get<std::string>());
  });
}

EnginePage::EnginePage(Events events) : impl_(std::make_shared<Impl>()) {
  impl_->events = std::move(events);
  impl_->attach();
}

EnginePage::~EnginePage() {
  impl_->detach();
}

void EnginePage::load(const std::string& url) {
  const std::string engineUrl = PageScheme::toEngine(url);
  impl_->startLoad(engineUrl);
  // The fragment is dropped so that url compares equal to scheme-request addresses, which have
  // theirs removed too.
  impl_->url = enginePageWithoutFragment(url);
  webkit_web_view_load_uri(impl_->view, engineUrl.c_str());
  GlibPump::poke();
}

void EnginePage::loadHtml(const std::string& html, const std::string& baseUrl) {
  std::string base = PageScheme::toEngine(baseUrl);
  // An empty base becomes about:blank, and startLoad records that address as the one expected.
  if (base.empty()) base = "about:blank";
  impl_->startLoad(base);
  // url keeps the base as given, which may be empty.
  impl_->url = baseUrl;
  webkit_web_view_load_html(impl_->view, html.c_str(), base.c_str());
  GlibPump::poke();
}

void EnginePage::stop() {
  // Clearing loading first makes a later finish or a pending read answer report nothing.
  impl_->loading = false;
  impl_->stopTimers();
  webkit_web_view_stop_loading(impl_->view);
  GlibPump::poke();
}

void EnginePage::setFileRoot(const std::string& folder) {
  impl_->fileRoot = folder;
}

void EnginePage::setBudget(double loadSeconds, double answerSeconds) {
  impl_->loadBudget = loadSeconds;
  impl_->answerBudget = answerSeconds;
}

void EnginePage::resize(Size points, double pixelsPerPoint, int layoutWidth) {
  // An unchanged size, scale and layout width do nothing, so repeated layout passes do not resize
  // the engine.
  if (points == impl_->points && pixelsPerPoint == impl_->pixelsPerPoint && layoutWidth == impl_->layoutWidth) return;
  impl_->points = points;
  impl_->pixelsPerPoint = pixelsPerPoint;
  impl_->layoutWidth = layoutWidth;
  impl_->applySize();
}

int EnginePage::viewportWidth() const {
  return impl_->viewportWidth;
}

void EnginePage::paint(cairo_t* cairo, const Rect& into) const {
  // A stale picture is copied here, at paint time; until then the previous copy stands.
  if (impl_->pictureStale) impl_->copyPicture();
  cairo_surface_t* picture = impl_->picture;
  if (!picture) return;
  // One scale serves both axes and is taken from the widths; a 640-pixel picture drawn into 320
  // points is scaled by 0.5.
  const double scale = into.width() / cairo_image_surface_get_width(picture);
  cairo_save(cairo);
  cairo_rectangle(cairo, into.minX(), into.minY(), into.width(), into.height());
  cairo_clip(cairo);
  cairo_translate(cairo, into.minX(), into.minY());
  cairo_scale(cairo, scale, scale);
  cairo_set_source_surface(cairo, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
  cairo_paint(cairo);
  cairo_restore(cairo);
}

bool EnginePage::hasPicture() const {
  // True as soon as the window was damaged, even before the first copy exists.
  return impl_->picture || impl_->pictureStale;
}

void EnginePage::click(Point at) {
  if (impl_->cutShort) return;
  // Events go in device pixels: a motion first, so the page sees the pointer over the spot, then a
  // press and a release make the click.
  const double x = at.x * impl_->pixelsPerPoint, y = at.y * impl_->pixelsPerPoint;
  enginePageSend(enginePagePointerEvent(*impl_, GDK_MOTION_NOTIFY, x, y));
  enginePageSend(enginePagePointerEvent(*impl_, GDK_BUTTON_PRESS, x, y));
  enginePageSend(enginePagePointerEvent(*impl_, GDK_BUTTON_RELEASE, x, y));
  // The focus script and a read of the selection follow the click.
  impl_->focusAt(at);
}

// The selection is made by the page from the two points, as a mouse's drag makes it: the engine takes
// no drag from a window that never has the desktop's pointer.
void EnginePage::press(Point at) {
  // Only remembered here; the selection is made by dragTo.
  impl_->selectFrom = at;
}

void EnginePage::dragTo(Point at) {
  if (impl_->cutShort) return;
  const double zoom = webkit_web_view_get_zoom_level(impl_->view);
  const double k = zoom > 0 ? impl_->pixelsPerPoint / zoom : 1;
  const std::string script =
      std::string(kEnginePageSelectScript) + "(" + std::to_string(impl_->selectFrom.x * k) + "," +
      std::to_string(impl_->selectFrom.y * k) + "," + std::to_string(at.x * k) + "," + std::to_string(at.y * k) + ")";
  enginePageRun(*impl_, script, [](Impl&, JSCValue*) {});
}

void EnginePage::release(Point at) {
  dragTo(at);
  // The last drag is applied, then the selection is read back so a copy can take it without
  // waiting on the engine.
  if (!impl_->cutShort) impl_->askSelection();
}

void EnginePage::scroll(Point at, double dx, double dy) {
  if (impl_->cutShort) return;
  const double k = impl_->pixelsPerPoint;
  GdkEvent* event = enginePagePointerEvent(*impl_, GDK_SCROLL, at.x * k, at.y * k);
  // The engine scrolls a smooth step of one unit by a line of 40 of its pixels.
  event->scroll.delta_x = dx * k / 40.0;
  // 20 points at 2 px/pt is 40 device pixels, a delta of 1, which scrolls one line.
  event->scroll.delta_y = dy * k / 40.0;
  enginePageSend(event);
}

void EnginePage::edit(const std::string& command, const std::string& argument) {
  if (impl_->cutShort) return;
  // An empty argument runs the command without one.
  if (argument.empty()) webkit_web_view_execute_editing_command(impl_->view, command.c_str());
  else webkit_web_view_execute_editing_command_with_argument(impl_->view, command.c_str(), argument.c_str());
  // An edit may move the focus or the selection, so both are read again.
  impl_->askSelection();
  GlibPump::poke();
}

const std::string& EnginePage::title() const {
  return impl_->title;
}

const std::string& EnginePage::bodyHtml() const {
  return impl_->bodyHtml;
}

const std::string& EnginePage::text() const {
  return impl_->text;
}

bool EnginePage::wasCutShort() const {
  return impl_->cutShort;
}

void EnginePage::evaluate(const std::string& script, std::function<void(std::string json)> done) {
  // The result comes back as JSON text; a failed script gives empty text.
  enginePageRun(*impl_, script, [done = std::move(done)](Impl&, JSCValue* value) {
    std::string json;
    if (value) {
      gchar* text = jsc_value_to_json(value, 0);
      json = text ? text : "";
      g_free(text);
    }
    done(std::move(json));
  });
}

void EnginePage::snapshot(bool visible, std::function<void(cairo_surface_t* picture)> done) {
  struct Call {
    std::weak_ptr<Impl> page;
    std::function<void(cairo_surface_t*)> done;
  };
  // Freed by the snapshot callback, which holds the page only weakly.
  auto* call = new Call{impl_->weak(), std::move(done)};
  webkit_web_view_get_snapshot(
      impl_->view, visible ? WEBKIT_SNAPSHOT_REGION_VISIBLE : WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT,
      WEBKIT_SNAPSHOT_OPTIONS_NONE, impl_->cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) g_error_free(error);
        // Once the page is gone, the picture is destroyed here and done is not called; otherwise
        // done receives the picture and must destroy it.
        if (call->page.expired()) {
          if (picture) cairo_surface_destroy(picture);
          return;
        }
        call->done(picture);
      },
      call);
  GlibPump::poke();
}

void EnginePage::answer(void* request) {
  auto* schemeRequest = WEBKIT_URI_SCHEME_REQUEST(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(schemeRequest);
  // Finds the Impl through the key attach stored on the web view; a view without one gets a
  // cancelled error.
  auto* page = view ? static_cast<Impl*>(g_object_get_data(G_OBJECT(view), kEnginePageKey)) : nullptr;
  if (!page) {
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "no page");
    webkit_uri_scheme_request_finish_error(schemeRequest, error);
    g_error_free(error);
    return;
  }
  page->answerScheme(schemeRequest);
}

}  // namespace pf
