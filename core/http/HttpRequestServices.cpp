// The class-level services of HttpRequest: session cookies, the default User-Agent, the default cache
// and time-out, and the MIME, date, Content-Type and Base64 helpers.

#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/http/HeaderField.h"
#include "core/http/HttpDate.h"
#include "core/http/HttpDownloadCache.h"
#include "core/http/HttpRequest.h"
#include "core/http/MimeTypeTable.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/net/HttpCookieStorage.h"

namespace core {

namespace {

// Class-wide state shared by every HttpRequest: the User-Agent and the cache share one mutex,
// cookies have their own so cookie work never waits on them, and the time-out is an atomic that is
// read and written without a lock.
struct ClassState {
  // The class monitor: default User-Agent and default cache.
  pf::Mutex monitor;
  std::optional<std::string> defaultUserAgent GUARDED_BY(monitor);
  std::shared_ptr<HttpDownloadCache> defaultCache GUARDED_BY(monitor);
  std::atomic<double> defaultTimeOut{10.0};
  pf::Mutex cookieGuard;
  std::optional<HttpRequest::Cookies> sessionCookies GUARDED_BY(cookieGuard);
};

ClassState& classState() {
  static ClassState s;
  return s;
}

// A missing, non-string or empty value all count as absent, so an empty display name still falls
// back to the bundle name.
std::optional<std::string> infoString(const pf::Bundle& bundle, const char* key) {
  const pf::Value value = bundle.objectForInfoDictionaryKey(key);
  if (!value.string() || value.string()->empty()) return std::nullopt;
  return *value.string();
}

// "en_US" from LC_ALL, LC_MESSAGES or LANG ("en_US.UTF-8@euro"); "en_US" when none names a locale.
std::string localeIdentifier() {
  // The first variable that is set and non-empty decides: "de_DE.UTF-8@euro" gives "de_DE", but
  // "C.UTF-8" cuts to "C", which ends the search and answers "en_US" even if a later variable
  // names a locale.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") break;
    return locale;
  }
  return "en_US";
}

// Answers nullopt when the bundle has neither name; otherwise the result has the form "Name
// Version (machine; sysname release; locale)".
std::optional<std::string> buildUserAgent() {
  const std::shared_ptr<pf::Bundle> bundle = pf::Bundle::mainBundle();
  std::optional<std::string> name = infoString(*bundle, "CFBundleDisplayName");
  if (!name) name = infoString(*bundle, "CFBundleName");
  if (!name) return std::nullopt;
  // The original re-read the name's UTF-8 bytes as ISO Latin 1 so that those bytes went out as they
  // are; headers here are written byte for byte, so the name goes unchanged.
  const std::optional<std::string> shortVersion = infoString(*bundle, "CFBundleShortVersionString");
  const std::optional<std::string> build = infoString(*bundle, "CFBundleVersion");
  // A short version "2.1" with build "345" gives "2.1 rv:345", and equal values give "2.1"; if
  // only one is present it is used alone, and with neither the version is empty.
  std::string version = shortVersion.value_or(build.value_or(""));
  if (shortVersion && build && *shortVersion != *build)
    version = pf::format("%@ rv:%@", *shortVersion, *build);
  utsname system{};
  uname(&system);
  return pf::format("%@ %@ (%@; %@ %@; %@)", *name, version, system.machine, system.sysname, system.release,
                    localeIdentifier());
}

// The number after "max-age" and "=" in a lower-cased Cache-Control value; 0 when there is none.
double maxAgeOf(const std::string& cacheControl) {
  // "public, max-age = 300" gives 300, because spaces or tabs may come before "=" and strtod skips
  // those after it; "max-age" with no "=" or no number gives 0.
  const std::size_t at = cacheControl.find("max-age");
  if (at == std::string::npos) return 0;
  std::size_t pos = cacheControl.find_first_not_of(" \t", at + 7);
  if (pos == std::string::npos || cacheControl[pos] != '=') return 0;
  const char* start = cacheControl.c_str() + pos + 1;
  char* end = nullptr;
  const double age = std::strtod(start, &end);
  return end == start ? 0 : age;
}

// Every request error uses the one network-request domain, with the enum value as its code.
pf::ErrorPtr sharedError(HttpRequestErrorCode code, const char* description) {
  return pf::Error::make(NetworkRequestErrorDomain, static_cast<long>(code), description);
}

}  // namespace

