#include "tools/devserver/open/OpenServer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <random>
#include <string_view>

namespace devserver {

namespace {

constexpr std::string_view kPathPrefix = "/open";
constexpr std::string_view kPathSuffix = ".html";

// Upper-case hex of the MD5 digest: the 16 digest bytes become 32 characters, two per byte.
std::string md5Upper(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", digest[i]);
    hex += pair;
  }
  return hex;
}

// "/open/v1/a/b.html" gives "/v1/a/b"; anything else gives nothing.
std::optional<std::string> methodPath(std::string_view requestPath) {
  // "/open.html" alone is 10 bytes and names no method, so a path must be longer; then what
  // remains must start with '/', so "/openx.html" gives nothing.
  if (requestPath.size() <= kPathPrefix.size() + kPathSuffix.size()) return std::nullopt;
  if (!requestPath.starts_with(kPathPrefix) || !requestPath.ends_with(kPathSuffix)) return std::nullopt;
  requestPath.remove_prefix(kPathPrefix.size());
  requestPath.remove_suffix(kPathSuffix.size());
  if (!requestPath.starts_with('/')) return std::nullopt;
  return std::string(requestPath);
}

// The body as parameter name to text; nothing unless it is a JSON object of strings.
std::optional<std::map<std::string, std::string>> bodyParameters(const std::string& body) {
  // Without exceptions, malformed text parses to a discarded value, which is no object, so it
  // falls to nullopt below.
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, std::string> parameters;
  for (const auto& [name, value] : parsed.items()) {
    if (!value.is_string()) return std::nullopt;
    parameters.emplace(name, value.get<std::string>());
  }
  return parameters;
}

// Removing the key keeps it out of refusal's JSON check of the remaining parameters; a missing key
// gives an empty string, which then fails its own check.
std::string take(std::map<std::string, std::string>& parameters, const std::string& name) {
  const auto it = parameters.find(name);
  if (it == parameters.end()) return {};
  std::string value = std::move(it->second);
  parameters.erase(it);
  return value;
}

bool isJsonText(const std::string& text) {
  return nlohmann::json::accept(text);
}

bool isWholeNumber(const std::string& text) {
  // At most 18 digits keeps the value below the 64-bit integer range; an empty text, a sign or a
  // decimal point fails.
  return !text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

OpenServer::OpenServer(Settings settings) : settings_(std::move(settings)) {
  http_.route("/open/*", [this](Exchange& exchange) { serve(exchange); });
  // Sign-in is a public method, so it needs a valid signature but no session.
  publicMethod(kLoginPath, [this](const OpenCall& call) { return login(call); });
}

OpenServer::~OpenServer() {
  stop();
}

void OpenServer::addUser(OpenUser user) {
  std::lock_guard lock(mutex_);
  users_.push_back(std::move(user));
}

std::optional<OpenUser> OpenServer::user(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  for (const OpenUser& known : users_) {
    if (known.userId == userId) return known;
  }
  return std::nullopt;
}

bool OpenServer::changePassword(const std::string& userId, const std::string& oldPassword,
                                const std::string& newPassword) {
  std::lock_guard lock(mutex_);
  for (OpenUser& known : users_) {
    if (known.userId != userId) continue;
    if (known.password != oldPassword) return false;
    known.password = newPassword;
    return true;
  }
  return false;
}

void OpenServer::method(std::string path, Method handler) {
  std::lock_guard lock(mutex_);
  // A second registration of the same path replaces the first, including its session rule.
  methods_[std::move(path)] = Entry{std::move(handler), true};
}

void OpenServer::streamedMethod(std::string path, Method handler) {
  // The full request path "/open<path>.html" is what DevServer matches when deciding to stream a
  // body to a file.
  http_.streamBodies(std::string(kPathPrefix) + path + std::string(kPathSuffix), kMaxStreamedBodyBytes);
  method(std::move(path), std::move(handler));
}

void OpenServer::setBodyMemoryLimit(std::size_t bytes) {
  http_.setBodyMemoryLimit(bytes);
  std::lock_guard lock(mutex_);
  // A text is kept in memory only up to the smaller of the two: a 4096-byte limit keeps 4096
  // bytes, while a 10 MB limit still keeps only kKeptBytes.
  textKeptBytes_ = std::min(bytes, StreamedBody::kKeptBytes);
}

void OpenServer::publicMethod(std::string path, Method handler) {
  std::lock_guard lock(mutex_);
  methods_[std::move(path)] = Entry{std::move(handler), false};
}

void OpenServer::rawMethod(std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  rawMethods_[std::move(path)] = std::move(handler);
}

void OpenServer::route(std::string path, Handler handler) {
  http_.route(std::move(path), std::move(handler));
}

void OpenServer::planFaults(const std::string& path, std::vector<Handler> faults) {
  http_.planFaults(std::string(kPathPrefix) + path + std::string(kPathSuffix), std::move(faults));
}

void OpenServer::planFaultsOnAnyMethod(std::vector<Handler> faults) {
  http_.planFaults(std::string(kPathPrefix) + "/*", std::move(faults));
}

void OpenServer::expireSessions() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
}

bool OpenServer::start(int port) {
  return http_.start(port);
}

void OpenServer::stop() {
  http_.stop();
}

std::string OpenServer::host() const {
  return "127.0.0.1:" + std::to_string(http_.port());
}

std::vector<OpenCall> OpenServer::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<OpenCall> OpenServer::calls(const std::string& path) const {
  std::vector<OpenCall> matching;
  // calls() copies the log under the lock; the filtering runs on that copy, so moving out of it is
  // harmless.
  for (OpenCall& call : calls()) {
    if (call.path == path) matching.push_back(std::move(call));
  }
  return matching;
}

void OpenServer::serve(Exchange& exchange) {
  const std::optional<std::string> path = methodPath(exchange.request().path);
  // These answers are plain text with status 404, not the JSON error records the other refusals
  // use.
  if (!path || exchange.request().method != "POST") return exchange.respond(404, "no such method\n");
  Handler raw;
  {
    std::lock_guard lock(mutex_);
    // The handler is copied under the lock and called after it is released, so a raw handler may
    // register methods without blocking on mutex_.
    if (const auto it = rawMethods_.find(*path); it != rawMethods_.end()) raw = it->second;
  }
  if (raw) return raw(exchange);

  const OpenAnswer reply = answer(*path, exchange.request());
  Headers headers{{"Content-Type", "application/json;charset=UTF-8"}};
  if (reply.hasException) headers.emplace_back("hasException", "true");
  exchange.respond(reply.statusCode, reply.body, headers);
}

OpenAnswer OpenServer::answer(const std::string& path, const Request& request) {
  OpenCall call{path, {}, {}, {}, {}};
  // bodyFile is set when DevServer wrote the body to a file, which happens for paths registered by
  // streamedMethod.
  if (request.bodyFile) {
    std::size_t kept;
    {
      std::lock_guard lock(mutex_);
      kept = textKeptBytes_;
    }
    std::string problem;
    call.streamedBody = StreamedBody::read(request.bodyFile, call.parameters, &problem, kept);
    if (!call.streamedBody) return OpenAnswer::error("open.param.invalid", "请求参数格式错误！", problem);
  } else if (auto parameters = bodyParameters(request.body)) {
    call.parameters = std::move(*parameters);
  } else {
    return OpenAnswer::error("open.param.invalid", "请求参数格式错误！",
                             "the body is no JSON object of texts");
  }
  // Refusal comes before the method lookup, so even an unknown path needs a valid signature, and a
  // refused call is not logged.
  if (auto refused = refusal(path, call)) return *refused;

  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = methods_.find(path); it != methods_.end()) entry = it->second;
  }
  // sessionUser takes mutex_ itself, so it must be called outside the locked blocks.
  if (entry && entry->needsSession) call.user = sessionUser(call.sessionId);
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    // The logged copy drops its reference to the body's file; only the handler's call holds it.
    calls_.back().streamedBody.reset();
  }
  // Unknown methods that passed the checks are still logged before being answered as not found.
  if (!entry) return OpenAnswer::error("open.method.notfound", "服务不存在！", path);
  if (entry->needsSession && !call.user) {
    return OpenAnswer::error("open.session.expired", "会话已过期，请重新登录！", call.sessionId);
  }
  try {
    // The handler runs with no lock held; any exception it throws becomes an "open.system.error"
    // record.
    return entry->handler(call);
  } catch (const std::exception& e) {
    return OpenAnswer::error("open.system.error", e.what());
  }
}

