/*
 * Loads a page from a URL, a file or a string and shows it as bands drawn from a laid-out document
 * inside a scroll view. Control runs from start through a posted finishLoad to either fetchPage
 * (off the main thread) or a local read, then to show, which parses the source and fetches linked
 * style sheets in the background if there are any. From there build makes the document, layOutPage
 * lays it out, pictures are fetched, and finishIfComplete tells the delegate. Every step that
 * crosses threads or the run loop carries the generation taken in start and drops its result once
 * generation_ has moved on, so stopLoading or a newer load cancels older work. Taps are mapped
 * back to page coordinates to follow links or jump to fragments.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/net/UrlContents.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageResources.h"
#include "platform/web/PageSource.h"
#include "platform/web/PageTileView.h"

namespace pf {

namespace {

// Error domain for every failure reported through fail.
constexpr char kUrlErrorDomain[] = "NSURLErrorDomain";
constexpr long kUnsupportedUrl = -1002;
constexpr long kDataLengthExceedsMaximum = -1103;
constexpr long kCannotLoadFromNetwork = -2000;
// Passed to UrlContents::readPage as its timeout for one page fetch.
constexpr double kPageTimeout = 30;
// The height of one band of the drawn page, in view points.
constexpr double kWebTileHeight = 512;

bool isHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// With no '#', find returns npos and substr keeps the whole string; "a.html#top" gives "a.html".
std::string webWithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

// "a.html#top" gives "top"; without a '#' the result is empty.
std::string webFragmentOf(const std::string& url) {
  const auto at = url.find('#');
  return at == std::string::npos ? std::string() : url.substr(at + 1);
}

// True when any inline style sheet has at least one import; show uses this together with the link
// list to decide whether the background sheet fetch is needed.
bool webImportsSheets(const PageSource& source) {
  return std::any_of(source.styleSheetTexts.begin(), source.styleSheetTexts.end(),
                     [](const std::string& sheet) { return !PageAddress::importsOf(sheet).empty(); });
}

}  // namespace

WebView::WebView() : WebView(Rect()) {}

// The scroll view resizes with the web view, and layOutPage also sets its frame to the bounds on
// each pass.
WebView::WebView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
  scrollView_ = std::make_shared<ScrollView>(bounds());
  scrollView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
}

void WebView::didMoveToSuperview() {
  attachScrollView();
}

// A view cannot adopt subviews while it is being made.
void WebView::attachScrollView() {
  // Repeated calls are harmless: the subview is added only when missing and the recognizer only
  // once, so layOutPage can call this on every pass.
  if (scrollView_->superview().get() != this) addSubview(scrollView_);
  if (tap_) return;
  tap_ = std::make_shared<TapGestureRecognizer>();
  // Text under a finger that is not on a link still gets its touches.
  tap_->setCancelsTouchesInView(false);
  tap_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handleTap(); });
  scrollView_->addGestureRecognizer(tap_);
  // The offset observer holds only a weak pointer, so the scroll view's observation does not keep
  // the web view alive; each scroll recomputes which bands exist.
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  offsetObservation_ = scrollView_->observeContentOffset([weak](ScrollView&, Point) {
    if (auto self = weak.lock()) self->updateTiles();
  });
}

WebView::~WebView() = default;

// Changing the flag forces a full relayout even if the width and scale turn out unchanged.
void WebView::setScalesPageToFit(bool scales) {
  if (scales == scalesPageToFit_) return;
  scalesPageToFit_ = scales;
  needsPageLayout_ = true;
  setNeedsLayout();
}

void WebView::loadRequest(const std::string& url) {
  navigate(url, WebViewDelegate::NavigationType::Other);
}

void WebView::navigate(const std::string& url, WebViewDelegate::NavigationType type) {
  // A delegate that declines stops the navigation before any state changes, so url_ and the
  // current page stay as they were.
  if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url, type)) return;
  start(url, {}, true);
}

std::string WebView::resolveLink(const std::string& link) const {
  // Empty links and same-page fragments ("#x") give an empty result, which handleTap treats as a
  // fragment jump.
  if (link.empty() || link[0] == '#') return {};
  const std::string resolved = PageAddress::resolve(link, url_);
  // What does not resolve is loaded as written, and fails as unsupported then.
  return resolved.empty() ? link : resolved;
}

void WebView::handleTap() {
  // pageScale_ is set only by a layout; before one, a tap point cannot be mapped to the page.
  if (!page_ || pageScale_ <= 0) return;
  const Point at = tap_->locationInView(scrollView_.get());
  // Dividing by the scale maps content points to layout points: at scale 0.4, a tap at (100, 200)
  // looks up (250, 500).
  const auto href = page_->linkAt({at.x / pageScale_, at.y / pageScale_});
  if (!href) return;
  const std::string url = resolveLink(*href);
  // Same-document links with a fragment scroll instead of loading: on "a.html", "a.html#b" scrolls
  // to "b", while "b.html#c" navigates.
  if (url.empty() || (webWithoutFragment(url) == webWithoutFragment(url_) && url.find('#') != std::string::npos))
    return scrollToFragment(webFragmentOf(*href));
  // A page from the network never opens a file, and a file page only the files of its own folder. As
  // a browser does, a refused link leaves the page as it is and says why only in the log.
  if (!PageAddress::mayOpen(url, url_)) {
    logf("Web view: refused a link to %s from %s: a page opens only files of its own folder and below",
         url, url_);
    return;
  }
  navigate(url, WebViewDelegate::NavigationType::LinkClicked);
}

void WebView::scrollToFragment(const std::string& fragment) {
  if (!page_) return;
  const auto top = page_->fragmentTop(fragment);
  if (!top) return;
  // Largest offset that still fills the view: content 2000 high in a 500-high view gives 1500, so
  // a fragment at page top 900 at scale 2 clamps to 1500.
  const double most = std::max(0.0, scrollView_->contentSize().height - scrollView_->bounds().height());
  scrollView_->setContentOffset({scrollView_->contentOffset().x, std::clamp(*top * pageScale_, 0.0, most)});
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  // An empty base URL is stored as about:blank, so url_ is never empty after a string load and
  // reload can restart it.
  const std::string url = baseURL.empty() ? "about:blank" : baseURL;
  if (auto d = delegate();
      d && !d->shouldStartLoadWithRequest(*this, url, WebViewDelegate::NavigationType::Other)) {
    return;
  }
  start(url, html, false);
}

void WebView::reload() {
  if (url_.empty()) return;
  // Pages from a file or the network go back through loadRequest, so the delegate is asked again
  // and the page is read anew; a string page is shown again from html_ without asking.
  if (fromFile_) return loadRequest(url_);
  start(url_, html_, false);
}

void WebView::stopLoading() {
  // Bumping generation_ makes every posted or queued callback of the current load drop its result;
  // no delegate call is made.
  ++generation_;
  loading_ = false;
  picturesAwaited_ = 0;
}

void WebView::start(const std::string& url, std::string html, bool fromFile) {
  url_ = url;
  fromFile_ = fromFile;
  loading_ = true;
  picturesAwaited_ = 0;
  // Everything past this bookkeeping is deferred to the main run loop, so delegate callbacks never
  // fire inside loadRequest or loadHTMLString.
  const unsigned generation = ++generation_;
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  RunLoop::main()->post([weak, generation, html = std::move(html), fromFile] {
    if (auto self = weak.lock()) self->finishLoad(generation, html, fromFile);
  });
}

void WebView::finishLoad(unsigned generation, const std::string& given, bool fromFile) {
  if (generation != generation_) return;  // stopped or replaced
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  // Checked again in case the delegate started or stopped a load from webViewDidStartLoad.
  if (generation != generation_) return;
  // A string is text already; bytes from disk or the network are read in the encoding they name.
  if (!fromFile) {
    // Only strings are size-checked here; file reads pass the limit to readLocalFile, and network
    // bodies are checked in fetchPage.
    if (given.size() > kMaxPageBytes) return fail(kDataLengthExceedsMaximum, "page too large");
    return show({given, PageEncoding::kUtf8});
  }
  if (isHttpUrl(url_)) return fetchPage(generation);
  const std::string path = PageAddress::filePathOf(url_);
  if (path.empty()) return fail(kUnsupportedUrl, "unsupported URL " + url_);
  auto page = PageResources::readLocalFile(path, kMaxPageBytes);
  if (page.errorCode != 0) return fail(page.errorCode, page.description);
  // No content type is given, so decodePage works from the bytes alone.
  show(PageEncoding::decodePage(page.bytes, ""));
}

// Read off the main thread; whatever the status, the answer's body is the page (a 404 page shows).
void WebView::fetchPage(unsigned generation) {
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  // The fragment is not sent; finishIfComplete applies it after the page is built.
  DispatchQueue::global()->async([weak, generation, url = webWithoutFragment(url_)] {
    // The result and the decoded page are held in shared pointers so the main-queue lambda can
    // copy them and still move the page out.
    auto result = std::make_shared<UrlContents::Result>(UrlContents::readPage(url, kPageTimeout));
    auto page = std::make_shared<PageEncoding::Decoded>();
    // Decoding runs on the background queue, so the main thread only installs the text; oversized
    // bodies are left undecoded and reported as too large.
    if (result->data && result->data->size() <= kMaxPageBytes) {
      *page = PageEncoding::decodePage(
          std::string_view(reinterpret_cast<const char*>(result->data->data()), result->data->size()),
          result->contentType);
    }
    DispatchQueue::main()->async([weak, generation, result, page] {
      auto self = weak.lock();
      if (!self || generation != self->generation_) return;
      if (!result->data) {
        return self->fail(kCannotLoadFromNetwork, result->error ? result->error->localizedDescription() : "");
      }
      if (result->data->size() > kMaxPageBytes) return self->fail(kDataLengthExceedsMaximum, "page too large");
      self->show(std::move(*page));
    });
  });
}

// The page is read at once; its linked style sheets, if any, are fetched off the main thread before
// it is laid out, as a browser holds the first drawing for them.
void WebView::show(PageEncoding::Decoded page) {
  // html_ keeps the decoded text so reload of a string page can show it again.
  html_ = std::move(page.text);
  encoding_ = std::move(page.encoding);
  auto source = std::make_shared<const PageSource>(PageSource::read(html_));
  title_ = source->title;
  bodyHtml_ = source->bodyHtml;
  viewportWidth_ = source->viewportWidth;
  // Captured before any asynchronous fetch, so a load started meanwhile makes build drop these
  // sheets.
  const unsigned generation = generation_;
  // With no linked or imported sheets, the page is built within this call.
  if (source->styleSheetLinks.empty() && !webImportsSheets(*source)) return build(generation, source, {});
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  // The URL and encoding are copied so the background task reads no members.
  DispatchQueue::global()->async([weak, generation, source, url = url_, encoding = encoding_] {
    auto sheets = std::make_shared<std::map<std::string, std::string>>(PageResources::fetchStyleSheets(
        url, source->styleSheetLinks, source->styleSheetTexts, PageLimits(), encoding));
    DispatchQueue::main()->async([weak, generation, source, sheets] {
      if (auto self = weak.lock()) self->build(generation, source, std::move(*sheets));
    });
  });
}

void WebView::build(unsigned generation, std::shared_ptr<const PageSource> source,
                    std::map<std::string, std::string> styleSheets) {
  if (generation != generation_) return;
  // The document gets the URL without its fragment as its base.
  page_ = std::make_shared<PageDocument>(*source, webWithoutFragment(url_), std::move(styleSheets));
  // Zeroing laidOutWidth_ and setting needsPageLayout_ force the layout below even when the width
  // matches the old page.
  laidOutWidth_ = 0;
  needsPageLayout_ = true;
  scrollView_->setContentOffset({0, 0});
  layOutPage();
  // Finishes at once only if layOutPage queued no pictures.
  finishIfComplete();
}

void WebView::fetchPictures(unsigned generation) {
  if (!page_) return;
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  for (const std::string& url : page_->takeWantedPictures()) {
    // Each picture is counted before its fetch is queued, so finishIfComplete waits for all of
    // them.
    ++picturesAwaited_;
    DispatchQueue::global()->async([weak, generation, url, pageUrl = webWithoutFragment(url_)] {
      auto image = PageResources::fetchPicture(url, pageUrl, PageLimits());
      DispatchQueue::main()->async([weak, generation, url, image] {
        if (auto self = weak.lock()) self->pictureArrived(generation, url, image);
      });
    });
  }
}

void WebView::pictureArrived(unsigned generation, const std::string& url, std::shared_ptr<const Image> image) {
  // A stale arrival is dropped without touching picturesAwaited_, which start and stopLoading
  // already zeroed.
  if (generation != generation_ || !page_) return;
  page_->setPicture(url, std::move(image));
  // Never goes below zero.
  if (picturesAwaited_ > 0) --picturesAwaited_;
  needsPageLayout_ = true;
  // Pictures arriving together are laid out once; the last one at once, before the load finishes.
  if (picturesAwaited_ == 0) layOutPage();
  else setNeedsLayout();
  finishIfComplete();
}

void WebView::finishIfComplete() {
  // A page that has already finished is not finished again when a later relayout fetches more
  // pictures.
  if (!loading_ || picturesAwaited_ > 0) return;
  loading_ = false;
  // The loaded URL's fragment is applied only once the layout including all pictures is in place.
  scrollToFragment(webFragmentOf(url_));
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::fail(long code, const std::string& description) {
  loading_ = false;
  auto error = Error::make(kUrlErrorDomain, code, description);
  if (auto d = delegate()) d->didFailLoadWithError(*this, *error);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  std::string expression = script;
  while (!expression.empty() && (expression.back() == ';' || expression.back() == ' ')) expression.pop_back();
  if (expression == "document.title") return title_;
  if (expression == "document.body.innerHTML") return bodyHtml_;
  return {};
}

std::string WebView::pageText() const {
  return page_ ? page_->text() : std::string();
}

void WebView::layoutSubviews() {
  layOutPage();
}

void WebView::layOutPage() {
  attachScrollView();
  scrollView_->setFrame(bounds());
  const double viewWidth = bounds().width();
  if (!page_ || viewWidth < 1) {
    tiles_.clear();
    return;
  }
  int layoutWidth = static_cast<int>(std::floor(viewWidth));
  // With fitting on, a viewport width of 0 lays out at kDefaultViewportWidth, a positive one at
  // that width, and a negative one at the view's own width.
  if (scalesPageToFit_ && viewportWidth_ >= 0)
    layoutWidth = viewportWidth_ > 0 ? viewportWidth_ : kDefaultViewportWidth;
  // A view 320 wide with a viewport of 980 gives a scale of about 0.327: the page is laid out at
  // 980 and shown at 320.
  const double scale = scalesPageToFit_ ? viewWidth / layoutWidth : 1.0;
  if (needsPageLayout_ || layoutWidth != laidOutWidth_ || scale != pageScale_) {
    // The height is passed in page units: a view 480 high at scale 0.5 gives 960.
    page_->layOut(layoutWidth, static_cast<int>(std::ceil(bounds().height() / scale)));
    laidOutWidth_ = layoutWidth;
    pageScale_ = scale;
    needsPageLayout_ = false;
    // Bands drawn before show the old layout.
    for (auto& [index, tile] : tiles_) tile->removeFromSuperview();
    tiles_.clear();
  }
  const Size size = page_->size();
  // The width is never less than the view's, so narrow pages still fill it.
  scrollView_->setContentSize({std::max(viewWidth, size.width * scale), size.height * scale});
  updateTiles();
  fetchPictures(generation_);
}

// Bands cover what is visible and a screen above and below it; the rest are let go.
void WebView::updateTiles() {
  if (!page_ || pageScale_ <= 0) return;
  const Size content = scrollView_->contentSize();
  const Rect visible = scrollView_->bounds();
  // Content 1300 high makes 3 bands starting at 0, 512 and 1024, the last one 276 high.
  const long count = static_cast<long>(std::ceil(content.height / kWebTileHeight));
  // A view 500 high scrolled to 1000 gives first = floor(500/512) = 0 and last = floor(2000/512) =
  // 3, capped by count - 1.
  const long first = std::max(0L, static_cast<long>(std::floor((visible.minY() - visible.height()) / kWebTileHeight)));
  const long last = std::min(count - 1, static_cast<long>(std::floor((visible.maxY() + visible.height()) / kWebTileHeight)));
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (it->first >= first && it->first <= last) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    it = tiles_.erase(it);
  }
  for (long index = first; index <= last; ++index) {
    if (tiles_.count(index)) continue;
    const double top = index * kWebTileHeight;
    auto tile = std::make_shared<PageTileView>(
        Rect(0, top, content.width, std::min(kWebTileHeight, content.height - top)), page_, pageScale_);
    // Inserted at index 0 so the bands sit beneath the scroll view's other subviews.
    scrollView_->insertSubview(tile, 0);
    tiles_.emplace(index, std::move(tile));
  }
}

}  // namespace pf
