#pragma once
// Shows an HTML page as a browser draws it: the page runs in the browser engine (EnginePage, in a web
// process of its own) and its picture is drawn into the view, scaled to the view's points; the page's
// scripts run, its sheets, pictures and fonts come through the application's loader (PageLoader).
// With scalesPageToFit the page lays out at the width its <meta name="viewport"> names (980 CSS
// pixels when it names none) and is scaled to the view's width; without, at the view's width.
//
// The delegate is asked before a load starts (and before a link the page follows) and hears its
// start, its finish (once the engine has loaded it and its title, markup and text are read) or its
// failure. A tap clicks, a drag or the wheel scrolls the page; once a tap lands in a field of the
// page the view takes typed text and editing keys; a finger held still, then moved, selects text. A link to a file opens only from a page read from
// disk and only within that page's folder (or the file root); a link to another application goes to
// the desktop. A page whose process the watchdog or the engine ended (too slow, stuck, too large)
// keeps what it drew and says it was cut short; the next load starts afresh.
//
// Where no engine runs (the headless host, a machine without a display), the view reads the page
// itself and shows its title and text under a note saying pages are drawn only in the window; the
// delegate and the evaluated title and markup answer as with the engine.
//
// Evaluation answers only "document.title" and "document.body.innerHTML", from what was read when
// the load finished: the main thread never waits on the engine.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/events/Responder.h"
#include "platform/ui/views/View.h"

namespace pf {

class ActivityIndicatorView;
class EnginePage;
class Error;
class Label;
class ScrollView;
class WebView;
struct HopFailure;
template <typename Owner>
class WorkHop;

class WebViewDelegate {
 public:
  // The platform's navigation types.
  enum class NavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };
  virtual ~WebViewDelegate() = default;
  virtual bool shouldStartLoadWithRequest(WebView& /*webView*/, const std::string& /*url*/,
                                          NavigationType /*type*/) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& /*webView*/) {}
  virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
  virtual void didFailLoadWithError(WebView& /*webView*/, const Error& /*error*/) {}
};

class WebView : public View, public TextInput {
  PF_OBJECT(WebView, View)

  // The layout width of a page that names no viewport, when scaled to fit.
  static constexpr int kDefaultViewportWidth = 980;
  // What a page the watchdog ended says at its foot.
  static constexpr char kCutShortNote[] = "页面内容过多，部分内容无法显示。";
  // How long a finger stays put before its move selects text instead of scrolling.
  static constexpr double kSelectAfter = 0.5;
  // What a page says where no engine draws it.
  static constexpr char kHeadlessNote[] = "网页只在窗口中显示，此处仅显示其文字。";

  WebView();
  explicit WebView(const Rect& frame);
  ~WebView() override;

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // An http, https or file address; other schemes fail with an unsupported-address error.
  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }
  const std::string& requestURL() const { return url_; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales);
  // A file page reads and opens files only in its own folder, or in this one when it holds the page
  // (a downloaded unit's folder, whose pages share a sibling folder of sheets and pictures).
  void setFileRoot(std::string folder);
  // The watchdog's budgets for the pages loaded from now on (EnginePage).
  void setPageBudget(double loadSeconds, double answerSeconds);

  // Answers "document.title" and "document.body.innerHTML"; anything else answers "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;
  // The address a link resolves to against the page's address, fragment kept; empty for a fragment
  // of this page.
  std::string resolveLink(const std::string& link) const;
  // The page's text as shown (with the note of a page cut short).
  std::string pageText() const;
  bool wasCutShort() const { return cutShort_; }
  // Where no engine runs, the scroll view of the page's text (null before a page is shown, and with
  // the engine, which scrolls the page in its own process).
  const std::shared_ptr<ScrollView>& scrollView() const { return textScroll_; }
  // The engine's page (null where no engine runs, or before the first load): tools and tests.
  EnginePage* enginePage() const { return engine_.get(); }

  void layoutSubviews() override;
  void drawRect(const Rect& rect) override;
  void touchesBegan(const TouchSet& touches, const Event* event) override;
  void touchesMoved(const TouchSet& touches, const Event* event) override;
  void touchesEnded(const TouchSet& touches, const Event* event) override;
  void touchesCancelled(const TouchSet& touches, const Event* event) override;

  // Typing into the page's field that has the focus; copying the text selected in the page.
  bool canBecomeFirstResponder() const override { return editing_ || !selection_.empty(); }
  bool hasText() const override { return true; }
  std::string selectedText() const override { return selection_; }
  bool acceptsComposition() const override { return editing_; }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void deleteForward() override;
  void moveCaret(CaretMove move, bool extend) override;
  void selectAll() override;

 private:
  void navigate(const std::string& url, WebViewDelegate::NavigationType type);
  void start(const std::string& url, std::optional<std::string> html);
  void begin(unsigned generation, const std::string& url, std::optional<std::string> html);
  void beginInEngine(const std::string& url, const std::optional<std::string>& html);
  void beginHeadless(unsigned generation, const std::string& url, std::optional<std::string> html);
  void makeEngine();
  void engineFinished();
  void engineCutShort();
  void engineWantsToGo(const std::string& url, bool byUser);
  void engineEditing(bool editing);
  void engineSelected(const std::string& text);
  void followResponder();
  void showHeadless(const std::string& title, const std::string& text);
  void finish();
  void fail(long code, const std::string& description);
  void openOutside(const std::string& url);
  void setBusy(bool busy);
  void showNote(const std::string& note);
  void sizeEngine();
  WorkHop<WebView> forLoad(unsigned generation);

  std::weak_ptr<WebViewDelegate> delegate_;
  std::unique_ptr<EnginePage> engine_;
  // While the engine loads a page, work is under way in its process: a virtual clock waits for it.
  std::optional<RunLoop::PendingWork> engineWork_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<Label> note_;
  // Where no engine runs: the page's text in a scroll view.
  std::shared_ptr<ScrollView> textScroll_;
  std::shared_ptr<Label> text_;
  std::string url_;
  std::string fileRoot_;
  double loadBudget_ = 0;
  double answerBudget_ = 0;
  // What evaluation answers, read when the load finished.
  std::string title_;
  std::string bodyHtml_;
  std::string pageText_;
  unsigned generation_ = 0;
  bool loading_ = false;
  bool scalesPageToFit_ = false;
  bool cutShort_ = false;
  bool editing_ = false;
  // The page's selected text as last read from the engine: what a copy takes without waiting on it.
  std::string selection_;
  // The finger on the page: where it landed, and whether it has moved far enough to scroll.
  Point touchStart_;
  Point touchLast_;
  double touchStartTime_ = 0;
  bool touchScrolls_ = false;
  // A finger held still before it moved selects the page's text instead of scrolling it.
  bool touchSelects_ = false;
  bool touchIsWheel_ = false;
};

}  // namespace pf
