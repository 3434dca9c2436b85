#include "platform/ui/views/WebView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkHop.h"
#include "platform/graphics/Image.h"
#include "platform/net/UrlContents.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/web/PageAddress.h"
#include "platform/web/PageDocument.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageResources.h"
#include "platform/web/PageSource.h"
#include "platform/web/PageTileView.h"

namespace pf {

namespace {

constexpr char kUrlErrorDomain[] = "NSURLErrorDomain";
constexpr long kUnknownUrlError = -1;
constexpr long kUnsupportedUrl = -1002;
constexpr long kDataLengthExceedsMaximum = -1103;
constexpr long kCannotLoadFromNetwork = -2000;
constexpr double kPageTimeout = 30;
// The height of one band of the drawn page, in view points.
constexpr double kWebTileHeight = 512;
// A page of more text than twice this shows this much of its body first, while the whole is made:
// a large page takes seconds to style and lay out, its first screen a small part of that.
constexpr std::size_t kWebFirstPartBytes = 48 << 10;

bool isHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string webWithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

std::string webFragmentOf(const std::string& url) {
  const auto at = url.find('#');
  return at == std::string::npos ? std::string() : url.substr(at + 1);
}

bool webImportsSheets(const PageSource& source) {
  return std::any_of(source.styleSheetTexts.begin(), source.styleSheetTexts.end(),
                     [](const std::string& sheet) { return !PageAddress::importsOf(sheet).empty(); });
}

}  // namespace

WebView::WebView() : WebView(Rect()) {}

struct WebView::Built {
  std::shared_ptr<PageDocument> page;
  std::optional<Geometry> geometry;
  unsigned serial = 0;
  bool styled = false;
  // The page's first part, shown until the whole comes.
  bool firstPart = false;
};

WebView::WebView(const Rect& frame) : View(frame), drawn_(std::make_shared<const PageDocument*>(nullptr)) {
  setBackgroundColor(Color::white());
  scrollView_ = std::make_shared<ScrollView>(bounds());
  scrollView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
  spinner_->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                                kFlexibleBottomMargin);
}

std::optional<WebView::Geometry> WebView::geometryFor(Size view, bool scalesPageToFit, int viewportWidth) {
  if (view.width < 1) return std::nullopt;
  Geometry geometry;
  geometry.width = static_cast<int>(std::floor(view.width));
  if (scalesPageToFit && viewportWidth >= 0)
    geometry.width = viewportWidth > 0 ? viewportWidth : kDefaultViewportWidth;
  geometry.scale = scalesPageToFit ? view.width / geometry.width : 1.0;
  geometry.viewportHeight = static_cast<int>(std::ceil(view.height / geometry.scale));
  return geometry;
}

// A large page takes long to take apart: never on the main thread.
void WebView::releaseOffMain(std::shared_ptr<PageDocument> page) {
  if (!page) return;
  DispatchQueue::global()->async([page = std::move(page)]() mutable { page.reset(); });
}

void WebView::setBusy(bool busy) {
  if (!busy) return spinner_->stopAnimating();
  if (spinner_->superview().get() != this) addSubview(spinner_);
  spinner_->sizeToFit();
  spinner_->setCenter({bounds().width() / 2, bounds().height() / 2});
  spinner_->startAnimating();
}

void WebView::setPageLimits(const PageLimits& limits) {
  limits_ = limits;
}

void WebView::didMoveToSuperview() {
  attachScrollView();
}

// A view cannot adopt subviews while it is being made.
void WebView::attachScrollView() {
  if (scrollView_->superview().get() != this) addSubview(scrollView_);
  if (tap_) return;
  tap_ = std::make_shared<TapGestureRecognizer>();
  // Text under a finger that is not on a link still gets its touches.
  tap_->setCancelsTouchesInView(false);
  tap_->addTarget(weak_from_this(), [this](GestureRecognizer&) { handleTap(); });
  scrollView_->addGestureRecognizer(tap_);
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  offsetObservation_ = scrollView_->observeContentOffset([weak](ScrollView&, Point) {
    if (auto self = weak.lock()) self->updateTiles();
  });
}

WebView::~WebView() {
  releaseOffMain(std::move(page_));
}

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
  if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, url, type)) return;
  start(url, {}, true);
}

std::string WebView::resolveLink(const std::string& link) const {
  if (link.empty() || link[0] == '#') return {};
  const std::string resolved = PageAddress::resolve(link, url_);
  // What does not resolve is loaded as written, and fails as unsupported then.
  return resolved.empty() ? link : resolved;
}

