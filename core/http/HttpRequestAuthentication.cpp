// Answering a server's (401) or proxy's (407) challenge. Credentials come from the URL, the request, the
// session stores, the credential storage, a delegate or the prompt; the platform's authentication objects
// turn them into Basic, Digest or NTLM headers; retry limits end exchanges that cannot succeed.
//
// Only one question per server (or proxy) and realm is out at a time: requests challenged meanwhile wait
// for its answer and then find it in the session store, so two requests never ask the user twice.

#include <algorithm>

#include "core/http/HttpRequest.h"
#include "core/http/HttpRequestQueue.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/TextHelpers.h"
#include "platform/net/HttpMessage.h"
#include "platform/net/UrlCredentialStorage.h"

namespace core {

namespace {

constexpr int kProxyChallenge = 2;
// NTLM answers a challenge in two messages; a second refusal means the credentials are wrong.
constexpr int kNtlmRetryLimit = 2;

// Who is asked for one protection space, and the requests waiting for that answer.
struct Question {
  // Each proxy question is keyed by proxyHost and proxyPort with an empty scheme. Each server
  // question is keyed by the URL's host, port with default and scheme. Together with realm, these
  // fields are the key that sameSpace compares.
  bool proxy = false;
  std::string host;
  int port = 0;
  std::string scheme;
  std::optional<std::string> realm;
  // Held weakly so an open question never keeps an ended request alive. askedBy can still
  // recognise the asker by ownership after it is gone.
  std::weak_ptr<HttpRequest> asker;
  // Waiters are weak too. Those destroyed before the answer are skipped when takeWaiting locks
  // them and are not counted by requestsWaitingOnAQuestion.
  std::vector<std::weak_ptr<HttpRequest>> waiting;

  // All five fields must match. A realm of nullopt and a realm of "" are different keys, because
  // std::optional compares presence first.
  bool sameSpace(const Question& other) const {
    return proxy == other.proxy && host == other.host && port == other.port && scheme == other.scheme &&
           realm == other.realm;
  }
  bool askedBy(const HttpRequest::Ptr& request) const {
    // If neither pointer orders before the other by owner, they share a control block, so the
    // question belongs to this very request. This test needs no lock of the weak pointer.
    return !asker.owner_before(request) && !request.owner_before(asker);
  }
};

// Process-wide state shared by every request: the two session stores, the open questions and the
// registered prompt.
struct CredentialState {
  // Lock order: promptGuard, then a request's own lock, then the rest; a request's lock is never held
  // while taking promptGuard. credentialGuard, questionsMutex and promptMutex are taken last.
  pf::Mutex promptGuard;
  // Guards both session stores. It is held only around copies, lookups and edits of the vectors.
  pf::Mutex credentialGuard;
  std::vector<HttpSessionCredential> serverStore GUARDED_BY(credentialGuard);
  std::vector<HttpSessionCredential> proxyStore GUARDED_BY(credentialGuard);
  pf::Mutex questionsMutex;
  std::vector<Question> questions GUARDED_BY(questionsMutex);
  pf::Mutex promptMutex;
  // Copied out under promptMutex before it is called, so the prompt runs without the lock.
  HttpRequest::CredentialPrompt prompt GUARDED_BY(promptMutex);