// Creates the empty store on first use and answers a copy of the container taken under the lock,
// so later additions or removals don't show in it.
HttpRequest::Cookies HttpRequest::sessionCookies() {
  ClassState& s = classState();
  pf::MutexLock lock(s.cookieGuard);
  if (!s.sessionCookies) s.sessionCookies.emplace();
  return *s.sessionCookies;
}

void HttpRequest::setSessionCookies(std::optional<Cookies> newSessionCookies) {
  ClassState& s = classState();
  std::optional<Cookies> old;
  {
    pf::MutexLock lock(s.cookieGuard);
    // Swaps in the new store and keeps the previous one; passing nullopt empties it, and the next
    // read creates a fresh empty store.
    old = std::exchange(s.sessionCookies, std::move(newSessionCookies));
  }
  // The storage is told outside the lock: it may tell others, who may ask for the session's cookies.
  if (!old) return;
  const auto storage = pf::HttpCookieStorage::sharedHTTPCookieStorage();
  for (const pf::HttpCookiePtr& cookie : *old) storage->deleteCookie(cookie);
}

void HttpRequest::addSessionCookie(const pf::HttpCookiePtr& newCookie) {
  if (!newCookie) return;
  ClassState& s = classState();
  pf::MutexLock lock(s.cookieGuard);
  if (!s.sessionCookies) s.sessionCookies.emplace();
  Cookies& cookies = *s.sessionCookies;
  // The first stored cookie that isSameCookie matches is removed and the new one is appended, so
  // re-adding a cookie updates it and moves it to the end.
  auto same = std::find_if(cookies.begin(), cookies.end(),
                           [&](const pf::HttpCookiePtr& c) { return c->isSameCookie(*newCookie); });
  if (same != cookies.end()) cookies.erase(same);
  cookies.push_back(newCookie);
}

void HttpRequest::clearSession() {
  // Order: accepted credentials leave the session store, then the session cookies are dropped and
  // deleted from shared storage, then session-storage responses leave the default cache.
  for (const HttpSessionCredential& entry : sessionCredentialsStore()) {
    removeAuthenticationCredentialsFromSessionStore(entry.credentials);
  }
  setSessionCookies(std::nullopt);
  if (const std::shared_ptr<HttpDownloadCache> cache = defaultCache()) {
    // Signing out must not stop at a cache folder someone removed or locked.
    try {
      cache->clearCachedResponsesForStoragePolicy(HttpDownloadCache::kSessionStorage);
    } catch (const HttpDownloadCache::FolderError& e) {
      pf::logf("%@: %@", e.name(), e.what());
    }
  }
}

std::optional<std::string> HttpRequest::defaultUserAgentString() {
  ClassState& s = classState();
  pf::MutexLock lock(s.monitor);
  // Built once and kept; if building gives nullopt (no bundle name), or a caller stored nullopt,
  // the next call builds again.
  if (!s.defaultUserAgent) s.defaultUserAgent = buildUserAgent();
  return s.defaultUserAgent;
}

void HttpRequest::setDefaultUserAgentString(std::optional<std::string> agent) {
  ClassState& s = classState();
  pf::MutexLock lock(s.monitor);
  s.defaultUserAgent = std::move(agent);
}

std::shared_ptr<HttpDownloadCache> HttpRequest::defaultCache() {
  ClassState& s = classState();
  pf::MutexLock lock(s.monitor);
  return s.defaultCache;
}

void HttpRequest::setDefaultCache(std::shared_ptr<HttpDownloadCache> cache) {
  ClassState& s = classState();
  pf::MutexLock lock(s.monitor);
  s.defaultCache = std::move(cache);
}

double HttpRequest::defaultTimeOutSeconds() {
  return classState().defaultTimeOut;
}

void HttpRequest::setDefaultTimeOutSeconds(double newTimeOutSeconds) {
  classState().defaultTimeOut = newTimeOutSeconds;
}

