#pragma once
// One HTTP exchange of the application's own engine: what to send (URL, method, headers, cookies, body
// in memory or in a file, optionally gzip-compressed), how (time-out, persistent connections, redirects,
// certificate checks, credentials, proxy, cache), what came back, and who hears of it (delegates, the
// owning queue, handler blocks). An operation, so queues can run it.
//
// This part holds the request's set-up, its properties with their defaults, the building of the body
// and headers, copying, and the class-level services (session cookies, default User-Agent, default
// cache, MIME types, HTTP dates, Content-Type parsing, Base64).
//
// Thread rules: properties that are std::atomic or AtomicProperty may be read and written from any
// thread (the request's thread writes them while the main thread reads them in reports). The state of
// the exchange (streams, body files, redirect and progress counts) is private, under the request's own
// lock, which each step of the engine holds whole and the public operations take themselves; it stays
// inside the request (subclasses keep their own fields under locks of their own). Reports are posted to
// the main thread, even from there, and what a step must tell another object or request (a finish, a
// waiting request, a cancelled script download) runs once the step has let the lock go, each on its
// own: one that throws fails the request with code 10 and the rest still run. One exception: the
// download cache is asked, and stores answers (writing its files), inside the step. It takes only its
// own lock and reads only the request's properties that need none, and so nobody hears of a finish
// before its answer is stored. Class state has its own locks.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/http/AtomicProperty.h"
#include "core/http/BackgroundTaskHost.h"
#include "core/http/HttpProgressDelegate.h"
#include "core/http/HttpRequestDelegate.h"
#include "core/http/HttpRequestError.h"
#include "core/http/HttpSessionCredential.h"
#include "core/http/ResponseSizeLimit.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/StringEncoding.h"
#include "platform/net/Url.h"
#include "platform/net/UrlCredential.h"

namespace pf {
class HttpMessage;
class HttpReadStream;
class InputStream;
class OperationQueue;
struct ProxyEntry;
}  // namespace pf

namespace core {

class GzipDecompressor;
class HttpDownloadCache;
class ResponseSpool;
class HttpRequestQueue;
// A record of the persistent-connection pool.
struct ConnectionRecord;

class HttpRequest : public pf::Operation {
 public:
  using Ptr = std::shared_ptr<HttpRequest>;
  using Cookies = std::vector<pf::HttpCookiePtr>;

  // Delegate operations a caller may route events to (the defaults name the usual ones).
  using RequestSelector = void (HttpRequestDelegate::*)(const Ptr&);
  using HeadersSelector = void (HttpRequestDelegate::*)(const Ptr&, const pf::Dictionary&);
  using RedirectSelector = void (HttpRequestDelegate::*)(const Ptr&, const pf::Url&);
  using DataSelector = void (HttpRequestDelegate::*)(const Ptr&, const pf::Data&);

  // Handler blocks, run on the main thread beside the delegate.
  using BasicBlock = std::function<void()>;
  using HeadersBlock = std::function<void(const pf::Dictionary& responseHeaders)>;
  using SizeBlock = std::function<void(long long size)>;
  using ProgressBlock = std::function<void(unsigned long long size, unsigned long long total)>;
  using DataBlock = std::function<void(const pf::Data& data)>;
  struct HandlerBlocks {
    BasicBlock started;
    HeadersBlock headersReceived;
    BasicBlock completion;
    BasicBlock failure;
    ProgressBlock bytesReceived;
    ProgressBlock bytesSent;
    SizeBlock downloadSizeIncremented;
    SizeBlock uploadSizeIncremented;
    DataBlock dataReceived;
    BasicBlock authenticationNeeded;
    BasicBlock proxyAuthenticationNeeded;
    BasicBlock requestRedirected;
  };

  // Files are copied into a streamed body in pieces of this size.
  static constexpr std::size_t kFileCopyChunkSize = 262144;

  // ---- creation ----

  // A request with the defaults listed beside the properties below. Requests live in shared_ptr (the
  // engine hands them to queues and links HEAD requests back to them): make them with requestWithURL.
  explicit HttpRequest(std::optional<pf::Url> url);
  ~HttpRequest() override;
  static Ptr requestWithURL(std::optional<pf::Url> url);
  static Ptr requestWithURL(std::optional<pf::Url> url, const std::shared_ptr<HttpDownloadCache>& usingCache);
  static Ptr requestWithURL(std::optional<pf::Url> url, const std::shared_ptr<HttpDownloadCache>& usingCache,
                            int andCachePolicy);
  // A request of the same class for the same URL carrying over the caller's settings (not the queue,
  // blocks, response state or the other selectors).
  virtual Ptr copy() const;
  // A HEAD request of the same class for the same URL that stands in for this one (accurate progress).
  Ptr HEADRequest();

  // ---- building ----

  // Adds or replaces a header; false (logged) for a name or value a message cannot carry (CR, LF, ...).
  bool addRequestHeader(const std::string& header, const std::string& value);
  // POST and PUT never keep their connection; other methods not once a body is attached.
  void setRequestMethod(const std::string& newRequestMethod);
  std::string requestMethod() const;
  void setURL(std::optional<pf::Url> newURL);
  std::optional<pf::Url> url() const;
  // Appends to the body file when streaming from disk, else to postBody; a failed write fails the
  // request (code 8).
  void appendPostData(const pf::Data& data);
  // Copies a file into the body in pieces; false (the request failed, code 8) when it cannot be read.
  bool appendPostDataFromFile(const std::string& file);
  // Both run once per request; a failure ends the request with the error.
  virtual void buildPostBody() EXCLUDES(mutex_);
  void buildRequestHeaders() EXCLUDES(mutex_);
  void applyCookieHeader();
  // Whether the body went out of building already (it is built once per request).
  bool hasBuiltPostBody() const EXCLUDES(mutex_);
  // The body as sent when shouldCompressRequestBody: in memory, or the file it was compressed to.
  std::optional<pf::Data> compressedPostBody() const EXCLUDES(mutex_);
  std::optional<std::string> compressedPostBodyFilePath() const EXCLUDES(mutex_);