  // Picks the vector for one kind of challenge; the caller must already hold credentialGuard.
  std::vector<HttpSessionCredential>& store(bool proxy) REQUIRES(credentialGuard) {
    return proxy ? proxyStore : serverStore;
  }
};

CredentialState& credentialState() {
  // A function-local static, built on first use with thread-safe initialisation by language rule,
  // and shared by all requests.
  static CredentialState s;
  return s;
}

// Requires the request to be owned by a shared pointer. The result is captured in posted tasks and
// stored in questions so that they refer to the request itself.
HttpRequest::Ptr pointerTo(HttpRequest& request) {
  return request.sharedAs<HttpRequest>();
}

// Every failure to build or apply credentials uses this one domain and code; only the description
// differs.
pf::ErrorPtr credentialError(const char* description) {
  return pf::Error::make(NetworkRequestErrorDomain,
                         static_cast<long>(HttpRequestErrorCode::InternalErrorWhileApplyingCredentials),
                         description);
}

const char* applyFailureText(bool proxy) {
  return proxy ? "Failed to apply proxy credentials to request" : "Failed to apply credentials to request";
}

// These four accessors pick the proxy or the server variant of a request field. That lets the
// challenge code below run once for both kinds, keyed by a single bool.
AtomicProperty<std::optional<std::string>>& schemeOf(HttpRequest& r, bool proxy) {
  return proxy ? r.proxyAuthenticationScheme : r.authenticationScheme;
}
AtomicProperty<std::optional<std::string>>& realmOf(HttpRequest& r, bool proxy) {
  return proxy ? r.proxyAuthenticationRealm : r.authenticationRealm;
}
AtomicProperty<std::optional<pf::Dictionary>>& credentialsOf(HttpRequest& r, bool proxy) {
  return proxy ? r.proxyCredentials : r.requestCredentials;
}
std::atomic<int>& retryCountOf(HttpRequest& r, bool proxy) {
  return proxy ? r.proxyAuthenticationRetryCount : r.authenticationRetryCount;
}

std::optional<std::string> stringAt(const pf::Dictionary& dictionary, const char* key) {
  const auto found = dictionary.find(key);
  // A missing key and a non-string value both count as absent, so such a credential field falls
  // back to "" or to nullopt at its caller.
  if (found == dictionary.end() || !found->second.string()) return std::nullopt;
  return *found->second.string();
}

bool hasHeader(const HttpRequest& r, std::string_view name) {
  const std::optional<pf::Dictionary> headers = r.requestHeaders.get();
  // Header names compare without regard to case, so "authorization" set by a caller also counts.
  // With no headers dictionary the answer is false.
  return headers && std::any_of(headers->begin(), headers->end(), [&](const auto& entry) {
           return pf::text::equalsIgnoringCase(entry.first, name);
         });
}

pf::HttpAuthChallenge::Fields responseFields(const HttpRequest& r) {
  pf::HttpAuthChallenge::Fields fields;
  // Only string-valued response headers become challenge fields. With no response headers the list
  // is empty and fromResponse gets nothing to parse.
  for (const auto& [name, value] : r.responseHeaders.get().value_or(pf::Dictionary{})) {
    if (value.string()) fields.emplace_back(name, *value.string());
  }
  return fields;
}

// The dictionary applied to the message. With a scheme that needs an account domain, a user name
// "DOMAIN\name" names the domain when none is given.
pf::Dictionary credentialDictionary(std::string user, std::string password, bool withDomain,
                                    const std::optional<std::string>& domain,
                                    const std::optional<std::string>& fallbackDomain) {
  pf::Dictionary credentials{{kHttpCredentialUsernameKey, user}, {kHttpCredentialPasswordKey, password}};
  // Without a domain scheme, only user name and password are put in the dictionary.
  if (!withDomain) return credentials;
  std::string accountDomain = domain.value_or("");
  if (accountDomain.empty()) {
    // Example: user "CORP\alice" with no domain gives domain "CORP" and user "alice". "alice" or
    // "a\b\c" (not exactly two parts) keep the whole user name and take fallbackDomain, or "".
    const std::vector<std::string> parts = pf::text::split(user, "\\");
    if (parts.size() == 2) {
      accountDomain = parts[0];
      credentials[kHttpCredentialUsernameKey] = parts[1];
    } else {
      accountDomain = fallbackDomain.value_or("");
    }
  }
  // With a domain scheme the key is always present, possibly as an empty string.
  credentials[kHttpCredentialAccountDomainKey] = accountDomain;
  return credentials;
}

// Puts the credentials' header for this attempt on the message.
bool putOnMessage(pf::HttpMessage& message, pf::HttpAuthentication& authentication,
                  const pf::Dictionary& credentials) {
  // Missing fields go to the authentication object as empty strings rather than stopping the
  // attempt.
  const pf::HttpAuthentication::Credentials answer{
      stringAt(credentials, kHttpCredentialUsernameKey).value_or(""),
      stringAt(credentials, kHttpCredentialPasswordKey).value_or(""),
      stringAt(credentials, kHttpCredentialAccountDomainKey).value_or("")};
  // The method and request target are passed because a scheme may fold them into its answer, as
  // Digest does.
  const std::optional<std::string> value =
      authentication.applyCredentials(answer, message.method(), message.url().requestTarget());
  // The header name comes from the authentication object, so the same code writes a server's or a
  // proxy's header. The result is false if no value was produced or the header could not be set.
  return value && message.setHeaderField(authentication.headerName(), *value);
}

bool isNtlm(HttpRequest& r, bool proxy) {
  // A request with no scheme recorded yet is not NTLM.
  return schemeOf(r, proxy).get() == pf::HttpAuthentication::kNtlm;
}

bool delegateAnswers(const HttpRequest& r, bool proxy) {
  // Synchronous requests never ask anyone, so they fail at once when no credentials are found.
  if (r.isSynchronous) return false;
  const HttpRequestDelegate::Optional operation =
      proxy ? HttpRequestDelegate::Optional::ProxyAuthenticationNeeded
            : HttpRequestDelegate::Optional::AuthenticationNeeded;
  // The delegate is held weakly. If it is gone, the queue is asked instead, and a handler block
  // for this kind also counts as someone who will answer.
  std::shared_ptr<HttpRequestDelegate> target = r.delegate().lock();
  if (!target) target = r.queue();
  const HttpRequest::HandlerBlocks blocks = r.blocks();
  return (target && target->implements(operation)) ||
         (proxy ? bool(blocks.proxyAuthenticationNeeded) : bool(blocks.authenticationNeeded));
}

bool promptAnswers(const HttpRequest& r, bool proxy) {
  if (r.isSynchronous) return false;
  // The prompt answers only for asynchronous requests whose dialog flag for this kind is set, and
  // only once a prompt has been registered.
  if (!(proxy ? r.shouldPresentProxyAuthenticationDialog : r.shouldPresentAuthenticationDialog)) return false;
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.promptMutex);
  return bool(s.prompt);
}

Question questionFor(HttpRequest& r, bool proxy) {
  Question question;
  question.proxy = proxy;
  if (proxy) {
    question.host = r.proxyHost.get().value_or("");
    question.port = r.proxyPort;
  } else if (const std::optional<pf::Url> url = r.url()) {
    question.host = url->host();
    question.port = url->portOrDefault();
    question.scheme = url->scheme();
  }
  // The realm is whatever answerChallenge recorded; it is nullopt for domain schemes, so all such
  // challenges to one host share a question.
  question.realm = realmOf(r, proxy).get();
  question.asker = pointerTo(r);
  return question;
}

// A request that still waits for the answer to its question.
bool isAsking(const HttpRequest::Ptr& request) {
  // A request still asks while it has no error, is not cancelled and still has a challenge
  // pending.
  return request && !request->error.get() && !request->isCancelled() && request->authenticationNeeded != 0;
}

// Joins the question another request has out for the same space, or opens one for this request; true
// when it joined.
bool waitForOpenQuestion(HttpRequest& r, bool proxy) {
  const HttpRequest::Ptr self = pointerTo(r);
  Question question = questionFor(r, proxy);
  // Declared before the lock, so it is destroyed after the lock is released: dropping the last
  // reference never happens under questionsMutex.
  HttpRequest::Ptr asker;  // let go outside the lock
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.questionsMutex);
  std::vector<Question>& questions = s.questions;
  const auto open = std::find_if(questions.begin(), questions.end(),
                                 [&](const Question& q) { return q.sameSpace(question); });
  // Each path either joins the existing question or replaces it, so one space never has two open
  // questions.
  if (open != questions.end()) {
    asker = open->asker.lock();
    // A request challenged again for its own question, for example after a refusal, does not wait
    // on itself. It replaces the question and asks again.
    if (asker != self && isAsking(asker)) {
      open->waiting.push_back(self);
      return true;
    }
    // Its asker ended without an answer: this request asks in its place, for the waiting ones too.
    question.waiting = std::move(open->waiting);
    questions.erase(open);
  }
  // Also reached when no question was open: this request becomes the asker.
  questions.push_back(std::move(question));
  return false;
}

