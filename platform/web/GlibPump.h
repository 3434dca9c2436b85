#pragma once
// Turns GLib's default main context (the browser engine's and GTK's events, timeouts and sockets) on
// the main thread from our main run loop, without a busy loop: the main thread prepares the context
// and reads the descriptors and timeout it would poll, a thread of its own polls copies of them, and
// the main loop checks and dispatches once one is ready or the timeout passed. Only the main thread
// touches GLib's context; the poll thread touches only its copies.
//
// GLib assumes the context's owner polls it itself: a source the main thread adds outside a dispatch
// is not seen until the next poll ends, so code that calls into the engine from our own tasks says
// poke() afterwards.
//
// Thread rules: start, stop and poke from the main thread.

namespace pf {

class GlibPump {
 public:
  // Idempotent.
  static void start();
  static void stop();
  static bool isRunning();
  // Looks at the context again (a source was added or an answer is due).
  static void poke();
};

}  // namespace pf
