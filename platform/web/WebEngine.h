#pragma once
// The browser engine that draws the web views' pages: WebKitGTK, its pages run in web processes of
// their own and drawn offscreen into ours. Started once by a host that has a display (the window, just
// after its first frame, or by the first page that needs it before);
// where none was started (the headless host, tests without a display) web views show a page's text
// instead (WebView). Its context registers our schemes (PageScheme), whose every address is fetched
// through PageLoader; a web process grown past kMemoryLimitMB is ended by the engine. One view is
// kept with its web process started, so a page is not kept waiting for a process to start; the next
// one starts kSpareDelay after the page that took it has loaded (or failed, was cut short or closed):
// making a view holds the main thread while its process is launched (a few hundred milliseconds on a
// busy machine), which would hold back that page's load and its first picture.
//
// Thread rules: main thread only.

#include <string>

namespace pf {

class WebEngine {
 public:
  // What a web process may hold before the engine ends it.
  static constexpr unsigned kMemoryLimitMB = 1024;
  // Seconds from a page's load ending to the next spare view's start.
  static constexpr double kSpareDelay = 1;

  // Starts GTK on the display and the engine; false where there is no display. Idempotent.
  static bool start();
  // For a window: the engine is wanted, but the window is not held back for it. It starts on the main
  // loop's next turn, or when a page first asks for it (startIfWanted), whichever comes first.
  static void startSoon();
  // Starts the engine now if it is wanted and not yet started; whether it runs.
  static bool startIfWanted();
  static bool isRunning();
  // Where the engine found no display or failed to start, why (for the log and the note).
  static const std::string& whyNotRunning();

  // For EnginePage: the engine's context (a WebKitWebContext*), and a new view (a WebKitWebView*
  // in an offscreen window, a GtkWidget* the caller owns), the warm one when there is one.
  static void* context();
  static void* takeWindow();
  // For EnginePage: a page's load ended (finished, failed or cut short) or the page closed; the next
  // spare view starts kSpareDelay later if one is wanted.
  static void pageSettled();
  // Whether a spare view is kept, its process started (tools and tests).
  static bool hasSpare();
};

}  // namespace pf
