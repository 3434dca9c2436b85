/*
 * Shows a web page either in an engine page or, without one, as plain text in a scrolled label.
 * start clears the last page's state and posts begin to a later main-loop turn; begin tells the
 * delegate, checks the address and size, and picks the engine path (beginInEngine) or the headless
 * one (beginHeadless). Engine events, or the loader and text reader, end in finish or fail, which
 * stop the spinner and tell the delegate. generation_ is the shared guard: each asynchronous step
 * carries the generation it began under and drops its result once stopLoading or a newer load has
 * moved it on. Touches become engine clicks, scrolls and selection drags, and editing keys become
 * engine edit commands.
 */
#include "platform/ui/views/WebView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/CairoHandle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/events/Touch.h"
#include "platform/ui/layers/CurrentContext.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/web/EnginePage.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageLoader.h"
#include "platform/web/PageText.h"
#include "platform/web/WebEngine.h"

namespace pf {

namespace {

// The error domain given to the delegate's didFailLoadWithError.
constexpr char kUrlErrorDomain[] = "NSURLErrorDomain";
// How far a finger moves before it scrolls instead of tapping.
constexpr double kWebTapSlop = 8;
// The note strip sits this high along the bottom; headless text is inset by the margin on every
// side.
constexpr double kWebNoteHeight = 36;
constexpr double kWebHeadlessMargin = 8;

// Only http, https or an address PageAddress maps to a file path loads here; loaded without HTML,
// an address such as about:blank fails as unsupported.
bool webShowsAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || !PageAddress::filePathOf(url).empty();
}

// Cuts from the first '#': "a.html#top" gives "a.html"; with no '#', find returns npos and the
// whole string is kept.
std::string webWithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  // The spinner is only added by setBusy; flexible margins keep it centred as the view resizes.
  spinner_->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                                kFlexibleBottomMargin);
}

WebView::~WebView() = default;

void WebView::setScalesPageToFit(bool scales) {
  if (scales == scalesPageToFit_) return;
  scalesPageToFit_ = scales;
  sizeEngine();
}

void WebView::setFileRoot(std::string folder) {
  // Kept so that an engine made later by makeEngine gets the same settings.
  fileRoot_ = std::move(folder);
  if (engine_) engine_->setFileRoot(fileRoot_);
}

void WebView::setPageBudget(double loadSeconds, double answerSeconds) {
  loadBudget_ = loadSeconds;
  answerBudget_ = answerSeconds;
  if (engine_) engine_->setBudget(loadSeconds, answerSeconds);
}

void WebView::loadRequest(const std::string& url) {
  navigate(url, WebViewDelegate::NavigationType::Other);
}

void WebView::navigate(const std::string& url, WebViewDelegate::NavigationType type) {
  // A veto returns before any state changes, so the shown page and any load in progress go on.
  if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url, type)) return;
  start(url, std::nullopt);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  // An empty base address becomes about:blank; the HTML path in begin skips the address check, so
  // it loads.
  const std::string url = baseURL.empty() ? "about:blank" : baseURL;
  if (auto d = delegate();
      d && !d->shouldStartLoadWithRequest(*this, url, WebViewDelegate::NavigationType::Other)) {
    return;
  }
  start(url, html);
}

void WebView::reload() {
  // Loads url_ again by address, without asking the delegate.
  if (url_.empty()) return;
  start(url_, std::nullopt);
}

void WebView::stopLoading() {
  // Raising the generation makes the posted begin, a loader answer and any WorkHop from forLoad
  // drop their results; the delegate hears nothing.
  ++generation_;
  loading_ = false;
  engineWork_.reset();
  if (engine_) engine_->stop();
  setBusy(false);
}