// The requests waiting on the question this request asked; the question is closed.
std::vector<HttpRequest::Ptr> takeWaiting(HttpRequest& asker) {
  const HttpRequest::Ptr self = pointerTo(asker);
  std::vector<HttpRequest::Ptr> waiting;
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.questionsMutex);
  std::vector<Question>& questions = s.questions;
  // Every question this request asked is closed, not just the first, and the waiters of all of
  // them are collected.
  for (auto q = questions.begin(); q != questions.end();) {
    if (!q->askedBy(self)) {
      ++q;
      continue;
    }
    for (const std::weak_ptr<HttpRequest>& weak : q->waiting) {
      // Waiters already destroyed are dropped here.
      if (HttpRequest::Ptr request = weak.lock()) waiting.push_back(std::move(request));
    }
    // erase returns the next element, so the loop neither skips an entry nor advances past the
    // end.
    q = questions.erase(q);
  }
  return waiting;
}

void storeEntry(bool proxy, const HttpSessionCredential& entry) {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  std::vector<HttpSessionCredential>& store = s.store(proxy);
  // An entry with the same credentials, URL, host and port is replaced, not duplicated, so its
  // scheme, realm and authentication object take the newest values.
  std::erase_if(store, [&](const HttpSessionCredential& e) {
    return e.credentials == entry.credentials && e.url == entry.url && e.host == entry.host &&
           e.port == entry.port;
  });
  store.push_back(entry);
}

void removeEntry(bool proxy, const pf::Dictionary& credentials) {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  std::vector<HttpSessionCredential>& store = s.store(proxy);
  // Only the first entry with equal credentials is removed, whatever its URL or host. Other
  // entries with the same credentials stay.
  const auto found = std::find_if(store.begin(), store.end(), [&](const HttpSessionCredential& e) {
    return e.credentials == credentials;
  });
  if (found != store.end()) store.erase(found);
}

pf::UrlCredential permanentCredential(const pf::Dictionary& credentials) {
  // Credentials go to the platform storage with permanent persistence; missing fields are stored
  // as empty strings.
  return pf::UrlCredential(stringAt(credentials, kHttpCredentialUsernameKey).value_or(""),
                           stringAt(credentials, kHttpCredentialPasswordKey).value_or(""),
                           pf::UrlCredential::Persistence::Permanent,
                           stringAt(credentials, kHttpCredentialAccountDomainKey).value_or(""));
}

}  // namespace

// ---- challenges ----

std::shared_ptr<pf::HttpAuthentication> HttpRequest::authenticationFor(bool proxy) const {
  // The pointers are read under mutex_ because takeChallenge and presentSessionCredentialsLocked
  // replace them. The copied shared_ptr keeps the object alive for the caller.
  pf::MutexLock lock(mutex_);
  return proxy ? proxyAuthentication_ : requestAuthentication_;
}

bool HttpRequest::takeChallenge(bool proxy) {
  // The response headers are read before mutex_ is taken.
  const pf::HttpAuthChallenge::Fields fields = responseFields(*this);
  pf::MutexLock lock(mutex_);
  std::shared_ptr<pf::HttpAuthentication>& authentication = proxy ? proxyAuthentication_ : requestAuthentication_;
  // An object already exists, so this is a repeat challenge for this request.
  if (authentication) {
    // A challenge for another realm of the same server is a new challenge, not a refusal of what was
    // sent: it is answered with that realm's credentials, and the other realm's entry stays.
    auto fresh = pf::HttpAuthentication::fromResponse(responseStatusCode, fields);
    // Example: Basic realm "a" was answered and realm "b" now challenges. A new object is made and
    // the sent credentials are cleared, so answerChallenge looks them up again instead of
    // reapplying. Domain schemes never switch this way.
    if (fresh && !fresh->requiresAccountDomain() && fresh->realm() != authentication->realm()) {
      authentication = std::move(fresh);
      schemeOf(*this, proxy).set(authentication->method());
      credentialsOf(*this, proxy).set(std::nullopt);
      return true;
    }
    // Same realm: the existing object takes the new fields (a new nonce, the next NTLM step) and
    // keeps its state.
    authentication->update(fields);
    return true;
  }
  // First challenge for this kind: false when the response carries no challenge the platform can
  // use.
  authentication = pf::HttpAuthentication::fromResponse(responseStatusCode, fields);
  if (!authentication) return false;
  schemeOf(*this, proxy).set(authentication->method());
  return true;
}