  // Ends the request with this error (nothing for a cancelled request or one that failed before).
  void failWithError(const pf::ErrorPtr& theError) EXCLUDES(mutex_);

  // ---- running ----

  // Runs the request on the calling thread, in a private run-loop mode so nothing else of the caller's
  // loop runs meanwhile; returns once the request is complete. Reports still go to the main thread.
  void startSynchronous();
  // Queues the request on the class's own operation queue (four at a time).
  void startAsynchronous();
  // Queued requests go on after the queue's start returns, until markAsFinished.
  bool isAsynchronous() const override { return true; }
  // Prepares and starts the exchange; a queued request hands this to the request thread first.
  void main() override EXCLUDES(mutex_);
  // Fails the request with code 4 on the request thread (not waiting).
  void cancel() override;
  // Forgets the delegates, queue and blocks, then cancels.
  void clearDelegatesAndCancel() EXCLUDES(mutex_);
  // Opens the stream (reusing a kept-alive connection when allowed) and starts the status timer.
  void startRequest() EXCLUDES(mutex_);
  // Tears down the streams; a resumable download keeps its temporary file.
  void cancelLoad() EXCLUDES(mutex_);
  // A delegate's answer to request:willRedirectToURL:.
  void redirectToURL(const pf::Url& newURL) EXCLUDES(mutex_);
  // Ends the operation without reports; later calls change nothing.
  void markAsFinished() EXCLUDES(mutex_);
  // Runs the block on the thread that runs this request (not waiting); also from inside its work.
  void performOnRequestThread(std::function<void()> block);
  // The run-loop mode the request runs in (the default mode unless started on a caller's loop).
  std::string runLoopMode() const;
  // The request finished or failed: set once, never undone by a redirect, a retry or a credential
  // question. Read under the request's lock, so a cancel under way is seen whole. While the finish report
  // gate runs, other threads wait for it, up to kFinishGateWaitSeconds: its holder stores what the finish
  // means first. Past that they are told the request has not ended yet.
  bool hasEnded() const EXCLUDES(mutex_);
  static constexpr double kFinishGateWaitSeconds = 1;
  // Starts the request on the calling thread's loop in that mode, to be run there by the caller, once
  // claim() agreed. The request is bound to the loop before claim() runs, so a cancel from another
  // thread that follows the claim finds it there. False, and nothing started, when claim() declined.
  bool startOnCallingThread(const std::string& mode, const std::function<bool()>& claim) EXCLUDES(mutex_);
  // Where requests that continue in the background hold their task (none: they hold none).
  static void setBackgroundTaskHost(std::shared_ptr<BackgroundTaskHost> host);
  // Holds the stream back while the bandwidth of this second is used up: posted to the request's
  // thread, since the body stream reads from inside the request's own steps.
  void performThrottling();

  // ---- response ----

  // The body, inflated when it came gzip-compressed and inflating waited for the end.
  std::optional<pf::Data> responseData() const;
  // responseData moved out of the request, which keeps none: for a caller done with the request.
  std::optional<pf::Data> takeResponseData();
  // The body that went on into a file past maxResponseDataSize (see responseSpoolFolder), moved out of
  // the request; null when the body stayed in memory.
  std::shared_ptr<ResponseSpool> takeResponseSpool();
  // responseData decoded with responseEncoding; nullopt without data.
  std::optional<std::string> responseString() const;
  bool isResponseCompressed() const;
  // Bytes of the current attempt's answer taken from the connection so far, its head included (the
  // status timer counts them as activity); 0 without a stream.
  std::uint64_t responseBytesReceived() const EXCLUDES(mutex_);
  // The "id" of the kept-alive connection in use.
  std::optional<int> connectionID() const EXCLUDES(mutex_);

  // Deletes the file when there is one; false with a code-8 error when it stays.
  static bool removeFileAtPath(const std::string& path, pf::ErrorPtr* err);
  bool removeTemporaryDownloadFile() EXCLUDES(mutex_);
  bool removeTemporaryUncompressedDownloadFile() EXCLUDES(mutex_);
  bool removeTemporaryUploadFile() EXCLUDES(mutex_);
  bool removeTemporaryCompressedUploadFile() EXCLUDES(mutex_);

  // ---- authentication and proxies: the engine calls these at the points it names ----

  // The server (401) or proxy (407) asked for credentials at the end of the answer.
  void attemptToApplyCredentialsAndResume() EXCLUDES(mutex_);
  void attemptToApplyProxyCredentialsAndResume() EXCLUDES(mutex_);
  // true: go on with startRequest now; false: proxy discovery goes on and starts the request later,
  // or the request failed.
  bool configureProxies() EXCLUDES(mutex_);

  // ---- credentials (HttpRequestAuthentication.cpp) ----

  // The credentials to answer a server challenge with: the URL's, the main request's, the request's
  // own, then (with useKeychainPersistence) the credential storage's; nullopt without a complete pair.
  std::optional<pf::Dictionary> findCredentials() EXCLUDES(mutex_);
  // The main request's or the request's proxy credentials, its own for an NTLM proxy, then the storage's.
  std::optional<pf::Dictionary> findProxyCredentials() EXCLUDES(mutex_);
  // The session entry that may answer for this request's server or proxy.
  std::optional<HttpSessionCredential> findSessionAuthenticationCredentials();
  std::optional<HttpSessionCredential> findSessionProxyAuthenticationCredentials();
  // Puts the credentials on the message with this exchange's authentication object and remembers them
  // (session store, credential storage); false when they cannot be applied.
  bool applyCredentials(const pf::Dictionary& newCredentials) EXCLUDES(mutex_);
  bool applyProxyCredentials(const pf::Dictionary& newCredentials) EXCLUDES(mutex_);
  void addBasicAuthenticationHeaderWithUsername(const std::string& theUsername,
                                                const std::string& andPassword);
  // Hands the question to the delegate (else the queue, else the block) on the main thread; false for a
  // synchronous request or when nobody answers it.
  bool willAskDelegateForCredentials();
  bool willAskDelegateForProxyCredentials();
  void askDelegateForCredentials();
  void askDelegateForProxyCredentials();
  // Shows the credential prompt when one is installed and the request allows it.
  bool showAuthenticationDialog();
  bool showProxyAuthenticationDialog();
  // The answer of a delegate or the prompt, from any thread: the credentials now set on the request are
  // tried (and the requests waiting on the same question try the session store), or the request and
  // those waiting fail with code 3.
  void retryUsingSuppliedCredentials();
  void cancelAuthentication();
  // How many requests wait on a question another request has out, process-wide: what a screen (or a
  // test) that answers once for many reads to know they have all been challenged.
  static std::size_t requestsWaitingOnAQuestion();