// Takes the signing keys out of the parameters; a reason to refuse the call, or nothing. A text left
// in the body's file is checked as its handler reads it.
std::optional<OpenAnswer> OpenServer::refusal(const std::string& path, OpenCall& call) const {
  std::map<std::string, std::string>& parameters = call.parameters;
  const std::string appKey = take(parameters, "appKey_");
  const std::string sign = take(parameters, "sign_");
  const std::string timestamp = take(parameters, "timestamp_");
  call.sessionId = take(parameters, "session_");
  if (appKey != settings_.appKey) return OpenAnswer::error("open.appkey.invalid", "应用未授权！", appKey);
  // The signature covers only the secret and the path, not the parameters or the timestamp: secret
  // "s" and path "/v1/x" sign as the MD5 of "s|/v1/x|s".
  if (sign != md5Upper(settings_.secret + "|" + path + "|" + settings_.secret)) {
    return OpenAnswer::error("open.sign.invalid", "请求签名错误！", sign);
  }
  if (!isWholeNumber(timestamp) ||
      std::fabs(std::stod(timestamp) / 1000.0 - now()) > settings_.timestampTolerance) {
    return OpenAnswer::error("open.timestamp.invalid", "请求时间无效，请校准设备时间！", timestamp);
  }
  for (const auto& [name, text] : parameters) {
    // A text left in the body's file has only an empty placeholder here.
    if (call.streamedBody && call.streamedBody->holds(name)) continue;
    // Each parameter must itself be JSON text: "12" or "\"abc\"" passes, a bare abc is refused.
    if (!isJsonText(text)) return OpenAnswer::error("open.param.invalid", "请求参数格式错误！", name);
  }
  return std::nullopt;
}