bool HttpRequest::applySessionCredentials(bool proxy) {
  // A session entry is used only with session persistence on.
  if (!useSessionPersistence) return false;
  const std::optional<HttpSessionCredential> entry =
      proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
  // When answerChallenge already took the challenge, calling takeChallenge again finds the object
  // present and updates it from the same headers.
  if (!entry || !takeChallenge(proxy)) return false;
  // Applying counts as an attempt and stores the entry again.
  return proxy ? applyProxyCredentials(entry->credentials) : applyCredentials(entry->credentials);
}

// Before any challenge: a session entry's credentials with its own authentication object.
void HttpRequest::presentSessionCredentialsLocked(bool proxy) {
  const std::optional<HttpSessionCredential> entry =
      proxy ? findSessionProxyAuthenticationCredentials() : findSessionAuthenticationCredentials();
  if (!entry) return;
  // Entries without an authentication object, as stored by storeAcceptedBasicCredentialsLocked,
  // are sent as a plain Basic header for servers; proxy entries of that kind are not sent.
  if (!entry->authentication) {
    const auto user = stringAt(entry->credentials, kHttpCredentialUsernameKey);
    const auto pass = stringAt(entry->credentials, kHttpCredentialPasswordKey);
    if (!proxy && user && pass) addBasicAuthenticationHeaderWithUsername(*user, *pass);
    return;
  }
  // An entry that cannot be encoded is removed, so it is not offered again.
  if (!putOnMessage(*requestMessage_, *entry->authentication, entry->credentials)) {
    proxy ? removeProxyAuthenticationCredentialsFromSessionStore(entry->credentials)
          : removeAuthenticationCredentialsFromSessionStore(entry->credentials);
    return;
  }
  (proxy ? proxyAuthentication_ : requestAuthentication_) = entry->authentication;
  schemeOf(*this, proxy).set(entry->authenticationScheme);
  credentialsOf(*this, proxy).set(entry->credentials);
}

// Under promptGuard.
bool HttpRequest::askForCredentials(bool proxy) {
  // The result is true when someone will answer later, or when the request joined another's
  // question; false means the caller fails the request. No lookup happens before someone is known
  // to answer.
  if (!delegateAnswers(*this, proxy) && !promptAnswers(*this, proxy)) return false;
  {
    // No time-out while waiting for an answer.
    pf::MutexLock lock(mutex_);
    lastActivityTime_ = std::nullopt;
  }
  // A joined request returns without asking; takeWaiting later resumes it from the asker's answer,
  // cancellation or end.
  if (waitForOpenQuestion(*this, proxy)) return true;
  // The delegate is preferred; the prompt is used only when no delegate or handler block answers.
  if (proxy) return willAskDelegateForProxyCredentials() || showProxyAuthenticationDialog();
  return willAskDelegateForCredentials() || showAuthenticationDialog();
}

void HttpRequest::attemptToApplyCredentialsAndResume() {
  if (error.get() || isCancelled()) return;
  // Any other pending value is answered as a server challenge. Waiting requests are resumed
  // through this entry point.
  if (authenticationNeeded == kProxyChallenge) return attemptToApplyProxyCredentialsAndResume();
  answerChallenge(false);
}

void HttpRequest::attemptToApplyProxyCredentialsAndResume() {
  if (error.get() || isCancelled()) return;
  answerChallenge(true);
}

void HttpRequest::answerChallenge(bool proxy) {
  // The order is: take the challenge; treat a refusal; continue an exchange in progress; then,
  // under promptGuard, try the session store, the request's own sources, and last someone who can
  // be asked.
  if (!takeChallenge(proxy)) {
    cancelLoad();
    failWithError(credentialError("Failed to get authentication object from response headers"));
    return;
  }
  const std::shared_ptr<pf::HttpAuthentication> authentication = authenticationFor(proxy);
  // The realm is cleared for domain schemes so that questions, session lookups and credential
  // storage ignore it.
  realmOf(*this, proxy).set(authentication->requiresAccountDomain() ? std::nullopt : authentication->realm());
  pf::ErrorPtr refusal;
  // An object reporting itself invalid means what was sent was refused. It is dropped so the next
  // challenge builds a fresh one.
  if (!authentication->isValid(&refusal)) {
    {
      pf::MutexLock lock(mutex_);
      (proxy ? proxyAuthentication_ : requestAuthentication_).reset();
    }
    return answerRefusal(proxy, refusal);
  }
  cancelLoad();
  // Credentials were already sent and the same challenge came back, so the exchange goes on with
  // them.
  if (credentialsOf(*this, proxy).get()) return reapplyCredentials(proxy);

  // promptGuard serialises lookup and asking across requests. An entry stored by one request's
  // answer is thus seen by the next before it asks.
  pf::MutexLock guard(credentialState().promptGuard);
  // Checked again, since the request may have ended while waiting for promptGuard.
  if (error.get() || isCancelled()) return;
  if (applySessionCredentials(proxy)) {
    guard.unlock();
    return startRequest();
  }
  const std::optional<pf::Dictionary> found = proxy ? findProxyCredentials() : findCredentials();
  if (!found) {
    // Asking is asynchronous. Returning leaves the request paused until
    // retryUsingSuppliedCredentials, cancelAuthentication or abandonCredentialQuestion resumes it.
    if (!askForCredentials(proxy)) failWithError(authenticationError());
    return;
  }
  if (!(proxy ? applyProxyCredentials(*found) : applyCredentials(*found))) {
    failWithError(credentialError(applyFailureText(proxy)));
    return;
  }
  // Released before startRequest so the new attempt runs without promptGuard.
  guard.unlock();
  startRequest();
}

