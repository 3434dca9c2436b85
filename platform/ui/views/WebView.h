#pragma once
// Shows an HTML page as a browser draws it: laid out with its style sheets (inline, <style> and
// linked ones) over our user-agent sheet, with its pictures, tables, lists and links, in a scroll
// view. Pages come from a file or http address or an HTML string; the delegate is asked before a load
// starts and hears its start, its finish (once the page's pictures have come or failed and it is laid
// out with them) or its failure. Linked sheets and pictures load off the main thread through the
// network stack; the page lays out again as each picture arrives. A linked sheet that has not come
// within kStyleSheetWait is not waited for: the page shows without it and is styled again when it
// comes. With scalesPageToFit the page lays out at its viewport's width (a <meta name="viewport">
// width, else 980 CSS pixels) and is scaled to the view's width; without, it lays out at the view's
// width. A tap on a link asks the delegate (as a clicked link) and loads its address when allowed; a
// fragment scrolls to its anchor. A link to a file opens only from a page read from disk and only
// within that page's folder: any other is refused with a log line, the page left as it is. No script
// runs: evaluation answers only "document.title" and "document.body.innerHTML".
//
// Reading, styling and laying out a page run on the global queue, a spinner turning meanwhile, so a
// page never holds the main thread; each layout is bounded in time and the page in size (PageLimits),
// and a page cut short says so at its end. Main thread only; the page document (not thread-safe) is
// handed to a worker for each layout and back, and while it is away the view keeps the bands it drew
// and answers no taps.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views/View.h"
#include "platform/web/PageEncoding.h"
#include "platform/web/PageResources.h"
#include "platform/web/PageSource.h"

namespace pf {

class ActivityIndicatorView;
class Error;
class PageDocument;
class PageTileView;
class ScrollView;
class TapGestureRecognizer;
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

class WebView : public View {
  PF_OBJECT(WebView, View)

  // The largest page read (from disk, the network or a string).
  static constexpr std::size_t kMaxPageBytes = 8u << 20;
  // The layout width of a page that names no viewport, when scaled to fit.
  static constexpr int kDefaultViewportWidth = 980;
  // How long a page waits for its linked style sheets before it shows without them.
  static constexpr double kStyleSheetWait = 3;