  // The credential prompt, run on the main thread; the UI layer installs it. Without one, no prompt.
  using CredentialPrompt = std::function<void(const Ptr& request)>;
  static void setCredentialPrompt(CredentialPrompt prompt);

  // Session credential stores, process-wide. Storing replaces an entry with the same credentials for
  // the same server or proxy; removing drops the first entry with those credentials.
  static std::vector<HttpSessionCredential> sessionCredentialsStore();
  static std::vector<HttpSessionCredential> sessionProxyCredentialsStore();
  static void storeAuthenticationCredentialsInSessionStore(const HttpSessionCredential& entry);
  static void storeProxyAuthenticationCredentialsInSessionStore(const HttpSessionCredential& entry);
  static void removeAuthenticationCredentialsFromSessionStore(const pf::Dictionary& credentials);
  static void removeProxyAuthenticationCredentialsFromSessionStore(const pf::Dictionary& credentials);

  // Permanent credentials, kept as the default credential of their protection space.
  void saveCredentialsToKeychain(const pf::Dictionary& newCredentials);
  void saveProxyCredentialsToKeychain(const pf::Dictionary& newCredentials);
  static void saveCredentials(const pf::UrlCredential& credentials, const std::string& forHost, int port,
                              const std::string& protocol, const std::optional<std::string>& realm);
  static void saveCredentials(const pf::UrlCredential& credentials, const std::string& forProxy, int port,
                              const std::optional<std::string>& realm);
  static std::optional<pf::UrlCredential> savedCredentialsForHost(const std::string& host, int port,
                                                                  const std::string& protocol,
                                                                  const std::optional<std::string>& realm);
  static std::optional<pf::UrlCredential> savedCredentialsForProxy(const std::string& proxy, int port,
                                                                   const std::string& protocol,
                                                                   const std::optional<std::string>& realm);
  static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                       const std::optional<std::string>& realm);
  static void removeCredentialsForProxy(const std::string& proxy, int port,
                                        const std::optional<std::string>& realm);

  // ---- proxies (HttpRequestProxy.cpp) ----

  // proxyType values.
  static constexpr char kProxyTypeHTTP[] = "HTTP";
  static constexpr char kProxyTypeHTTPS[] = "HTTPS";
  static constexpr char kProxyTypeSOCKS[] = "SOCKS";

  // The longest a proxy script may run for one request, its name lookups included; past it the request
  // goes directly. Two seconds unless set.
  static void setProxyScriptTimeLimit(std::chrono::milliseconds limit);

  // ---- class-wide running state ----

  // The one long-lived thread that runs queued and asynchronous requests (its run loop).
  static std::shared_ptr<pf::RunLoop> threadForRequest(const Ptr& request);
  // The queue of startAsynchronous.
  static std::shared_ptr<pf::OperationQueue> sharedQueue();
  // Drops idle kept-alive connections whose time is up.
  static void expirePersistentConnections();
  static bool isNetworkInUse();
  static void setShouldUpdateNetworkActivityIndicator(bool shouldUpdate);
  static bool isNetworkActivityIndicatorVisible();
  static void showNetworkActivityIndicator();
  static void hideNetworkActivityIndicator();
  static void hideNetworkActivityIndicatorAfterDelay();
  static void hideNetworkActivityIndicatorIfNeeeded();

  // Bandwidth, counted over one-second windows for every request of the process.
  static bool isBandwidthThrottled();
  static unsigned long maxBandwidthPerSecond();
  static void setMaxBandwidthPerSecond(unsigned long bytes);
  static void incrementBandwidthUsedInLastSecond(unsigned long bytes);
  static void recordBandwidthUsage();
  static void measureBandwidthUsage();
  static unsigned long averageBandwidthUsedPerSecond();
  static unsigned long maxUploadReadLength();
  // Limits the mobile network to 14,800 bytes a second while it is the only way out.
  static void setShouldThrottleBandwidthForWWAN(bool throttle);
  static void throttleBandwidthForWWANUsingLimit(unsigned long limit);
  static bool isNetworkReachableViaWWAN();

  // setProgress(progress / total), on the main thread: progress indicators belong to it.
  static void updateProgressIndicator(const std::weak_ptr<HttpProgressDelegate>& indicator,
                                      unsigned long long withProgress, unsigned long long ofTotal);

  // ---- callbacks ----