void WebView::handleTap() {
  if (!page_ || pageScale_ <= 0) return;
  const Point at = tap_->locationInView(scrollView_.get());
  const Point onPage{at.x / pageScale_, at.y / pageScale_};
  const auto href = page_->linkAt(onPage);
  if (!href) {
    if (const auto details = page_->detailsAt(onPage)) flipDetails(*details);
    return;
  }
  const std::string url = resolveLink(*href);
  if (url.empty() || (webWithoutFragment(url) == webWithoutFragment(url_) && url.find('#') != std::string::npos))
    return scrollToFragment(webFragmentOf(*href));
  if (!PageAddress::showsInPage(url)) return openOutside(url);
  // A page from the network never opens a file, and a file page only the files of its folder or root. As
  // a browser does, a refused link leaves the page as it is and says why only in the log.
  if (!PageAddress::mayOpen(url, url_, limits_.fileRoot)) {
    logf("Web view: refused a link to %s from %s: a page opens only files of its own folder or root",
         url, url_);
    return;
  }
  navigate(url, WebViewDelegate::NavigationType::LinkClicked);
}

// A tapped summary opens or closes its <details>: the page is read again with it flipped and built
// with the sheets it had, keeping its place.
void WebView::flipDetails(std::size_t number) {
  if (!flippedDetails_.erase(number)) flippedDetails_.insert(number);
  localForLoad(generation_).run(
      [html = html_, limits = limits_, flipped = flippedDetails_] {
        return std::make_shared<const PageSource>(PageSource::read(*html, limits, flipped));
      },
      [generation = generation_](WebView& view, std::shared_ptr<const PageSource> source) {
        view.source_ = std::move(source);
        view.build(generation, view.styleSheets_);
      },
      workFailed);
}

// A mail or telephone link, or another application's, goes to the desktop once the delegate allows it;
// the page stays.
void WebView::openOutside(const std::string& url) {
  if (auto d = delegate();
      d && !d->shouldStartLoadWithRequest(*this, url, WebViewDelegate::NavigationType::LinkClicked)) {
    return;
  }
  if (!Application::sharedApplication().openURL(url)) logf("Web view: nothing opens %s", url);
}

void WebView::scrollToFragment(const std::string& fragment) {
  if (!page_) return;
  const auto top = page_->fragmentTop(fragment);
  if (!top) return;
  const double most = std::max(0.0, scrollView_->contentSize().height - scrollView_->bounds().height());
  scrollView_->setContentOffset({scrollView_->contentOffset().x, std::clamp(*top * pageScale_, 0.0, most)});
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  const std::string url = baseURL.empty() ? "about:blank" : baseURL;
  if (auto d = delegate();
      d && !d->shouldStartLoadWithRequest(*this, url, WebViewDelegate::NavigationType::Other)) {
    return;
  }
  start(url, html, false);
}

void WebView::reload() {
  if (url_.empty()) return;
  if (fromFile_) return loadRequest(url_);
  start(url_, *html_, false);
}

void WebView::stopLoading() {
  ++generation_;
  loading_ = false;
  picturesAwaited_ = 0;
  setBusy(false);
}

void WebView::start(const std::string& url, std::string html, bool fromFile) {
  url_ = url;
  fromFile_ = fromFile;
  styleSheets_.clear();
  flippedDetails_.clear();
  loading_ = true;
  picturesAwaited_ = 0;
  built_ = styled_ = false;
  setBusy(true);
  const unsigned generation = ++generation_;
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  RunLoop::main()->post([weak, generation, html = std::move(html), fromFile]() mutable {
    if (auto self = weak.lock()) self->finishLoad(generation, std::move(html), fromFile);
  });
}

void WebView::finishLoad(unsigned generation, std::string given, bool fromFile) {
  if (generation != generation_) return;  // stopped or replaced
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  if (generation != generation_) return;
  // A string is text already; bytes from disk or the network are read in the encoding they name.
  if (!fromFile) {
    if (given.size() > kMaxPageBytes) return fail(kDataLengthExceedsMaximum, "page too large");
    return show({std::move(given), PageEncoding::kUtf8});
  }
  if (isHttpUrl(url_)) return fetchPage(generation);
  const std::string path = PageAddress::filePathOf(url_);
  if (path.empty()) return fail(kUnsupportedUrl, "unsupported URL " + url_);
  readFile(generation, path);
}