  WebView();
  explicit WebView(const Rect& frame);
  ~WebView() override;

  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // A file address loads from disk, an http or https address with one GET off the main thread (an
  // answer of any status shows its body, as a browser shows a 404 page); other schemes fail with an
  // unsupported-address error.
  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }
  const std::string& requestURL() const { return url_; }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales);
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

  // Answers "document.title" and "document.body.innerHTML"; anything else answers "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;
  // The address a link resolves to against the page's address, fragment kept; empty for a fragment
  // of this page.
  std::string resolveLink(const std::string& link) const;

  // The page shown (null before the first, and while it is being laid out again), and view points
  // per CSS pixel of it.
  const PageDocument* page() const { return page_.get(); }
  double pageScale() const { return pageScale_; }
  // The page's text as laid out.
  std::string pageText() const;
  // Bounds for the pages loaded from now on.
  void setPageLimits(const PageLimits& limits);
  // Reads a page's file off the main thread: PageResources::readLocalFile unless replaced (a test puts
  // in a disk that fails).
  using FileReader = std::function<PageResources::LocalFile(const std::string& path, std::size_t maxBytes)>;
  void setFileReader(FileReader reader) { fileReader_ = std::move(reader); }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  // Where the page lays out for the view's size.
  struct Geometry {
    int width = 0;
    int viewportHeight = 0;
    double scale = 1;
  };
  // A page made and laid out on a worker, on its way to the main thread.
  struct Built;

  static std::optional<Geometry> geometryFor(Size view, bool scalesPageToFit, int viewportWidth);
  static void releaseOffMain(std::shared_ptr<PageDocument> page);
  void attachScrollView();
  void navigate(const std::string& url, WebViewDelegate::NavigationType type);
  void handleTap();
  void flipDetails(std::size_t number);
  void openOutside(const std::string& url);
  void start(const std::string& url, std::string html, bool fromFile);
  void finishLoad(unsigned generation, std::string html, bool fromFile);
  void fetchPage(unsigned generation);
  void readFile(unsigned generation, const std::string& path);
  void show(PageEncoding::Decoded page);
  void sourceRead(unsigned generation, std::shared_ptr<const PageSource> source);
  void styleSheetsArrived(unsigned generation, std::map<std::string, std::string> styleSheets, bool sheetsLeftOut);
  void styleSheetsLate(unsigned generation);
  void build(unsigned generation, std::map<std::string, std::string> styleSheets);
  void buildFirstPart(unsigned generation, std::map<std::string, std::string> styleSheets);
  void buildWhole(unsigned generation, std::map<std::string, std::string> styleSheets);
  void install(std::shared_ptr<Built> built);
  void laidOut(std::shared_ptr<PageDocument> page, Geometry geometry);
  void takePage(std::shared_ptr<PageDocument> page, Geometry geometry);
  void sendForLayout(const Geometry& geometry);
  void fetchPictures(unsigned generation);
  // A picture fetched (nullptr when it failed), and whether it has a size of its own.
  struct FetchedPicture {
    std::shared_ptr<const class Image> image;
    bool ownSize = true;
  };
  void pictureArrived(unsigned generation, unsigned serial, const std::string& url, FetchedPicture picture);
  void finishIfComplete();
  // Work off the main thread for the load of the generation; its answer is dropped once the view
  // went or another load started, and a failure of it fails the load.
  WorkHop<WebView> forLoad(unsigned generation);
  // The same for work on what the process holds (no server waited on): in flight until it answers.
  WorkHop<WebView> localForLoad(unsigned generation);
  static void workFailed(WebView& view, const HopFailure& failure);
  void fail(long code, const std::string& description);
  void setBusy(bool busy);
  void layOutPage();
  void updateTiles();
  void scrollToFragment(const std::string& fragment);

  std::weak_ptr<WebViewDelegate> delegate_;
  FileReader fileReader_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::shared_ptr<void> offsetObservation_;
  // The page, while the main thread holds it; null while it is laid out on a worker.
  std::shared_ptr<PageDocument> page_;
  // What the bands draw: the page while the main thread holds it, else nothing.
  std::shared_ptr<const PageDocument*> drawn_;
  // Bands of the page near what is visible, by index.
  std::map<long, std::shared_ptr<PageTileView>> tiles_;
  std::string url_;
  // The page as text (shared with the workers reading it: a page of megabytes is not copied on the
  // main thread), and the encoding its bytes were read in (what its sheets default to).
  std::shared_ptr<const std::string> html_ = std::make_shared<const std::string>();
  std::string encoding_;
  std::string title_;
  std::shared_ptr<const PageSource> source_;
  // The sheets the page was built with, for building it again; the <details> a reader opened or
  // closed (PageSource::read).
  std::map<std::string, std::string> styleSheets_;
  std::set<std::size_t> flippedDetails_;
  PageLimits limits_;
  int viewportWidth_ = 0;
  int laidOutWidth_ = 0;
  double pageScale_ = 1;
  bool needsPageLayout_ = false;
  // The page shown is a large page's first part, the whole on its way.
  bool showsFirstPart_ = false;
  // The page is on a worker, being laid out again.
  bool pageAway_ = false;
  // Pictures that arrived while the page was away, given to it when it comes back.
  std::vector<std::pair<std::string, FetchedPicture>> picturesWaiting_;
  // Builds of pages, counted; a build older than the page shown is dropped.
  unsigned builds_ = 0;
  unsigned shownBuild_ = 0;
  // The load whose page is shown.
  unsigned shownLoad_ = 0;
  // The load's page is being built (its sheets came, failed or were not waited for), and with them.
  bool built_ = false;
  bool styled_ = false;
  std::size_t picturesAwaited_ = 0;
  unsigned generation_ = 0;
  bool loading_ = false;
  bool scalesPageToFit_ = false;
  bool fromFile_ = false;
};

}  // namespace pf