// The server or proxy refused what was sent.
void HttpRequest::answerRefusal(bool proxy, const pf::ErrorPtr& refusal) {
  cancelLoad();
  // Only a refused user name or password leads to another try; any other refusal, or none
  // reported, fails at once.
  const bool badCredentials = refusal && refusal->domain() == pf::HttpAuthentication::kErrorDomain &&
                              (refusal->code() == pf::HttpAuthentication::kBadUserName ||
                               refusal->code() == pf::HttpAuthentication::kBadPassword);
  // NTLM stops once two answers have been sent: with a retry count of 2 the request fails rather
  // than asking again.
  if (!badCredentials || (isNtlm(*this, proxy) && retryCountOf(*this, proxy) >= kNtlmRetryLimit)) {
    failWithError(authenticationError());
    return;
  }
  pf::MutexLock guard(credentialState().promptGuard);
  const std::optional<pf::Dictionary> rejected = credentialsOf(*this, proxy).get();
  // The rejected credentials leave the session store and the request, so neither this request nor
  // a waiting one sends them again.
  if (rejected) {
    proxy ? removeProxyAuthenticationCredentialsFromSessionStore(*rejected)
          : removeAuthenticationCredentialsFromSessionStore(*rejected);
    credentialsOf(*this, proxy).set(std::nullopt);
  }
  // An answer to another request's question may have cancelled this one meanwhile.
  if (error.get() || isCancelled()) return;
  if (applySessionCredentials(proxy)) {
    guard.unlock();
    return startRequest();
  }
  // A refused saved entry is gone; the request's own credentials are tried before anyone is asked.
  const std::optional<pf::Dictionary> own = proxy ? findProxyCredentials() : findCredentials();
  // own != rejected keeps the refused dictionary from being sent a second time.
  if (own && own != rejected && (proxy ? applyProxyCredentials(*own) : applyCredentials(*own))) {
    guard.unlock();
    return startRequest();
  }
  if (!askForCredentials(proxy)) failWithError(authenticationError());
}

// The challenge came back after credentials were sent: carry the exchange on (NTLM, a stale Digest
// nonce), up to NTLM's limit.
void HttpRequest::reapplyCredentials(bool proxy) {
  // Only called when credentials are recorded for this kind, so dereferencing them is expected to
  // hold.
  const bool ntlm = isNtlm(*this, proxy);
  const std::optional<pf::Dictionary> credentials = credentialsOf(*this, proxy).get();
  // An NTLM exchange goes on after its first answer (count 1) and stops at count 2 with the
  // authentication error. A failed apply otherwise reports the apply-failure error.
  if ((ntlm && retryCountOf(*this, proxy) > 1) ||
      !(proxy ? applyProxyCredentials(*credentials) : applyCredentials(*credentials))) {
    failWithError(ntlm && retryCountOf(*this, proxy) == kNtlmRetryLimit
                      ? authenticationError()
                      : credentialError(applyFailureText(proxy)));
    return;
  }
  startRequest();
}

// ---- finding credentials ----

std::optional<pf::Dictionary> HttpRequest::findCredentials() {
  const std::optional<pf::Url> target = url();
  const HttpRequest::Ptr main = mainRequest.get().lock();
  std::optional<std::string> user, pass;
  // Sources in order: the URL's user info, the main request, this request's fields, then
  // credential storage if enabled. User and password must both come from the same source.
  if (target && target->user() && target->password()) {
    user = target->user();
    pass = target->password();
  } else if (main && main->username.get() && main->password.get()) {
    user = main->username.get();
    pass = main->password.get();
  } else if (username.get() && password.get()) {
    user = username.get();
    pass = password.get();
  } else if (useKeychainPersistence && target) {
    // The storage lookup uses the realm recorded from the challenge, with the URL's port or its
    // scheme's default.
    if (const auto saved = savedCredentialsForHost(target->host(), target->portOrDefault(), target->scheme(),
                                                   authenticationRealm.get())) {
      user = saved->user();
      pass = saved->password();
    }
  }
  if (!user || !pass) return std::nullopt;
  const std::shared_ptr<pf::HttpAuthentication> authentication = authenticationFor(false);
  const bool withDomain = authentication && authentication->requiresAccountDomain();
  // Server credentials have no fallback domain; a "DOMAIN\name" user name is the only other
  // source.
  return credentialDictionary(*user, *pass, withDomain, domain.get(), std::nullopt);
}