// Read and converted off the main thread: a page of megabytes in another encoding takes a while.
void WebView::readFile(unsigned generation, const std::string& path) {
  localForLoad(generation).run(
      [path, reader = fileReader_] {
        auto file = reader ? reader(path, kMaxPageBytes) : PageResources::readLocalFile(path, kMaxPageBytes);
        PageEncoding::Decoded page;
        if (file.errorCode == 0) page = PageEncoding::decodePage(file.bytes, "");
        file.bytes.clear();
        return std::make_pair(std::move(file), std::move(page));
      },
      [](WebView& view, std::pair<PageResources::LocalFile, PageEncoding::Decoded> read) {
        if (read.first.errorCode != 0) return view.fail(read.first.errorCode, read.first.description);
        view.show(std::move(read.second));
      },
      workFailed);
}

// Read off the main thread; whatever the status, the answer's body is the page (a 404 page shows).
void WebView::fetchPage(unsigned generation) {
  forLoad(generation).run(
      [url = webWithoutFragment(url_)] {
        auto result = UrlContents::readPage(url, kPageTimeout);
        PageEncoding::Decoded page;
        if (result.data && result.data->size() <= kMaxPageBytes) {
          page = PageEncoding::decodePage(
              std::string_view(reinterpret_cast<const char*>(result.data->data()), result.data->size()),
              result.contentType);
        }
        return std::make_pair(std::move(result), std::move(page));
      },
      [](WebView& view, std::pair<UrlContents::Result, PageEncoding::Decoded> fetched) {
        const auto& result = fetched.first;
        if (!result.data) {
          return view.fail(kCannotLoadFromNetwork, result.error ? result.error->localizedDescription() : "");
        }
        if (result.data->size() > kMaxPageBytes) return view.fail(kDataLengthExceedsMaximum, "page too large");
        view.show(std::move(fetched.second));
      },
      workFailed);
}

// The markup is read into the bounded source on a worker.
void WebView::show(PageEncoding::Decoded page) {
  html_ = std::make_shared<const std::string>(std::move(page.text));
  encoding_ = std::move(page.encoding);
  localForLoad(generation_).run(
      [html = html_, limits = limits_] { return std::make_shared<const PageSource>(PageSource::read(*html, limits)); },
      [generation = generation_](WebView& view, std::shared_ptr<const PageSource> source) {
        view.sourceRead(generation, std::move(source));
      },
      workFailed);
}

// Linked style sheets are fetched before the page is laid out, as a browser holds the first drawing
// for them, but only for kStyleSheetWait: a page is not left blank for a server that never answers.
void WebView::sourceRead(unsigned generation, std::shared_ptr<const PageSource> source) {
  if (generation != generation_) return;
  source_ = std::move(source);
  title_ = source_->title;
  viewportWidth_ = source_->viewportWidth;
  if (source_->styleSheetLinks.empty() && !webImportsSheets(*source_)) {
    styled_ = true;
    return build(generation, {});
  }
  forLoad(generation).run(
      [source = source_, url = url_, encoding = encoding_, limits = limits_] {
        bool leftOut = false;
        auto sheets = PageResources::fetchStyleSheets(url, source->styleSheetLinks, source->styleSheetTexts,
                                                      limits, encoding, &leftOut, source->baseHref);
        return std::make_pair(std::move(sheets), leftOut);
      },
      [generation](WebView& view, std::pair<std::map<std::string, std::string>, bool> fetched) {
        view.styleSheetsArrived(generation, std::move(fetched.first), fetched.second);
      },
      workFailed);
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  DispatchQueue::main()->after(kStyleSheetWait, [weak, generation] {
    if (auto self = weak.lock()) self->styleSheetsLate(generation);
  });
}

void WebView::styleSheetsArrived(unsigned generation, std::map<std::string, std::string> styleSheets,
                                 bool sheetsLeftOut) {
  if (generation != generation_ || styled_) return;
  styled_ = true;
  // A sheet left out to the bounds cuts the page short as its own content past them does.
  if (sheetsLeftOut && !source_->cutShort) {
    auto marked = std::make_shared<PageSource>(*source_);
    marked->cutShort = true;
    source_ = std::move(marked);
  }
  styleSheets_ = styleSheets;
  build(generation, std::move(styleSheets));
}

void WebView::styleSheetsLate(unsigned generation) {
  if (generation != generation_ || built_) return;
  logf("Web view: showing %s without its style sheets, which have not come in %g s", url_, kStyleSheetWait);
  build(generation, {});
}

// The page is made and laid out at the view's present size on a worker; a large page not yet shown
// shows its first part before.
void WebView::build(unsigned generation, std::map<std::string, std::string> styleSheets) {
  built_ = true;
  if (shownLoad_ != generation_ && html_->size() > 2 * kWebFirstPartBytes)
    return buildFirstPart(generation, std::move(styleSheets));
  buildWhole(generation, std::move(styleSheets));
}

