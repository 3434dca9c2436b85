/*
 * Keeps one process-wide jar plus per-instance cookie lists, and converts persistent cookies to
 * and from property-list dictionaries. The constructor loads the file once. setCookies and
 * deleteCookie change cookies_ in memory and rewrite the whole file through saveLocked only when a
 * persistent cookie was involved. Readers filter out expired entries by the clock at call time,
 * while storeLocked also purges them from cookies_. Every member touching cookies_ holds mutex_,
 * and the Locked helpers rely on their caller having taken it.
 */
#include "platform/net/HttpCookieStorage.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

namespace pf {
namespace {

// Guards sharedStorage only; each storage's cookie list has its own mutex_.
std::mutex sharedMutex;
std::shared_ptr<HttpCookieStorage> sharedStorage;

// Called only from saveLocked, which passes cookies that are not session-only; its keys must stay
// the ones cookieFromValue reads back.
Value cookieToValue(const HttpCookie& cookie) {
  return Dictionary{
      {"Name", cookie.name()},          {"Value", cookie.value()},          {"Domain", cookie.domain()},
      {"Path", cookie.path()},          {"Expires", *cookie.expiresDate()}, {"Secure", cookie.isSecure()},
      {"HttpOnly", cookie.isHTTPOnly()}};
}

// Returns null unless Name, Value, Domain and Path are strings and Expires is a date, so load
// skips such entries; Secure and HttpOnly are not type-checked.
HttpCookiePtr cookieFromValue(const Value& value) {
  const Value name = value["Name"], text = value["Value"], domain = value["Domain"], path = value["Path"];
  const Value expires = value["Expires"];
  if (!name.isString() || !text.isString() || !domain.isString() || !path.isString() || !expires.isDate()) {
    return nullptr;
  }
  HttpCookie::Properties p{*name.string(),
                           *text.string(),
                           *domain.string(),
                           *path.string(),
                           *expires.date(),
                           value["Secure"].boolValue(),
                           value["HttpOnly"].boolValue()};
  return std::make_shared<HttpCookie>(std::move(p));
}

}  // namespace

std::shared_ptr<HttpCookieStorage> HttpCookieStorage::sharedHTTPCookieStorage() {
  // The lock is held across construction, including the file read, so concurrent first callers all
  // receive the same instance.
  std::lock_guard lock(sharedMutex);
  if (!sharedStorage) {
    sharedStorage = std::make_shared<HttpCookieStorage>(
        path::appendingPathComponent(Sandbox::libraryPath(), "Cookies/Cookies.plist"));
  }
  return sharedStorage;
}

void HttpCookieStorage::resetSharedHTTPCookieStorage() {
  std::lock_guard lock(sharedMutex);
  // Holders of the old pointer keep a working storage; only later calls to sharedHTTPCookieStorage
  // build a new one.
  sharedStorage.reset();
}

HttpCookieStorage::HttpCookieStorage(std::optional<std::string> path) : path_(std::move(path)) {
  // load is declared as needing mutex_, so the lock is taken even though no other thread can see
  // the object yet.
  MutexLock lock(mutex_);
  load();
}

std::vector<HttpCookiePtr> HttpCookieStorage::cookies() const {
  // One Date, taken before locking, judges every cookie against the same moment; expired entries
  // may still sit in cookies_ until the next store sweeps them.
  const Date now = Date::now();
  MutexLock lock(mutex_);
  std::vector<HttpCookiePtr> live;
  std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(live),
               [&](const HttpCookiePtr& c) { return !c->isExpired(now); });
  return live;
}

std::vector<HttpCookiePtr> HttpCookieStorage::cookiesForURL(const Url& url) const {
  const Date now = Date::now();
  std::vector<HttpCookiePtr> found;
  {
    MutexLock lock(mutex_);
    std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(found),
                 [&](const HttpCookiePtr& c) { return c->matches(url, now); });
  }
  // Sorts the copied pointers outside the lock; stable_sort keeps store order for equal lengths,
  // so paths "/", "/a/b", "/a" come out "/a/b", "/a", "/".
  std::stable_sort(found.begin(), found.end(), [](const HttpCookiePtr& a, const HttpCookiePtr& b) {
    return a->path().size() > b->path().size();
  });
  return found;
}

void HttpCookieStorage::setCookie(const HttpCookiePtr& cookie) {
  setCookies({cookie});
}

void HttpCookieStorage::setCookies(const std::vector<HttpCookiePtr>& cookies) {
  MutexLock lock(mutex_);
  // The file is written at most once per call, after every store, and only if some cookie in the
  // batch is persistent. This includes an expired persistent cookie, whose match storeLocked has
  // just removed. Null entries are skipped.
  bool persistentChange = false;
  for (const HttpCookiePtr& cookie : cookies) {
    if (!cookie) continue;
    storeLocked(cookie);
    persistentChange = persistentChange || !cookie->isSessionOnly();
  }
  if (persistentChange) saveLocked();
}

void HttpCookieStorage::deleteCookie(const HttpCookiePtr& cookie) {
  if (!cookie) return;
  MutexLock lock(mutex_);
  // Matches by isSameCookie, so the argument need not be the stored object; the file is rewritten
  // only when something was removed and the argument is persistent.
  const std::size_t removed =
      std::erase_if(cookies_, [&](const HttpCookiePtr& c) { return c->isSameCookie(*cookie); });
  if (removed > 0 && !cookie->isSessionOnly()) saveLocked();
}

void HttpCookieStorage::storeLocked(const HttpCookiePtr& cookie) {
  const Date now = Date::now();
  // Each store also sweeps every expired cookie, then appends the new one only if it is itself
  // live, so storing an expired cookie acts as deleting its match.
  std::erase_if(cookies_,
                [&](const HttpCookiePtr& c) { return c->isSameCookie(*cookie) || c->isExpired(now); });
  if (!cookie->isExpired(now)) cookies_.push_back(cookie);
}

void HttpCookieStorage::load() {
  // A missing path or absent file starts the jar empty silently; only an existing file that does
  // not parse as an array is logged.
  if (!path_ || !std::filesystem::exists(*path_)) return;
  ErrorPtr error;
  const Value list = PropertyList::propertyListWithContentsOfFile(*path_, &error);
  if (!list.isArray()) {
    logf("Cookies at %@ are unreadable, starting without them: %@", *path_,
         error ? error->description() : "");
    return;
  }
  const Date now = Date::now();
  for (const Value& item : *list.array()) {
    HttpCookiePtr cookie = cookieFromValue(item);
    // Entries that fail conversion, or that expired since they were saved, are dropped without
    // logging.
    if (cookie && !cookie->isExpired(now)) cookies_.push_back(cookie);
  }
}

void HttpCookieStorage::saveLocked() const {
  if (!path_) return;
  Array persistent;
  // Expired cookies not yet swept from cookies_ are written as well; load drops them when reading.
  for (const HttpCookiePtr& cookie : cookies_) {
    if (!cookie->isSessionOnly()) persistent.push_back(cookieToValue(*cookie));
  }
  std::error_code ignored;
  // Errors here are ignored; if the folder is really missing, writeToFile fails and that failure
  // is logged.
  std::filesystem::create_directories(path::deletingLastPathComponent(*path_), ignored);
  ErrorPtr error;
  // A failed write is only logged; the in-memory jar keeps the change.
  if (!PropertyList::writeToFile(Value(persistent), *path_, PropertyList::Format::Binary, &error)) {
    logf("Cookies could not be saved to %@: %@", *path_, error ? error->description() : "");
  }
}

}  // namespace pf
