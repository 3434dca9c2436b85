#pragma once
// One page in the browser engine, for a web view: its engine view in an offscreen window, sized and
// zoomed as the web view asks, its picture for the web view to draw, taps, scrolling and editing
// commands handed in, and a watchdog. The page runs only in its web process: the watchdog ends that
// process when a load has not finished within the budget or the process stops answering, and the
// page then says it was cut short (the next load starts a fresh process). Nothing here waits on the
// engine: what the web view reads (the title, the body's markup, the text) is read once a load
// finishes and kept.
//
// Thread rules: main thread only; the events are called on the main thread, never from inside a call
// the web view made.

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pf {

class EnginePage {
 public:
  // How long a load may take from its first answer until it has finished.
  static constexpr double kLoadBudget = 20;
  // How long a shown page may take to answer a question (it is asked every kPingInterval). The
  // engine's own sense of a process that stopped answering (three seconds) is not used: a loaded
  // machine reaches it with pages that are fine.
  static constexpr double kAnswerBudget = 10;
  static constexpr double kPingInterval = 2;

  struct Events {
    std::function<void()> finished;
    std::function<void(long code, const std::string& description)> failed;
    // The watchdog or the engine ended the page's process.
    std::function<void()> cutShort;
    // Its picture changed.
    std::function<void()> changed;
    // A page asks to go to an address (a link, a form, a script): true lets it, in this view. The
    // address is the original one (http, https, file, or another application's).
    std::function<bool(const std::string& url, bool byUser)> navigate;
    // An editable field took or left the focus.
    std::function<void(bool editing)> editing;
    // The page's selected text, read after each tap, selecting gesture and editing command ("" when
    // nothing is selected).
    std::function<void(const std::string& text)> selected;
  };

  explicit EnginePage(Events events);
  ~EnginePage();
  EnginePage(const EnginePage&) = delete;
  EnginePage& operator=(const EnginePage&) = delete;

  // An http, https or file address.
  void load(const std::string& url);
  void loadHtml(const std::string& html, const std::string& baseUrl);
  void stop();
  // A file page reads files only in its own folder, or in this one when it holds the page.
  void setFileRoot(const std::string& folder);
  void setBudget(double loadSeconds, double answerSeconds);

  // The view's size in points, the pixels a point holds, and the CSS width to lay out at (0: the
  // view's width).
  void resize(Size points, double pixelsPerPoint, int layoutWidth);
  // The layout width the page's <meta name="viewport"> asks for (PageScheme::viewportWidthOf).
  int viewportWidth() const;
  // Draws the page's picture into the rect (view points), scaled from its pixels.
  void paint(cairo_t* cairo, const Rect& into) const;
  bool hasPicture() const;

  // At a point in view points.
  void click(Point at);
  // A press held and moved selects the page's text from where it landed to where it is.
  void press(Point at);
  void dragTo(Point at);
  void release(Point at);
  void scroll(Point at, double dx, double dy);
  // An editing command the engine knows ("InsertText" with text, "DeleteBackward", "SelectAll",
  // "Copy", "Paste", "MoveLeftAndModifySelection" ...).
  void edit(const std::string& command, const std::string& argument = {});

  const std::string& title() const;
  const std::string& bodyHtml() const;
  const std::string& text() const;
  bool wasCutShort() const;
  // The engine's own answer to a script, for tools: `done` hears the value as JSON text, or "" when
  // it failed.
  void evaluate(const std::string& script, std::function<void(std::string json)> done);
  // The page drawn by the engine, for tools: the whole document, or what the view shows. `done` is
  // handed the picture (the caller's to destroy), or nullptr when the engine could not draw it (as for
  // a document taller than a picture may be).
  void snapshot(bool visible, std::function<void(cairo_surface_t* picture)> done);

  // The engine's answer to one of our scheme's requests (a WebKitURISchemeRequest*).
  static void answer(void* request);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace pf