void WebView::buildFirstPart(unsigned generation, std::map<std::string, std::string> styleSheets) {
  auto built = std::make_shared<Built>();
  built->serial = ++builds_;
  built->styled = styled_;
  built->firstPart = true;
  localForLoad(generation).run(
      [built, html = html_, url = webWithoutFragment(url_), sheets = styleSheets, limits = limits_,
       view = bounds().size, scales = scalesPageToFit_]() mutable {
        // The part is bounded by its bytes; it has the page's own time, since a tighter time would cut
        // it on a slow machine and show the note of a page cut short over a page that is not.
        const PageSource part = PageSource::readFirstPart(*html, kWebFirstPartBytes, limits);
        built->page = std::make_shared<PageDocument>(part, url, std::move(sheets), limits);
        built->geometry = geometryFor(view, scales, part.viewportWidth);
        if (built->geometry) built->page->layOut(built->geometry->width, built->geometry->viewportHeight);
        return std::move(built);
      },
      [generation, sheets = std::move(styleSheets)](WebView& view, std::shared_ptr<Built> made) mutable {
        view.install(std::move(made));
        view.buildWhole(generation, std::move(sheets));
      },
      workFailed);
}

void WebView::buildWhole(unsigned generation, std::map<std::string, std::string> styleSheets) {
  auto built = std::make_shared<Built>();
  built->serial = ++builds_;
  built->styled = styled_;
  localForLoad(generation).run(
      [built, source = source_, url = webWithoutFragment(url_), sheets = std::move(styleSheets), limits = limits_,
       view = bounds().size, scales = scalesPageToFit_]() mutable {
        built->page = std::make_shared<PageDocument>(*source, url, std::move(sheets), limits);
        built->geometry = geometryFor(view, scales, source->viewportWidth);
        if (built->geometry) built->page->layOut(built->geometry->width, built->geometry->viewportHeight);
        return std::move(built);
      },
      [](WebView& view, std::shared_ptr<Built> made) { view.install(std::move(made)); },
      workFailed);
}

// Runs for the load still current.
void WebView::install(std::shared_ptr<Built> built) {
  if (built->serial < shownBuild_) return releaseOffMain(std::move(built->page));
  // A page styled again keeps its place; a new page starts at its top.
  const bool restyled = shownBuild_ != 0 && shownLoad_ == generation_;
  shownBuild_ = built->serial;
  shownLoad_ = generation_;
  showsFirstPart_ = built->firstPart;
  picturesWaiting_.clear();
  picturesAwaited_ = 0;
  pageAway_ = false;
  needsPageLayout_ = false;
  if (!restyled) scrollView_->setContentOffset({0, 0});
  takePage(std::move(built->page), built->geometry.value_or(Geometry()));
  setBusy(false);
  finishIfComplete();
}

// The page comes back to the main thread laid out at the geometry.
void WebView::takePage(std::shared_ptr<PageDocument> page, Geometry geometry) {
  releaseOffMain(std::move(page_));
  page_ = std::move(page);
  *drawn_ = page_.get();
  laidOutWidth_ = geometry.width;
  pageScale_ = geometry.scale;
  for (auto& [url, picture] : picturesWaiting_) {
    page_->setPicture(url, std::move(picture.image), picture.ownSize);
    needsPageLayout_ = true;
  }
  picturesWaiting_.clear();
  // Bands drawn before show the old layout.
  for (auto& [index, tile] : tiles_) tile->removeFromSuperview();
  tiles_.clear();
  layOutPage();
}

// The page goes to a worker to be laid out again; the bands keep what they drew meanwhile.
void WebView::sendForLayout(const Geometry& geometry) {
  pageAway_ = true;
  *drawn_ = nullptr;
  // A page replaced meanwhile is let go.
  WorkHop<WebView>(sharedAs<WebView>(), [serial = shownBuild_](const WebView& view) { return serial == view.shownBuild_; })
      .countedInFlight()
      .run(
          [page = std::move(page_), geometry]() mutable {
            page->layOut(geometry.width, geometry.viewportHeight);
            return std::move(page);
          },
          [geometry](WebView& view, std::shared_ptr<PageDocument> page) { view.laidOut(std::move(page), geometry); },
          [](WebView& view, const HopFailure& failure) {
            view.pageAway_ = false;
            workFailed(view, failure);
          });
}