  std::weak_ptr<HttpRequestDelegate> delegate() const;
  void setDelegate(std::weak_ptr<HttpRequestDelegate> newDelegate);
  std::shared_ptr<HttpRequestQueue> queue() const;
  void setQueue(std::shared_ptr<HttpRequestQueue> newQueue);
  std::weak_ptr<HttpProgressDelegate> uploadProgressDelegate() const;
  void setUploadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate);
  std::weak_ptr<HttpProgressDelegate> downloadProgressDelegate() const;
  void setDownloadProgressDelegate(std::weak_ptr<HttpProgressDelegate> newDelegate);

  // Each setter replaces the block it had; blocks are released on the main thread.
  void setStartedBlock(BasicBlock block);
  void setHeadersReceivedBlock(HeadersBlock block);
  // Hides the operation's own completion block: this one runs only when the request succeeds.
  void setCompletionBlock(BasicBlock block);
  void setFailureBlock(BasicBlock block);
  void setBytesReceivedBlock(ProgressBlock block);
  void setBytesSentBlock(ProgressBlock block);
  void setDownloadSizeIncrementedBlock(SizeBlock block);
  void setUploadSizeIncrementedBlock(SizeBlock block);
  void setDataReceivedBlock(DataBlock block);
  void setAuthenticationNeededBlock(BasicBlock block);
  void setProxyAuthenticationNeededBlock(BasicBlock block);
  void setRequestRedirectedBlock(BasicBlock block);
  HandlerBlocks blocks() const;
  // Stands between a request that succeeded and the report of its finish: it runs on the request's
  // thread (a download's file already in place) and calls `report`, from any thread, when the finish
  // may be reported on the main thread. Its holder stores what the finish means before anyone is told.
  // Without one the finish is reported at once.
  using ReportGate = std::function<void(BasicBlock report)>;
  void setFinishReportGate(ReportGate gate);

  std::shared_ptr<pf::Timer> statusTimer() const EXCLUDES(mutex_);
  // Invalidates the timer it replaces.
  void setStatusTimer(std::shared_ptr<pf::Timer> timer) EXCLUDES(mutex_);

  // ---- class services ----

  static Cookies sessionCookies();
  // Deletes the cookies of the old list from the shared cookie storage first.
  static void setSessionCookies(std::optional<Cookies> newSessionCookies);
  // Replaces a session cookie of the same domain, path and name.
  static void addSessionCookie(const pf::HttpCookiePtr& newCookie);
  // Forgets the session cookies (also in the shared storage) and the session's cached responses.
  static void clearSession();

  // "<name> <version> (<model>; <system> <version>; <locale>)" from the main bundle; nullopt without a
  // bundle name. Built once and kept until set.
  static std::optional<std::string> defaultUserAgentString();
  static void setDefaultUserAgentString(std::optional<std::string> agent);

  static std::shared_ptr<HttpDownloadCache> defaultCache();
  static void setDefaultCache(std::shared_ptr<HttpDownloadCache> cache);
  static double defaultTimeOutSeconds();
  static void setDefaultTimeOutSeconds(double newTimeOutSeconds);

  // nullopt when no file exists there; "application/octet-stream" for an unknown extension.
  static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
  static std::optional<pf::Date> dateFromRFC1123String(const std::string& string);
  // now + maxAge; with maxAge 0 the response's "Cache-Control" max-age, else its "Expires".
  static std::optional<pf::Date> expiryDateForRequest(const HttpRequest& request, double maxAge);
  // The MIME type and, when the charset is one the platform knows, the encoding; outputs may be null.
  static void parseMimeType(std::optional<std::string>* mimeType, pf::StringEncoding* andResponseEncoding,
                            const std::optional<std::string>& fromContentType);
  static std::string base64forData(const pf::Data& theData);

  // The shared errors of codes 2, 3, 4, 5 and 9.
  static const pf::ErrorPtr& requestTimedOutError();
  static const pf::ErrorPtr& authenticationError();
  static const pf::ErrorPtr& requestCancelledError();
  static const pf::ErrorPtr& unableToCreateRequestError();
  static const pf::ErrorPtr& tooMuchRedirectionError();

  // ---- properties (defaults as initWithURL sets them) ----

  // target
  AtomicProperty<std::optional<pf::Url>> originalURL;
  std::atomic<bool> useHTTPVersionOne{false};

  // headers
  AtomicProperty<std::optional<pf::Dictionary>> requestHeaders;
  AtomicProperty<std::optional<std::string>> userAgentString;
  AtomicProperty<Cookies> requestCookies;
  std::atomic<bool> useCookiePersistence{true};
  std::atomic<bool> haveBuiltRequestHeaders{false};

  // body
  AtomicProperty<std::optional<pf::Data>> postBody;
  AtomicProperty<std::optional<std::string>> postBodyFilePath;
  std::atomic<bool> shouldStreamPostDataFromDisk{false};
  std::atomic<bool> didCreateTemporaryPostDataFile{false};
  std::atomic<std::uint64_t> postLength{0};
  std::atomic<bool> shouldCompressRequestBody{false};

  // time: the longest a request may stay idle; a remote call (not a file's transfer) also ends, with the
  // same error, once four times as long has passed since its attempt began.
  std::atomic<double> timeOutSeconds;
  std::atomic<int> numberOfTimesToRetryOnTimeout{0};
  std::atomic<int> retryCount{0};

  // connection
  std::atomic<bool> shouldAttemptPersistentConnection{true};
  std::atomic<double> persistentConnectionTimeoutSeconds{60.0};
  std::atomic<bool> connectionCanBeReused{false};
  AtomicProperty<std::optional<unsigned>> requestID;
  std::atomic<bool> validatesSecureCertificate{true};

  // redirects
  std::atomic<bool> shouldRedirect{true};
  std::atomic<bool> shouldUseRFC2616RedirectBehaviour{false};

  // response
  AtomicProperty<std::optional<pf::Dictionary>> responseHeaders;
  std::atomic<int> responseStatusCode{0};
  AtomicProperty<std::optional<std::string>> responseStatusMessage;
  AtomicProperty<Cookies> responseCookies;
  AtomicProperty<std::optional<pf::Data>> rawResponseData;
  // The largest body kept in memory, and the most a compressed one may inflate to there; past it the
  // request fails with code 12. Bodies written to a file have no limit.
  std::atomic<std::uint64_t> maxResponseDataSize{ResponseSizeLimit::kDefaultBytes};
  // Set by a caller that can read a body from a file: past maxResponseDataSize the body kept so far and
  // the rest go into a nameless file in this folder (takeResponseSpool) instead of failing, and a
  // compressed body is inflated as it is read.
  AtomicProperty<std::optional<std::string>> responseSpoolFolder;
  std::atomic<std::uint64_t> contentLength{0};
  std::atomic<std::uint64_t> totalBytesRead{0};
  std::atomic<pf::StringEncoding> responseEncoding{pf::StringEncoding::ISOLatin1};
  std::atomic<pf::StringEncoding> defaultResponseEncoding{pf::StringEncoding::ISOLatin1};
  std::atomic<bool> allowCompressedResponse{true};
  std::atomic<bool> shouldWaitToInflateCompressedResponses{true};
  AtomicProperty<std::shared_ptr<GzipDecompressor>> dataDecompressor;

  // file download
  AtomicProperty<std::optional<std::string>> downloadDestinationPath;
  AtomicProperty<std::optional<std::string>> temporaryFileDownloadPath;
  AtomicProperty<std::optional<std::string>> temporaryUncompressedDataDownloadPath;
  std::atomic<bool> allowResumeForFileDownloads{false};
  std::atomic<std::uint64_t> partialDownloadSize{0};

  // progress
  std::atomic<bool> showAccurateProgress{true};
  std::atomic<bool> shouldResetUploadProgress{true};
  std::atomic<bool> shouldResetDownloadProgress{true};
  std::atomic<std::uint64_t> totalBytesSent{0};

  // callbacks: the six selectors
  AtomicProperty<RequestSelector> didStartSelector{&HttpRequestDelegate::requestStarted};
  AtomicProperty<HeadersSelector> didReceiveResponseHeadersSelector{
      static_cast<HeadersSelector>(&HttpRequestDelegate::request)};
  AtomicProperty<RedirectSelector> willRedirectSelector{
      static_cast<RedirectSelector>(&HttpRequestDelegate::request)};
  AtomicProperty<RequestSelector> didFinishSelector{&HttpRequestDelegate::requestFinished};
  AtomicProperty<RequestSelector> didFailSelector{&HttpRequestDelegate::requestFailed};
  AtomicProperty<DataSelector> didReceiveDataSelector{
      static_cast<DataSelector>(&HttpRequestDelegate::request)};

  // credentials
  AtomicProperty<std::optional<std::string>> username;
  AtomicProperty<std::optional<std::string>> password;
  AtomicProperty<std::optional<std::string>> domain;
  AtomicProperty<std::optional<std::string>> proxyUsername;
  AtomicProperty<std::optional<std::string>> proxyPassword;
  AtomicProperty<std::optional<std::string>> proxyDomain;
  std::atomic<bool> useKeychainPersistence{false};
  std::atomic<bool> useSessionPersistence{true};
  std::atomic<bool> shouldPresentCredentialsBeforeChallenge{true};
  std::atomic<bool> shouldPresentAuthenticationDialog{false};
  std::atomic<bool> shouldPresentProxyAuthenticationDialog{true};
  AtomicProperty<std::optional<std::string>> authenticationScheme;
  AtomicProperty<std::optional<std::string>> authenticationRealm;
  AtomicProperty<std::optional<std::string>> proxyAuthenticationScheme;
  AtomicProperty<std::optional<std::string>> proxyAuthenticationRealm;
  AtomicProperty<std::optional<pf::Dictionary>> requestCredentials;
  AtomicProperty<std::optional<pf::Dictionary>> proxyCredentials;
  std::atomic<int> authenticationRetryCount{0};
  std::atomic<int> proxyAuthenticationRetryCount{0};
  // 0 none, 1 the server asked (401), 2 the proxy asked (407).
  std::atomic<int> authenticationNeeded{0};

  // proxy
  AtomicProperty<std::optional<std::string>> proxyHost;
  std::atomic<int> proxyPort{0};
  AtomicProperty<std::optional<std::string>> proxyType;
  AtomicProperty<std::optional<pf::Url>> PACurl;

  // cache
  AtomicProperty<std::weak_ptr<HttpDownloadCache>> downloadCache;
  // 0: the cache's default policy.
  std::atomic<int> cachePolicy{0};
  std::atomic<int> cacheStoragePolicy{0};
  std::atomic<double> secondsToCache{0};
  std::atomic<bool> didUseCachedResponse{false};

  // state
  AtomicProperty<pf::ErrorPtr> error;
  std::atomic<bool> complete{false};
  std::atomic<bool> inProgress{false};
  std::atomic<bool> isSynchronous{false};
  std::atomic<bool> willRetryRequest{false};

  // misc
  AtomicProperty<std::optional<pf::Dictionary>> userInfo;
  std::atomic<int> tag{0};
  std::atomic<bool> shouldContinueWhenAppEntersBackground{false};
  // Set only on a HEAD request made for another request.
  AtomicProperty<std::weak_ptr<HttpRequest>> mainRequest;

 protected:
  // Drops a body built before, for a copy that must build its own.
  void forgetBuiltPostBody() EXCLUDES(mutex_);
  // A new request of this request's class (subclasses answer their own).
  virtual Ptr makeRequestOfSameClass(const std::optional<pf::Url>& url) const;

 private:
  // Holds the request's lock through one step of the engine; what the step left for after the lock
  // (deferLocked) runs, in order, once it is let go.
  class SCOPED_CAPABILITY StepLock {
   public:
    explicit StepLock(HttpRequest& request) ACQUIRE(request.mutex_);
    ~StepLock() RELEASE();
    StepLock(const StepLock&) = delete;
    StepLock& operator=(const StepLock&) = delete;

   private:
    HttpRequest& request_;
  };
  // Where the request runs: its loop (the caller's for a synchronous request) and the mode.
  struct RunPlace {
    std::weak_ptr<pf::RunLoop> loop;
    std::string mode = pf::RunLoop::kDefaultMode;
  };
  enum class TemporaryFile { Download, UncompressedDownload, Upload, CompressedUpload };

  // Runs once the current step has let the lock go: calls into other objects and other requests.
  void deferLocked(std::function<void()> work) REQUIRES(mutex_);
  // One item of a step's after-list: a throw fails the request instead of ending the program.
  void runAfterStep(const std::function<void()>& work) EXCLUDES(mutex_);
  // Code 10, naming what was thrown by its type's source name, with its words as the failure reason.
  static pf::ErrorPtr errorOfThrow(const std::exception_ptr& thrown);
  // A throw fails a request that has not ended; once ended it is only logged: a request ends once.
  void failWithThrow(const std::exception_ptr& thrown) EXCLUDES(mutex_);
  // A finish gate that threw before telling the finish: the request ended without a word, and fails.
  void failUnreportedFinishWithThrow(const std::exception_ptr& thrown) EXCLUDES(mutex_);
  static void logThrow(const pf::Error& failure, const char* outcome);
  // Runs the gate past the step; other threads waiting in hasEnded are let go however it ends.
  void runFinishGate(const ReportGate& gate, const BasicBlock& report) EXCLUDES(mutex_);

  // Building.
  bool hasBody() const;
  void buildPostBodyLocked() REQUIRES(mutex_);
  void appendPostDataLocked(const pf::Data& data) REQUIRES(mutex_);
  // The file to stream a body through: made in the temporary folder when there is none yet.
  void setupPostBodyLocked() REQUIRES(mutex_);
  // Fails the request (code 8) when the file's size cannot be read; nullopt then.
  std::optional<std::uint64_t> fileSizeLocked(const std::string& path) REQUIRES(mutex_);
  // The body file's length after compressing it when asked; nullopt when the request failed.
  std::optional<std::uint64_t> buildFileBodyLocked(const std::string& path) REQUIRES(mutex_);
  std::optional<std::uint64_t> buildMemoryBodyLocked() REQUIRES(mutex_);
  void buildRequestHeadersLocked() REQUIRES(mutex_);
  void updatePartialDownloadSizeLocked() REQUIRES(mutex_);
  void releaseBlocksOnMainThread();

  // Running (engine).
  Ptr selfPtr();
  // A request that continues in the background holds one task from its start until it ends; when the
  // task expires first, the request is cancelled. Both steps run on the main thread, in order.
  void beginBackgroundTask();
  void endBackgroundTask();
  void endBackgroundTaskOnMainThread();
  void expireBackgroundTask();
  // The two halves of preparing, around the body's building (a subclass's, which takes the lock
  // itself); false when the request ended in the first.
  bool prepareLocked() REQUIRES(mutex_);
  void prepareMessageLocked() REQUIRES(mutex_);
  void runPreparation() EXCLUDES(mutex_);
  std::shared_ptr<pf::InputStream> makeBodyStreamLocked() REQUIRES(mutex_);
  void startRequestLocked() REQUIRES(mutex_);
  void startStatusTimerLocked() REQUIRES(mutex_);
  void setStatusTimerLocked(std::shared_ptr<pf::Timer> timer) REQUIRES(mutex_);
  void checkRequestStatus() EXCLUDES(mutex_);
  void checkRequestStatusLocked() REQUIRES(mutex_);
  // Idle past timeOutSeconds, or a remote call still running after a few of them.
  bool shouldTimeOutLocked() REQUIRES(mutex_);
  // A remote call, not a transfer of a file (a download to one, a body streamed from one), which may
  // rightly take long as long as bytes keep coming.
  bool isWholeCallLimited() const;
  void retryAfterTimeOutLocked() REQUIRES(mutex_);
  // Asks again only for the bytes a resumable file still lacks.
  void refreshRangeForRetryLocked() REQUIRES(mutex_);
  void performRedirect() EXCLUDES(mutex_);
  void performRedirectLocked() REQUIRES(mutex_);
  // Once a step that found a redirect has let the lock go: the delegate confirms it, or it is followed.
  void followRedirectAfterStep() EXCLUDES(mutex_);
  void cancelOnRequestThread() EXCLUDES(mutex_);
  void cancelLoadLocked() REQUIRES(mutex_);
  void failWithErrorLocked(const pf::ErrorPtr& theError) REQUIRES(mutex_);
  void markAsFinishedLocked() REQUIRES(mutex_);
  void wakeRequestRunLoop();
  void throttle() EXCLUDES(mutex_);
  void performThrottlingLocked() REQUIRES(mutex_);
  // Connections (engine). attachConnection answers the stream last opened on the chosen connection,
  // to be closed once the new stream has taken its socket.
  std::shared_ptr<pf::HttpReadStream> attachConnectionLocked() REQUIRES(mutex_);
  void decideConnectionReuse(const pf::HttpMessage& response);
  void releaseConnectionLocked() REQUIRES(mutex_);
  void dropConnectionLocked() REQUIRES(mutex_);
  void scheduleReadStreamLocked() REQUIRES(mutex_);
  void unscheduleReadStreamLocked() REQUIRES(mutex_);
  void destroyReadStreamLocked() REQUIRES(mutex_);
  // Response (engine).
  void handleEventOfStream(unsigned event, const std::weak_ptr<pf::HttpReadStream>& stream) EXCLUDES(mutex_);
  void readResponseHeadersLocked() REQUIRES(mutex_);
  void parseStringEncodingFromHeaders();
  void storeResponseCookies(const pf::Dictionary& headers);
  void takeContentLength();
  bool willRedirectLocked() REQUIRES(mutex_);
  void dropBodyForRedirectLocked() REQUIRES(mutex_);
  bool willAskDelegateToConfirmRedirect() EXCLUDES(mutex_);
  bool isSuccessfulStatus() const;
  std::size_t readSize() const;
  // dataHandler: a delegate or block takes the body (asked before the step: it is their code).
  void handleBytesAvailableLocked(bool dataHandler) REQUIRES(mutex_);
  // Keeps a piece of the body in memory, else in the spool when one is allowed; false when the request failed.
  bool keepBodyLocked(const std::uint8_t* bytes, std::size_t length, const std::optional<pf::Data>& inflated)
      REQUIRES(mutex_);
  bool spoolBodyLocked(const std::uint8_t* bytes, std::size_t length, const std::optional<pf::Data>& inflated)
      REQUIRES(mutex_);
  // A compressed body kept whole and inflated once complete (not one inflated as it is read).
  bool inflatesAtEnd() const;
  // Appends to the body in memory; false when that would pass maxResponseDataSize.
  bool appendToMemory(const std::uint8_t* bytes, std::size_t length, const std::optional<pf::Data>& inflated);
  std::uint64_t roomInMemory();
  // Inflates a compressed body kept in memory once it is complete; the error when it inflates past
  // maxResponseDataSize.
  pf::ErrorPtr inflateResponseInMemoryLocked() REQUIRES(mutex_);
  void handleStreamCompleteLocked(bool dataHandler) REQUIRES(mutex_);
  void handleStreamErrorLocked() REQUIRES(mutex_);
  bool retryUsingNewConnectionLocked() REQUIRES(mutex_);
  // Download files (engine).
  void writeDownloadChunkLocked(const std::uint8_t* bytes, std::size_t length,
                                const std::optional<pf::Data>& inflated) REQUIRES(mutex_);
  bool openDownloadFilesLocked() REQUIRES(mutex_);
  void failWithWriteErrorLocked(const std::string& path) REQUIRES(mutex_);
  pf::ErrorPtr closeDownloadStreamsLocked() REQUIRES(mutex_);
  pf::ErrorPtr finishDownloadFileLocked(bool dataHandler) REQUIRES(mutex_);
  pf::ErrorPtr statusError() const;
  bool removeTemporaryFileLocked(TemporaryFile which) REQUIRES(mutex_);
  // Reporting (engine): the report operations run on the main thread.
  bool isHEADRequestForAnother() const;
  std::shared_ptr<HttpRequestDelegate> queueDelegate() const;
  std::shared_ptr<HttpProgressDelegate> queueProgressDelegate() const;
  // The delegate, else the queue, when it confirms redirects itself.
  std::shared_ptr<HttpRequestDelegate> redirectConfirmer() const;
  bool hasDataHandler() const;
  void requestStarted();
  void requestReceivedResponseHeaders(const pf::Dictionary& newResponseHeaders);
  void requestWillRedirectToURL(const pf::Url& newURL);
  void requestRedirected();
  void requestFinishedLocked() REQUIRES(mutex_);
  void reportFinished();
  void reportFailure() EXCLUDES(mutex_);
  void passOnReceivedData(const pf::Data& data);
  void updateProgressIndicatorsLocked() REQUIRES(mutex_);
  void updateUploadProgressLocked() REQUIRES(mutex_);
  void updateDownloadProgressLocked() REQUIRES(mutex_);
  void incrementUploadSizeBy(long long length);
  void incrementDownloadSizeBy(long long length);
  void removeUploadProgressSoFar();
  // Runs the block on the main thread, never inside the caller's lock: from the main thread, as the
  // loop's next task in the mode the request runs in.
  void performBlockOnMainThread(std::function<void()> block);

  // Credentials (HttpRequestAuthentication.cpp).
  // Adds credentials known before any challenge to the message's "Authorization" header.
  void applyAuthorizationHeaderLocked() REQUIRES(mutex_);
  void presentSessionCredentialsLocked(bool proxy) REQUIRES(mutex_);
  std::shared_ptr<pf::HttpAuthentication> authenticationFor(bool proxy) const EXCLUDES(mutex_);
  // Makes the authentication object from the challenge, or carries the exchange on with it.
  bool takeChallenge(bool proxy) EXCLUDES(mutex_);
  // A session entry for this server or proxy, applied with this request's own challenge.
  bool applySessionCredentials(bool proxy) EXCLUDES(mutex_);
  // Asks the delegate or the prompt, or waits for the question another request has out for the same
  // space; false when nobody can answer.
  bool askForCredentials(bool proxy) EXCLUDES(mutex_);
  void answerChallenge(bool proxy) EXCLUDES(mutex_);
  void answerRefusal(bool proxy, const pf::ErrorPtr& refusal) EXCLUDES(mutex_);
  void reapplyCredentials(bool proxy) EXCLUDES(mutex_);
  void presentCredentialPrompt();
  void failAuthentication() EXCLUDES(mutex_);
  // A request that ends leaves its open credential question to the requests waiting on it.
  void abandonCredentialQuestion();
  // Basic credentials sent before any challenge and accepted go into the session store.
  void storeAcceptedBasicCredentialsLocked() REQUIRES(mutex_);
  // Proxies (HttpRequestProxy.cpp).
  bool configureProxiesLocked() REQUIRES(mutex_);
  void useProxy(const pf::ProxyEntry& entry);
  void applyProxyToStreamLocked() REQUIRES(mutex_);
  // Fetches the proxy script at PACurl (over HTTP or from a file), then starts the request.
  void fetchPACFileLocked() REQUIRES(mutex_);
  void downloadPACFileLocked(const pf::Url& script) REQUIRES(mutex_);
  void finishedDownloadingPACFile(const Ptr& download) EXCLUDES(mutex_);
  void readPACFile(const std::shared_ptr<pf::InputStream>& stream) EXCLUDES(mutex_);
  void timeOutPACRead(const std::shared_ptr<pf::InputStream>& stream) EXCLUDES(mutex_);
  void finishPACReadLocked(bool atEnd) REQUIRES(mutex_);
  void cancelPACFileLoadLocked() REQUIRES(mutex_);
  // Evaluates the script on a pool thread, then, back on the request's thread, takes the first proxy it
  // names for the URL (none for nullopt or a script that cannot be evaluated: the request then goes
  // directly) and starts the request unless it was cancelled or failed meanwhile.
  void runPACScriptLocked(const std::optional<std::string>& script) REQUIRES(mutex_);
  void startUnlessStoppedLocked() REQUIRES(mutex_);
  // Cache (HttpRequestCaching.cpp).
  // Before sending: true when the download cache answered the request (it is then complete); otherwise
  // conditional headers may have been added.
  bool answerFromCacheBeforeSendingLocked() REQUIRES(mutex_);
  // Once the response head is in: true when the cache's copy answers instead (a 304, say).
  bool answerFromCacheAfterHeadersLocked() REQUIRES(mutex_);
  // On failure: true when the cache's copy answers instead of the error.
  bool answerFromCacheOnFailureLocked() REQUIRES(mutex_);
  // After a successful answer: store it in the download cache when there is one.
  void storeResponseInCache();
  // Completes the request from the download cache; a HEAD request hands the answer to the request it
  // stands in for, once its own step is over.
  void useDataFromCacheLocked() REQUIRES(mutex_);
  void answerFromCache(const std::shared_ptr<HttpDownloadCache>& cache) EXCLUDES(mutex_);
  void answerFromCacheLocked(const std::shared_ptr<HttpDownloadCache>& cache) REQUIRES(mutex_);
  // Takes the cached response; true when it redirects or failed, which then takes over.
  bool useCachedResponseLocked(const std::shared_ptr<HttpDownloadCache>& cache) REQUIRES(mutex_);
  // The stored body, held within this request's memory limit; false when the request failed.
  bool takeCachedBodyLocked(HttpDownloadCache& cache, const pf::Url& address, const std::string& dataPath)
      REQUIRES(mutex_);

  // Where the request runs, read without the lock: reports and posts to its thread come from inside
  // its steps and from anywhere else.
  AtomicProperty<RunPlace> runPlace_;
  AtomicProperty<std::string> requestMethod_{"GET"};
  AtomicProperty<std::optional<pf::Url>> url_;
  // Reports a main thread running the request posted to itself and has not run yet.
  std::atomic<int> reportsUnderWay_{0};
  // Set once each: the task was asked for, its end was asked for.
  std::atomic<bool> backgroundTaskAsked_{false};
  std::atomic<bool> backgroundTaskEndAsked_{false};
  // Main thread only: the task held and the host that gave it.
  BackgroundTaskHost::Identifier backgroundTask_ = BackgroundTaskHost::kInvalid;
  std::shared_ptr<BackgroundTaskHost> backgroundTaskHost_;

  // The state of the exchange. A plain mutex: a step that needs another's work calls its ...Locked
  // helper, and the analysis refuses a second take on the same thread.
  mutable pf::Mutex mutex_;
  std::vector<std::function<void()>> afterStep_ GUARDED_BY(mutex_);
  // The finish report gate runs past the step that finished the request, on this thread; until it
  // returns, hasEnded on other threads waits.
  bool finishGateUnderWay_ GUARDED_BY(mutex_) = false;
  // Finished or failed; see hasEnded.
  bool ended_ GUARDED_BY(mutex_) = false;
  std::thread::id finishGateThread_ GUARDED_BY(mutex_);
  mutable std::condition_variable finishGateEnded_;
  std::optional<pf::Url> redirectURL_ GUARDED_BY(mutex_);
  int redirectCount_ GUARDED_BY(mutex_) = 0;
  bool needsRedirect_ GUARDED_BY(mutex_) = false;
  // body
  std::shared_ptr<std::ofstream> postBodyWriteStream_ GUARDED_BY(mutex_);
  std::shared_ptr<pf::InputStream> postBodyReadStream_ GUARDED_BY(mutex_);
  std::optional<pf::Data> compressedPostBody_ GUARDED_BY(mutex_);
  std::optional<std::string> compressedPostBodyFilePath_ GUARDED_BY(mutex_);
  bool haveBuiltPostBody_ GUARDED_BY(mutex_) = false;
  // connection and stream
  std::shared_ptr<ConnectionRecord> connectionInfo_ GUARDED_BY(mutex_);
  std::shared_ptr<pf::HttpReadStream> readStream_ GUARDED_BY(mutex_);
  bool readStreamIsScheduled_ GUARDED_BY(mutex_) = false;
  bool downloadComplete_ GUARDED_BY(mutex_) = false;
  // The message of the current attempt (method, URL, headers) the stream sends.
  std::shared_ptr<pf::HttpMessage> requestMessage_ GUARDED_BY(mutex_);
  std::optional<pf::Date> lastActivityTime_ GUARDED_BY(mutex_);
  // What the current attempt's stream had taken of the answer (head included) at the last look.
  std::uint64_t responseBytesSeen_ GUARDED_BY(mutex_) = 0;
  // When the current attempt opened its stream.
  std::optional<pf::Date> attemptStartTime_ GUARDED_BY(mutex_);
  // Held while the stream is scheduled, so a virtual clock does not jump past a transfer under way.
  std::optional<pf::RunLoop::PendingWork> transferUnderWay_ GUARDED_BY(mutex_);
  std::shared_ptr<pf::Timer> statusTimer_ GUARDED_BY(mutex_);
  // file download
  std::shared_ptr<std::ofstream> fileDownloadOutputStream_ GUARDED_BY(mutex_);
  std::shared_ptr<std::ofstream> inflatedFileDownloadOutputStream_ GUARDED_BY(mutex_);
  // progress
  std::uint64_t lastBytesRead_ GUARDED_BY(mutex_) = 0;
  std::uint64_t lastBytesSent_ GUARDED_BY(mutex_) = 0;
  std::uint64_t uploadBufferSize_ GUARDED_BY(mutex_) = 0;
  bool updatedProgress_ GUARDED_BY(mutex_) = false;
  // proxy script
  std::shared_ptr<HttpRequest> PACFileRequest_ GUARDED_BY(mutex_);
  std::shared_ptr<pf::InputStream> PACFileReadStream_ GUARDED_BY(mutex_);
  std::optional<pf::Data> PACFileData_ GUARDED_BY(mutex_);
  bool isPACFileRequest_ GUARDED_BY(mutex_) = false;
  // The challenge objects of this exchange; released when it finishes or redirects.
  std::shared_ptr<pf::HttpAuthentication> requestAuthentication_ GUARDED_BY(mutex_);
  std::shared_ptr<pf::HttpAuthentication> proxyAuthentication_ GUARDED_BY(mutex_);

  // Not under mutex_: every report asks for them on the main thread, and the request's thread
  // holds that lock through whole network events (file writes, the finished file moved into place).
  mutable pf::Mutex listenersMutex_;
  std::weak_ptr<HttpRequestDelegate> delegate_ GUARDED_BY(listenersMutex_);
  std::shared_ptr<HttpRequestQueue> queue_ GUARDED_BY(listenersMutex_);
  std::weak_ptr<HttpProgressDelegate> uploadProgressDelegate_ GUARDED_BY(listenersMutex_);
  std::weak_ptr<HttpProgressDelegate> downloadProgressDelegate_ GUARDED_BY(listenersMutex_);
  mutable pf::Mutex blocksMutex_;
  HandlerBlocks blocks_ GUARDED_BY(blocksMutex_);
  ReportGate finishReportGate_ GUARDED_BY(blocksMutex_);
  // A compressed body in memory, inflated once it was complete.
  AtomicProperty<std::optional<pf::Data>> inflatedResponseData_;
  // The body past maxResponseDataSize, when responseSpoolFolder allowed it.
  AtomicProperty<std::shared_ptr<ResponseSpool>> responseSpool_;
};

}  // namespace core