// A missing path, or one whose existence can't be checked (this overload reports through the
// error_code instead of throwing), gives nullopt; an existing "Notes.PDF" gives "application/pdf",
// and an unknown extension gives "application/octet-stream".
std::optional<std::string> HttpRequest::mimeTypeForFileAtPath(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return std::nullopt;
  return MimeTypeTable::mimeTypeForExtension(pf::path::pathExtension(path))
      .value_or("application/octet-stream");
}

std::optional<pf::Date> HttpRequest::dateFromRFC1123String(const std::string& string) {
  return HttpDate::parseRfc1123(string);
}

// A non-zero maxAge wins, so 60 gives now plus 60 seconds; with 0, Cache-Control's max-age is
// tried, and if that is also 0 or absent, the Expires header decides, so a missing one gives
// nullopt.
std::optional<pf::Date> HttpRequest::expiryDateForRequest(const HttpRequest& request, double maxAge) {
  const pf::Dictionary headers = request.responseHeaders.get().value_or(pf::Dictionary{});
  if (maxAge == 0) {
    if (const std::optional<std::string> cacheControl = headerField(headers, "Cache-Control")) {
      maxAge = maxAgeOf(pf::text::lowercase(*cacheControl));
    }
  }
  if (maxAge != 0) return pf::Date{pf::Date::now().seconds + maxAge};
  const std::optional<std::string> expires = headerField(headers, "Expires");
  return expires ? dateFromRFC1123String(*expires) : std::nullopt;
}

// Either out-parameter may be null and is then skipped; a missing Content-Type leaves both
// untouched, and an unknown charset leaves the encoding untouched.
void HttpRequest::parseMimeType(std::optional<std::string>* mimeType, pf::StringEncoding* andResponseEncoding,
                                const std::optional<std::string>& fromContentType) {
  if (!fromContentType) return;
  const std::string& contentType = *fromContentType;
  const std::size_t semicolon = contentType.find(';');
  if (mimeType) *mimeType = pf::text::trimWhitespace(contentType.substr(0, semicolon));
  if (semicolon == std::string::npos) return;
  const std::string parameters = contentType.substr(semicolon + 1);
  // "text/html; Charset=\"ISO-8859-1\"; q=1" gives "text/html" and ISO-8859-1: the key matches in
  // any case, and the value ends at the next ';' before it is trimmed and unquoted.
  const std::size_t at = pf::text::findIgnoringCase(parameters, "charset=");
  if (at == std::string::npos) return;
  std::string charset = parameters.substr(at + 8);
  charset = pf::text::trimWhitespace(charset.substr(0, charset.find(';')));
  // A quoted name ("utf-8") is the same name.
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
    charset = charset.substr(1, charset.size() - 2);
  }
  const std::optional<pf::StringEncoding> encoding = pf::stringEncodingForIanaCharsetName(charset);
  if (encoding && andResponseEncoding) *andResponseEncoding = *encoding;
}

std::string HttpRequest::base64forData(const pf::Data& theData) {
  return pf::base64::encode(theData);
}

// Each error is built on the first call, and every later call answers that same object.
const pf::ErrorPtr& HttpRequest::requestTimedOutError() {
  static const pf::ErrorPtr e = sharedError(HttpRequestErrorCode::TimedOut, "The request timed out");
  return e;
}

const pf::ErrorPtr& HttpRequest::authenticationError() {
  static const pf::ErrorPtr e = sharedError(HttpRequestErrorCode::Authentication, "Authentication needed");
  return e;
}

const pf::ErrorPtr& HttpRequest::requestCancelledError() {
  static const pf::ErrorPtr e = sharedError(HttpRequestErrorCode::Cancelled, "The request was cancelled");
  return e;
}

const pf::ErrorPtr& HttpRequest::unableToCreateRequestError() {
  static const pf::ErrorPtr e =
      sharedError(HttpRequestErrorCode::UnableToCreateRequest, "Unable to create request (bad url?)");
  return e;
}

const pf::ErrorPtr& HttpRequest::tooMuchRedirectionError() {
  static const pf::ErrorPtr e = sharedError(HttpRequestErrorCode::TooManyRedirects,
                                            "The request failed because it redirected too many times");
  return e;
}

}  // namespace core