void WebView::laidOut(std::shared_ptr<PageDocument> page, Geometry geometry) {
  pageAway_ = false;
  takePage(std::move(page), geometry);
  finishIfComplete();
}

void WebView::fetchPictures(unsigned generation) {
  if (!page_) return;
  for (const std::string& url : page_->takeWantedPictures()) {
    ++picturesAwaited_;
    // A picture that cannot be fetched is a picture that failed: its box shows its alternative text.
    const auto arrived = [generation, serial = shownBuild_, url](WebView& view, FetchedPicture picture) {
      view.pictureArrived(generation, serial, url, std::move(picture));
    };
    WorkHop<WebView>(sharedAs<WebView>())
        .run([url, pageUrl = webWithoutFragment(url_), limits = limits_] {
              FetchedPicture picture;
              picture.image = PageResources::fetchPicture(url, pageUrl, limits, &picture.ownSize);
              return picture;
            },
            arrived, [arrived](WebView& view, const HopFailure&) { arrived(view, {}); });
  }
}

void WebView::pictureArrived(unsigned generation, unsigned serial, const std::string& url, FetchedPicture picture) {
  // A page styled again asks for its pictures itself.
  if (generation != generation_ || serial != shownBuild_ || (!page_ && !pageAway_)) return;
  if (page_) page_->setPicture(url, std::move(picture.image), picture.ownSize);
  else picturesWaiting_.emplace_back(url, std::move(picture));
  if (picturesAwaited_ > 0) --picturesAwaited_;
  needsPageLayout_ = true;
  // Pictures arriving together are laid out once; the last one at once, before the load finishes.
  if (picturesAwaited_ == 0) layOutPage();
  else setNeedsLayout();
  finishIfComplete();
}

void WebView::finishIfComplete() {
  // The page of an earlier load, laid out again meanwhile, does not finish this one.
  if (!loading_ || !page_ || shownLoad_ != generation_ || showsFirstPart_ || picturesAwaited_ > 0 || needsPageLayout_)
    return;
  loading_ = false;
  scrollToFragment(webFragmentOf(url_));
  if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

WorkHop<WebView> WebView::forLoad(unsigned generation) {
  return WorkHop<WebView>(sharedAs<WebView>(),
                          [generation](const WebView& view) { return generation == view.generation_; });
}

WorkHop<WebView> WebView::localForLoad(unsigned generation) {
  return std::move(forLoad(generation).countedInFlight());
}

void WebView::workFailed(WebView& view, const HopFailure& failure) {
  view.fail(kUnknownUrlError, failure.description);
}

void WebView::fail(long code, const std::string& description) {
  loading_ = false;
  setBusy(false);
  auto error = Error::make(kUrlErrorDomain, code, description);
  if (auto d = delegate()) d->didFailLoadWithError(*this, *error);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  std::string expression = script;
  while (!expression.empty() && (expression.back() == ';' || expression.back() == ' ')) expression.pop_back();
  if (expression == "document.title") return title_;
  if (expression == "document.body.innerHTML") return source_ ? source_->bodyHtml : std::string();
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
  if (spinner_->superview().get() == this) spinner_->setCenter({bounds().width() / 2, bounds().height() / 2});
  if (pageAway_) return;  // laid out again when it comes back
  const auto geometry = geometryFor(bounds().size, scalesPageToFit_, viewportWidth_);
  if (!page_ || !geometry) {
    for (auto& [index, tile] : tiles_) tile->removeFromSuperview();
    tiles_.clear();
    return;
  }
  if (needsPageLayout_ || geometry->width != laidOutWidth_ || geometry->scale != pageScale_) {
    needsPageLayout_ = false;
    return sendForLayout(*geometry);
  }
  const Size size = page_->size();
  scrollView_->setContentSize({std::max(bounds().width(), size.width * pageScale_), size.height * pageScale_});
  updateTiles();
  // The whole page asks for its pictures.
  if (!showsFirstPart_) fetchPictures(generation_);
}

// Bands cover what is visible and a screen above and below it; the rest are let go.
void WebView::updateTiles() {
  if (!page_ || pageAway_ || pageScale_ <= 0) return;
  const Size content = scrollView_->contentSize();
  const Rect visible = scrollView_->bounds();
  const long count = static_cast<long>(std::ceil(content.height / kWebTileHeight));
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
        Rect(0, top, content.width, std::min(kWebTileHeight, content.height - top)), drawn_, pageScale_);
    scrollView_->insertSubview(tile, 0);
    tiles_.emplace(index, std::move(tile));
  }
}

}  // namespace pf