std::string WebView::resolveLink(const std::string& link) const {
  // An empty link or one that only names a fragment, such as "#top", gives an empty string.
  if (link.empty() || link[0] == '#') return {};
  const std::string resolved = PageAddress::resolve(link, url_);
  // What does not resolve is loaded as written, and fails as unsupported then.
  return resolved.empty() ? link : resolved;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  // Only these two scripts get an answer, from fields filled when a load finishes; any other
  // script returns an empty string.
  if (script == "document.title") return title_;
  if (script == "document.body.innerHTML") return bodyHtml_;
  return {};
}

std::string WebView::pageText() const {
  if (!cutShort_) return pageText_;
  // The cut-short note goes on its own line after the text, or stands alone when there is no text.
  return pageText_ + (pageText_.empty() ? "" : "\n") + kCutShortNote;
}

// The delegate hears the start from a turn of its own, as a load never starts inside the call.
void WebView::start(const std::string& url, std::optional<std::string> html) {
  url_ = url;
  loading_ = true;
  cutShort_ = false;
  title_.clear();
  bodyHtml_.clear();
  pageText_.clear();
  // The last page's field and selection go with it.
  editing_ = false;
  selection_.clear();
  followResponder();
  showNote({});
  setBusy(true);
  // The new generation travels with the posted begin; a load started or stopped before that turn
  // makes it return at once.
  const unsigned generation = ++generation_;
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  RunLoop::main()->post([weak, generation, url, html = std::move(html)]() mutable {
    if (auto self = weak.lock()) self->begin(generation, url, std::move(html));
  });
}

void WebView::begin(unsigned generation, const std::string& url, std::optional<std::string> html) {
  if (generation != generation_) return;  // stopped or replaced
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  // Checked again because the delegate may stop or start a load inside webViewDidStartLoad.
  if (generation != generation_) return;
  if (!html && !webShowsAddress(url)) return fail(PageLoader::kUnsupportedUrl, "unsupported URL " + url);
  if (html && html->size() > PageLoader::kMaxBytes) return fail(PageLoader::kDataLengthExceedsMaximum, "page too large");
  // With an engine the page loads there; otherwise it is read as text.
  if (WebEngine::startIfWanted()) return beginInEngine(url, html);
  beginHeadless(generation, url, std::move(html));
}

void WebView::makeEngine() {
  // One engine is kept across loads. Its events hold the view weakly, and a failure is reported
  // only while loading_, so a failure after finish or stop is dropped; navigate tells the engine
  // whether the view still exists.
  if (engine_) return;
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  EnginePage::Events events;
  events.finished = [weak] {
    if (auto self = weak.lock()) self->engineFinished();
  };
  events.failed = [weak](long code, const std::string& description) {
    if (auto self = weak.lock(); self && self->loading_) self->fail(code, description);
  };
  events.cutShort = [weak] {
    if (auto self = weak.lock()) self->engineCutShort();
  };
  events.changed = [weak] {
    if (auto self = weak.lock()) self->setNeedsDisplay();
  };
  events.navigate = [weak](const std::string& url, bool byUser) {
    auto self = weak.lock();
    if (self) self->engineWantsToGo(url, byUser);
    return self != nullptr;
  };
  events.selected = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->engineSelected(text);
  };
  events.editing = [weak](bool editing) {
    if (auto self = weak.lock()) self->engineEditing(editing);
  };
  engine_ = std::make_unique<EnginePage>(std::move(events));
  engine_->setFileRoot(fileRoot_);
  // A budget is passed only once a positive load budget was set.
  if (loadBudget_ > 0) engine_->setBudget(loadBudget_, answerBudget_);
  sizeEngine();
}

void WebView::beginInEngine(const std::string& url, const std::optional<std::string>& html) {
  // A page the watchdog ended leaves its view to the next in a fresh process.
  if (engine_ && engine_->wasCutShort()) engine_.reset();
  makeEngine();
  // Held from here until finish, fail or stopLoading resets it.
  engineWork_.emplace();
  if (html) engine_->loadHtml(*html, url);
  else engine_->load(url);
}