std::optional<pf::Dictionary> HttpRequest::findProxyCredentials() {
  const HttpRequest::Ptr main = mainRequest.get().lock();
  std::optional<std::string> user, pass;
  // Sources in order: the main request's proxy fields, this request's proxy fields, the server
  // fields when the proxy uses NTLM, then credential storage, which is consulted without checking
  // useKeychainPersistence.
  if (main && main->proxyUsername.get() && main->proxyPassword.get()) {
    user = main->proxyUsername.get();
    pass = main->proxyPassword.get();
  } else if (proxyUsername.get() && proxyPassword.get()) {
    user = proxyUsername.get();
    pass = proxyPassword.get();
  } else if (proxyAuthenticationScheme.get() == pf::HttpAuthentication::kNtlm && username.get() &&
             password.get()) {
    user = username.get();
    pass = password.get();
  } else if (const auto saved = savedCredentialsForProxy(proxyHost.get().value_or(""), proxyPort,
                                                         pf::UrlProtectionSpace::kProxyHttp,
                                                         proxyAuthenticationRealm.get())) {
    user = saved->user();
    pass = saved->password();
  }
  if (!user || !pass) return std::nullopt;
  const std::shared_ptr<pf::HttpAuthentication> authentication = authenticationFor(true);
  const bool withDomain = authentication && authentication->requiresAccountDomain();
  // The request's server domain is the fallback when no proxy domain is set.
  return credentialDictionary(*user, *pass, withDomain, proxyDomain.get(), domain.get());
}

std::optional<HttpSessionCredential> HttpRequest::findSessionAuthenticationCredentials() {
  const std::optional<pf::Url> target = url();
  if (!target) return std::nullopt;
  const std::optional<std::string> realm = authenticationRealm.get();
  const std::optional<std::string> user = username.get(), pass = password.get();
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  std::optional<HttpSessionCredential> hostMatch;
  for (const HttpSessionCredential& entry : s.serverStore) {
    if (!entry.url) continue;
    const bool exact = *entry.url == *target;
    const bool sameServer = entry.url->host() == target->host() && entry.url->scheme() == target->scheme() &&
                            entry.url->port() == target->port();
    if (!exact && !sameServer) continue;
    // The realm fits when either side has none or both are equal.
    const bool realmFits = !realm || !entry.authenticationRealm || realm == entry.authenticationRealm;
    // When the request carries both user name and password, only an entry with exactly those
    // credentials fits.
    const bool userFits = !user || !pass ||
                          (stringAt(entry.credentials, kHttpCredentialUsernameKey) == user &&
                           stringAt(entry.credentials, kHttpCredentialPasswordKey) == pass);
    if (!realmFits || !userFits) continue;
    if (exact) return entry;
    if (!hostMatch) hostMatch = entry;
  }
  return hostMatch;
}

std::optional<HttpSessionCredential> HttpRequest::findSessionProxyAuthenticationCredentials() {
  const std::optional<std::string> host = proxyHost.get();
  if (!host) return std::nullopt;
  // Credentials set on the request win: a saved entry with others (an old password) is not sent.
  const std::optional<std::string> user = proxyUsername.get(), pass = proxyPassword.get();
  const std::optional<std::string> realm = proxyAuthenticationRealm.get();
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  for (const HttpSessionCredential& entry : s.proxyStore) {
    // Proxy entries are matched by proxy host and port alone; the first entry whose realm and
    // credentials fit is returned.
    if (entry.host != *host || entry.port != proxyPort) continue;
    const bool realmFits = !realm || !entry.authenticationRealm || realm == entry.authenticationRealm;
    const bool userFits = !user || !pass ||
                          (stringAt(entry.credentials, kHttpCredentialUsernameKey) == user &&
                           stringAt(entry.credentials, kHttpCredentialPasswordKey) == pass);
    if (realmFits && userFits) return entry;
  }
  return std::nullopt;
}

// ---- applying credentials ----

void HttpRequest::applyAuthorizationHeaderLocked() {
  // Credentials go out before any challenge only when enabled and once a message exists.
  if (!shouldPresentCredentialsBeforeChallenge || !requestMessage_) return;
  // An Authorization header already set on the request is left as it is.
  if (!hasHeader(*this, "Authorization")) {
    const std::optional<std::string> user = username.get(), pass = password.get();
    // Basic with known credentials is built directly; otherwise a saved session entry is tried.
    if (authenticationScheme.get() == pf::HttpAuthentication::kBasic && user && pass) {
      addBasicAuthenticationHeaderWithUsername(*user, *pass);
    } else if (useSessionPersistence) {
      presentSessionCredentialsLocked(false);
    }
  }
  // The proxy header is handled separately, so a server header does not keep a proxy entry from
  // being sent.
  if (useSessionPersistence && !hasHeader(*this, "Proxy-Authorization"))
    presentSessionCredentialsLocked(true);
}

void HttpRequest::storeAcceptedBasicCredentialsLocked() {
  const std::optional<std::string> user = username.get(), pass = password.get();
  // Storing happens only for Basic credentials sent without a challenge object, with both values
  // known and session persistence on.
  if (requestAuthentication_ || authenticationScheme.get() != pf::HttpAuthentication::kBasic || !user ||
      !pass || !useSessionPersistence) {
    return;
  }
  storeAuthenticationCredentialsInSessionStore(
      {nullptr, credentialDictionary(*user, *pass, false, std::nullopt, std::nullopt), url(), "", 0,
       pf::HttpAuthentication::kBasic, std::nullopt});
}

void HttpRequest::addBasicAuthenticationHeaderWithUsername(const std::string& theUsername,
                                                           const std::string& andPassword) {
  const std::string pair = theUsername + ":" + andPassword;
  // The header carries the base64 of "user:password".
  addRequestHeader("Authorization", "Basic " + base64forData(pf::Data(pair.begin(), pair.end())));
  // The Basic scheme is recorded so that storeAcceptedBasicCredentialsLocked can recognise it.
  authenticationScheme.set(std::string(pf::HttpAuthentication::kBasic));
}