OpenAnswer OpenServer::login(const OpenCall& call) {
  // A missing parameter is an empty optional, which equals no user's field, so it never signs in.
  const auto loginName = call.text("loginName");
  const auto password = call.text("password");
  const auto corpCode = call.text("corpCode");
  std::lock_guard lock(mutex_);
  for (const OpenUser& user : users_) {
    if (user.loginName == loginName && user.password == password && user.corpCode == corpCode) {
      const std::string sessionId = newSessionId();
      // Every successful sign-in adds a new session; earlier sessions of the same user stay alive.
      sessions_[sessionId] = Session{user, now()};
      return OpenAnswer::string(sessionId);
    }
  }
  return OpenAnswer::error("open.login.failed", "用户名或密码错误！", loginName.value_or(""));
}

// The session's user when the session is alive; using it keeps it alive.
std::optional<OpenUser> OpenServer::sessionUser(const std::string& sessionId) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return std::nullopt;
  // Lifetime counts from the last use; a lapsed session is removed only here, when it is next
  // presented.
  if (now() - it->second.lastUse >= settings_.sessionLifetime) {
    sessions_.erase(it);
    return std::nullopt;
  }
  // Each use renews the session, so a session in steady use never lapses.
  it->second.lastUse = now();
  return it->second.user;
}

// Random, with a counter so two sessions never share an id. Called with mutex_ held.
std::string OpenServer::newSessionId() {
  std::random_device random;
  char text[33];
  // Two 32-bit random values and the 16-digit counter give a 32-character id; the counter alone
  // keeps ids distinct.
  std::snprintf(text, sizeof text, "%08X%08X%016llX", random(), random(), ++issued_);
  return text;
}

double OpenServer::now() const {
  // A clock handed in through settings replaces the system clock for every timestamp and session
  // check.
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace devserver