void WebView::engineFinished() {
  // Ignored when no load is running, as after stopLoading or an earlier failure.
  if (!loading_ || !engine_) return;
  title_ = engine_->title();
  bodyHtml_ = engine_->bodyHtml();
  pageText_ = engine_->text();
  setNeedsDisplay();
  finish();
}

void WebView::engineCutShort() {
  if (!engine_) return;
  cutShort_ = true;
  editing_ = false;
  selection_.clear();
  showNote(kCutShortNote);
  setNeedsDisplay();
  // The watchdog can end a page after it finished; then only the note shows and the delegate hears
  // nothing more.
  if (loading_) finish();
}

// A page follows a link, sends a form or is sent on by a script: the delegate is asked as for a
// clicked link; another application's address goes to the desktop.
void WebView::engineWantsToGo(const std::string& url, bool byUser) {
  (void)byUser;
  if (!webShowsAddress(url)) {
    // about: and data: addresses are dropped; any other non-web address, such as "tel:123", goes
    // to openOutside.
    if (url.rfind("about:", 0) == 0 || url.rfind("data:", 0) == 0) return;
    return openOutside(url);
  }
  // Passed through navigate so the delegate can veto it as a clicked link.
  navigate(url, WebViewDelegate::NavigationType::LinkClicked);
}

void WebView::engineEditing(bool editing) {
  editing_ = editing;
  followResponder();
}

void WebView::engineSelected(const std::string& text) {
  selection_ = text;
  followResponder();
}

// The view takes the keys while a field of its page edits or text of it is selected, and gives them
// back when neither holds.
void WebView::followResponder() {
  // The caller sets editing_ or selection_ first, since the decision reads the current state.
  if (canBecomeFirstResponder()) {
    if (!isFirstResponder()) becomeFirstResponder();
  } else if (isFirstResponder()) {
    resignFirstResponder();
  }
}

// Read off the main thread: a page of megabytes in another encoding takes a while.
void WebView::beginHeadless(unsigned generation, const std::string& url, std::optional<std::string> html) {
  if (html) {
    // The reading runs off the main thread; the result reaches the view only through the WorkHop
    // from forLoad, which checks the generation.
    forLoad(generation).run([html = std::move(*html)] { return PageText::read(html); },
                            [](WebView& view, PageText page) {
                              view.showHeadless(page.title, page.text);
                              view.title_ = std::move(page.title);
                              view.bodyHtml_ = std::move(page.bodyHtml);
                              view.finish();
                            },
                            [](WebView& view, const HopFailure& failure) { view.fail(-1, failure.description); });
    return;
  }
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  // inFlight is copied into the loader's callback, so it lives as long as that callback.
  RunLoop::PendingWork inFlight;
  PageLoader::shared()->load(webWithoutFragment(url), [weak, generation, inFlight](PageAnswer answer) {
    RunLoop::main()->post([weak, generation, answer = std::move(answer)]() mutable {
      auto self = weak.lock();
      if (!self || generation != self->generation_) return;
      if (answer.errorCode != 0) return self->fail(answer.errorCode, answer.description);
      // The decoded text comes back in as HTML, so a fetched page goes through the same reading
      // path as a string.
      self->beginHeadless(generation, self->url_,
                          PageEncoding::decodePage(answer.bytes, answer.contentType).text);
    });
  });
}

void WebView::showHeadless(const std::string& title, const std::string& text) {
  pageText_ = text;
  // The scroll view and label are made for the first headless page and reused after.
  if (!textScroll_) {
    textScroll_ = std::make_shared<ScrollView>(bounds());
    textScroll_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // As a page's own background, which a screen may show over a video.
    textScroll_->setBackgroundColor(Color::white());
    text_ = std::make_shared<Label>();
    text_->setNumberOfLines(0);
    text_->setFont(Font::systemFont(14));
    text_->setTextColor(Color::black());
    textScroll_->addSubview(text_);
    addSubview(textScroll_);
  }
  // The headless note always comes first; the title and text follow, each after a blank line, only
  // when not empty.
  std::string shown = kHeadlessNote;
  if (!title.empty()) shown += "\n\n" + title;
  if (!text.empty()) shown += "\n\n" + text;
  text_->setText(shown);
  setNeedsLayout();
}