bool HttpRequest::applyCredentials(const pf::Dictionary& newCredentials) {
  // The count rises on every attempt, including ones that fail below; the NTLM limits read it.
  ++authenticationRetryCount;
  const std::shared_ptr<pf::HttpAuthentication> authentication = authenticationFor(false);
  std::shared_ptr<pf::HttpMessage> message;
  {
    pf::MutexLock lock(mutex_);
    message = requestMessage_;
  }
  // Without an authentication object from a challenge or a message to write to, nothing is
  // applied.
  if (!authentication || !message) return false;
  if (!putOnMessage(*message, *authentication, newCredentials)) {
    removeAuthenticationCredentialsFromSessionStore(newCredentials);
    return false;
  }
  // Credentials are saved to storage and the session store as soon as they are put on the message,
  // before the server has accepted them.
  if (useKeychainPersistence) saveCredentialsToKeychain(newCredentials);
  if (useSessionPersistence) {
    // Server entries are keyed by URL, with an empty host and port 0.
    storeAuthenticationCredentialsInSessionStore({authentication, newCredentials, url(), "", 0,
                                                  authenticationScheme.get().value_or(""),
                                                  authenticationRealm.get()});
  }
  // Recorded so that a repeat challenge reapplies them and a refusal removes them.
  requestCredentials.set(newCredentials);
  return true;
}

bool HttpRequest::applyProxyCredentials(const pf::Dictionary& newCredentials) {
  ++proxyAuthenticationRetryCount;
  const std::shared_ptr<pf::HttpAuthentication> authentication = authenticationFor(true);
  std::shared_ptr<pf::HttpMessage> message;
  {
    pf::MutexLock lock(mutex_);
    message = requestMessage_;
  }
  if (!authentication || !message) return false;
  if (!putOnMessage(*message, *authentication, newCredentials)) {
    removeProxyAuthenticationCredentialsFromSessionStore(newCredentials);
    return false;
  }
  if (useKeychainPersistence) saveProxyCredentialsToKeychain(newCredentials);
  if (useSessionPersistence) {
    // Proxy entries have no URL; they are keyed by proxy host and port.
    storeProxyAuthenticationCredentialsInSessionStore(
        {authentication, newCredentials, std::nullopt, proxyHost.get().value_or(""), proxyPort,
         proxyAuthenticationScheme.get().value_or(""), proxyAuthenticationRealm.get()});
  }
  proxyCredentials.set(newCredentials);
  return true;
}

// ---- asking ----

bool HttpRequest::willAskDelegateForCredentials() {
  if (!delegateAnswers(*this, false)) return false;
  // The call runs later on the main run loop; the captured pointer keeps the request alive until
  // then.
  pf::RunLoop::main()->post([self = pointerTo(*this)] { self->askDelegateForCredentials(); });
  return true;
}

bool HttpRequest::willAskDelegateForProxyCredentials() {
  if (!delegateAnswers(*this, true)) return false;
  pf::RunLoop::main()->post([self = pointerTo(*this)] { self->askDelegateForProxyCredentials(); });
  return true;
}

void HttpRequest::askDelegateForCredentials() {
  // The target is resolved again at call time: delegate, else queue, else the handler block.
  std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (!target) target = queue();
  if (target && target->implements(HttpRequestDelegate::Optional::AuthenticationNeeded)) {
    target->authenticationNeededForRequest(pointerTo(*this));
  } else if (const BasicBlock block = blocks().authenticationNeeded) {
    block();
  }
}

void HttpRequest::askDelegateForProxyCredentials() {
  std::shared_ptr<HttpRequestDelegate> target = delegate().lock();
  if (!target) target = queue();
  if (target && target->implements(HttpRequestDelegate::Optional::ProxyAuthenticationNeeded)) {
    target->proxyAuthenticationNeededForRequest(pointerTo(*this));
  } else if (const BasicBlock block = blocks().proxyAuthenticationNeeded) {
    block();
  }
}

bool HttpRequest::showAuthenticationDialog() {
  // False when no prompt can answer, which makes askForCredentials fail.
  if (!promptAnswers(*this, false)) return false;
  presentCredentialPrompt();
  return true;
}

bool HttpRequest::showProxyAuthenticationDialog() {
  if (!promptAnswers(*this, true)) return false;
  presentCredentialPrompt();
  return true;
}

void HttpRequest::presentCredentialPrompt() {
  CredentialPrompt prompt;
  {
    CredentialState& s = credentialState();
    pf::MutexLock lock(s.promptMutex);
    prompt = s.prompt;
  }
  // The prompt receives the request and runs on the main thread without promptMutex held.
  performBlockOnMainThread([prompt, self = pointerTo(*this)] { prompt(self); });
}

void HttpRequest::setCredentialPrompt(CredentialPrompt prompt) {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.promptMutex);
  // Process-wide: replaces the prompt for every request, and an empty prompt turns prompting off.
  s.prompt = std::move(prompt);
}

// ---- answers ----

void HttpRequest::retryUsingSuppliedCredentials() {
  const HttpRequest::Ptr self = pointerTo(*this);
  // With a message still present the exchange is in progress, so the credentials are applied to
  // it. Otherwise main() starts the request over.
  performOnRequestThread([self] {
    bool midExchange = false;
    {
      pf::MutexLock lock(self->mutex_);
      midExchange = self->requestMessage_ != nullptr;
    }
    if (midExchange) {
      self->attemptToApplyCredentialsAndResume();
    } else {
      self->main();
    }
  });
  // Queued behind the answered request, the waiting ones find its answer in the session store.
  for (const HttpRequest::Ptr& waiting : takeWaiting(*this)) {
    waiting->performOnRequestThread([waiting] { waiting->attemptToApplyCredentialsAndResume(); });
  }
}

void HttpRequest::cancelAuthentication() {
  // The asker and every waiter fail with the authentication error, each on its own request thread.
  std::vector<HttpRequest::Ptr> requests = takeWaiting(*this);
  requests.push_back(pointerTo(*this));
  for (const HttpRequest::Ptr& request : requests) {
    request->performOnRequestThread([request] { request->failAuthentication(); });
  }
}

std::size_t HttpRequest::requestsWaitingOnAQuestion() {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.questionsMutex);
  std::size_t count = 0;
  for (const Question& question : s.questions) {
    // Only waiters still alive are counted, across all open questions.
    for (const std::weak_ptr<HttpRequest>& weak : question.waiting) count += weak.expired() ? 0 : 1;
  }
  return count;
}

void HttpRequest::failAuthentication() {
  failWithError(authenticationError());
}

void HttpRequest::abandonCredentialQuestion() {
  // Nobody will answer for a request that ended: the waiting ones ask for themselves.
  for (const HttpRequest::Ptr& waiting : takeWaiting(*this)) {
    waiting->performOnRequestThread([waiting] { waiting->attemptToApplyCredentialsAndResume(); });
  }
}

// ---- session stores ----

std::vector<HttpSessionCredential> HttpRequest::sessionCredentialsStore() {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  // The result is a copy made under the lock; later changes to the store do not show in it.
  return s.serverStore;
}

std::vector<HttpSessionCredential> HttpRequest::sessionProxyCredentialsStore() {
  CredentialState& s = credentialState();
  pf::MutexLock lock(s.credentialGuard);
  return s.proxyStore;
}

void HttpRequest::storeAuthenticationCredentialsInSessionStore(const HttpSessionCredential& entry) {
  // These four wrappers route to the shared store helpers, with proxy selecting the vector.
  storeEntry(false, entry);
}

void HttpRequest::storeProxyAuthenticationCredentialsInSessionStore(const HttpSessionCredential& entry) {
  storeEntry(true, entry);
}

void HttpRequest::removeAuthenticationCredentialsFromSessionStore(const pf::Dictionary& credentials) {
  removeEntry(false, credentials);
}

void HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(const pf::Dictionary& credentials) {
  removeEntry(true, credentials);
}

// ---- credential storage ----

void HttpRequest::saveCredentialsToKeychain(const pf::Dictionary& newCredentials) {
  const std::optional<pf::Url> target = url();
  // Without a URL nothing is saved.
  if (!target) return;
  saveCredentials(permanentCredential(newCredentials), target->host(), target->portOrDefault(),
                  target->scheme(), authenticationRealm.get());
}

void HttpRequest::saveProxyCredentialsToKeychain(const pf::Dictionary& newCredentials) {
  // Proxy credentials are always saved under the HTTP-proxy protection space.
  saveCredentials(permanentCredential(newCredentials), proxyHost.get().value_or(""), proxyPort,
                  proxyAuthenticationRealm.get());
}

void HttpRequest::saveCredentials(const pf::UrlCredential& credentials, const std::string& forHost, int port,
                                  const std::string& protocol, const std::optional<std::string>& realm) {
  pf::UrlCredentialStorage::shared()->setDefaultCredential(
      credentials, pf::UrlProtectionSpace::server(forHost, port, protocol, realm));
}

void HttpRequest::saveCredentials(const pf::UrlCredential& credentials, const std::string& forProxy, int port,
                                  const std::optional<std::string>& realm) {
  pf::UrlCredentialStorage::shared()->setDefaultCredential(
      credentials, pf::UrlProtectionSpace::proxy(forProxy, port, pf::UrlProtectionSpace::kProxyHttp, realm));
}

std::optional<pf::UrlCredential> HttpRequest::savedCredentialsForHost(
    const std::string& host, int port, const std::string& protocol, const std::optional<std::string>& realm) {
  return pf::UrlCredentialStorage::shared()->defaultCredential(
      pf::UrlProtectionSpace::server(host, port, protocol, realm));
}

// Proxies are kept by host, port and realm alone: the protocol is not looked at.
std::optional<pf::UrlCredential> HttpRequest::savedCredentialsForProxy(
    const std::string& proxy, int port, const std::string& /*protocol*/,
    const std::optional<std::string>& realm) {
  return pf::UrlCredentialStorage::shared()->defaultCredential(
      pf::UrlProtectionSpace::proxy(proxy, port, pf::UrlProtectionSpace::kProxyHttp, realm));
}

void HttpRequest::removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                           const std::optional<std::string>& realm) {
  // Only the default credential of that space is removed, and only if one exists.
  const pf::UrlProtectionSpace space = pf::UrlProtectionSpace::server(host, port, protocol, realm);
  const auto storage = pf::UrlCredentialStorage::shared();
  if (const auto credential = storage->defaultCredential(space))
    storage->removeCredential(*credential, space);
}

void HttpRequest::removeCredentialsForProxy(const std::string& proxy, int port,
                                            const std::optional<std::string>& realm) {
  const pf::UrlProtectionSpace space =
      pf::UrlProtectionSpace::proxy(proxy, port, pf::UrlProtectionSpace::kProxyHttp, realm);
  // Same for a proxy, under the HTTP-proxy protection space.
  const auto storage = pf::UrlCredentialStorage::shared();
  if (const auto credential = storage->defaultCredential(space))
    storage->removeCredential(*credential, space);
}

}  // namespace core