void WebView::finish() {
  // finish and fail do the same cleanup before the delegate is told, so the delegate may start
  // another load from its callback.
  loading_ = false;
  engineWork_.reset();
  setBusy(false);
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(long code, const std::string& description) {
  loading_ = false;
  engineWork_.reset();
  setBusy(false);
  logf("Web view: %s failed: %s", url_, description);
  auto error = Error::make(kUrlErrorDomain, code, description);
  if (auto d = delegate()) d->didFailLoadWithError(*this, *error);
}

// A mail or telephone link, or another application's, goes to the desktop once the delegate allows it;
// the page stays.
void WebView::openOutside(const std::string& url) {
  // A veto keeps the address from the desktop; either way the current page stays, since no load
  // starts.
  if (auto d = delegate();
      d && !d->shouldStartLoadWithRequest(*this, url, WebViewDelegate::NavigationType::LinkClicked)) {
    return;
  }
  if (!Application::sharedApplication().openURL(url)) logf("Web view: nothing opens %s", url);
}

void WebView::setBusy(bool busy) {
  // Stopping leaves the spinner in place as a subview; a later start only restarts and re-centres
  // it.
  if (!busy) return spinner_->stopAnimating();
  if (spinner_->superview().get() != this) addSubview(spinner_);
  spinner_->sizeToFit();
  spinner_->setCenter({bounds().width() / 2, bounds().height() / 2});
  spinner_->startAnimating();
}

void WebView::showNote(const std::string& note) {
  if (note.empty()) {
    if (note_) note_->setHidden(true);
    return;
  }
  if (!note_) {
    note_ = std::make_shared<Label>();
    note_->setFont(Font::systemFont(13));
    note_->setTextColor(Color::white());
    note_->setBackgroundColor(Color::fromWhite(0.2, 0.85));
    note_->setTextAlignment(TextAlignment::center);
    note_->setNumberOfLines(2);
    note_->setAutoresizingMask(kFlexibleWidth | kFlexibleTopMargin);
    addSubview(note_);
  }
  note_->setText(note);
  note_->setHidden(false);
  setNeedsLayout();
}

// The engine lays the page out at the view's size in the window's pixels.
void WebView::sizeEngine() {
  if (!engine_) return;
  const Size size = bounds().size;
  // Skipped until the bounds are at least 1 by 1; the screen scale is taken as at least 1.
  if (size.width < 1 || size.height < 1) return;
  const double scale = std::max(1.0, Screen::mainScreen().scale());
  engine_->resize(size, scale, scalesPageToFit_ ? -1 : 0);
}

void WebView::layoutSubviews() {
  View::layoutSubviews();
  sizeEngine();
  const Rect all = bounds();
  // The note is pinned to the bottom strip: bounds of 320 by 480 put it at y 444, 320 wide.
  if (note_) note_->setFrame({0, all.height() - kWebNoteHeight, all.width(), kWebNoteHeight});
  if (textScroll_ && text_) {
    textScroll_->setFrame(all);
    // Label width is bounds minus both margins (at least 1); the content height adds both margins
    // to the label's fitted height.
    const double width = std::max(1.0, all.width() - 2 * kWebHeadlessMargin);
    const Size fits = text_->sizeThatFits({width, 1e7});
    text_->setFrame({kWebHeadlessMargin, kWebHeadlessMargin, width, std::ceil(fits.height)});
    textScroll_->setContentSize({all.width(), std::ceil(fits.height) + 2 * kWebHeadlessMargin});
  }
  // The spinner is re-centred only once setBusy has added it.
  if (spinner_->superview().get() == this) spinner_->setCenter({all.width() / 2, all.height() / 2});
}

void WebView::drawRect(const Rect&) {
  // Without an engine nothing is drawn here; headless text shows through subviews.
  if (!engine_) return;
  GraphicsContext* context = CurrentContext::get();
  if (!context) return;
  drawWithState(*context, [this](cairo_t* cairo) { engine_->paint(cairo, bounds()); }, std::nullopt);
}

// A finger that stays put clicks where it lifts; one that moves scrolls the page under it, as the
// wheel does; one held still before it moves selects from where it landed.
void WebView::touchesBegan(const TouchSet& touches, const Event*) {
  // Only the first touch counts; a wheel scrolls from the start and never clicks.
  if (touches.empty()) return;
  const auto& touch = touches.front();
  touchStart_ = touchLast_ = touch->locationInView(this);
  touchStartTime_ = touch->timestamp();
  touchIsWheel_ = touch->kind() == Touch::Kind::wheel;
  touchScrolls_ = touchIsWheel_;
  touchSelects_ = false;
}

void WebView::touchesMoved(const TouchSet& touches, const Event*) {
  if (touches.empty() || !engine_) return;
  const auto& touch = touches.front();
  const Point at = touch->locationInView(this);
  // Once selecting, every move extends the selection.
  if (touchSelects_) return engine_->dragTo(at);
  if (!touchScrolls_) {
    // Inside the slop it stays a tap: a move from (0,0) to (5,5) is about 7.07, under 8.
    if (std::hypot(at.x - touchStart_.x, at.y - touchStart_.y) < kWebTapSlop) return;
    // Held still for kSelectAfter before leaving the slop: the engine presses at the landing point
    // and drags, starting a selection.
    if (touch->timestamp() - touchStartTime_ >= kSelectAfter) {
      touchSelects_ = true;
      engine_->press(touchStart_);
      return engine_->dragTo(at);
    }
    touchScrolls_ = true;
  }
  // Scrolls by the step since the last point, reversed, so the page follows the finger, anchored
  // at where the touch landed.
  engine_->scroll(touchStart_, touchLast_.x - at.x, touchLast_.y - at.y);
  touchLast_ = at;
}

void WebView::touchesEnded(const TouchSet& touches, const Event*) {
  if (touches.empty() || !engine_) return;
  const Point at = touches.front()->locationInView(this);
  if (touchSelects_) return engine_->release(at);
  // A click happens only when the touch never scrolled or selected.
  if (!touchScrolls_) engine_->click(at);
}

void WebView::touchesCancelled(const TouchSet& touches, const Event*) {
  // A cancelled selection is still released so the engine's press ends.
  if (touchSelects_ && engine_ && !touches.empty()) engine_->release(touches.front()->locationInView(this));
  touchScrolls_ = touchSelects_ = false;
}

void WebView::insertText(const std::string& text) {
  if (engine_) engine_->edit("InsertText", text);
}

void WebView::deleteBackward() {
  if (engine_) engine_->edit("DeleteBackward");
}

void WebView::deleteForward() {
  if (engine_) engine_->edit("DeleteForward");
}

void WebView::moveCaret(CaretMove move, bool extend) {
  if (!engine_) return;
  static const char* const commands[] = {"MoveLeft", "MoveRight", "MoveUp", "MoveDown", "MoveToBeginningOfLine",
                                         "MoveToEndOfLine"};
  // Indexed by CaretMove's order; extending adds a suffix, as in "MoveLeftAndModifySelection".
  std::string command = commands[static_cast<int>(move)];
  if (extend) command += "AndModifySelection";
  engine_->edit(command);
}

void WebView::selectAll() {
  if (engine_) engine_->edit("SelectAll");
}

WorkHop<WebView> WebView::forLoad(unsigned generation) {
  // The WorkHop carries a check that the view's generation still equals the load's, and counts
  // itself as work in flight.
  return std::move(WorkHop<WebView>(sharedAs<WebView>(),
                                    [generation](const WebView& view) { return generation == view.generation_; })
      .countedInFlight());
}

}  // namespace pf
