/*
 * Serves scripted HTTP on loopback for tests, with one thread per accepted connection. acceptLoop
 * creates a ServerConnection and a Worker for each client. serve then reads each request head,
 * picks any head route, and reads the body into memory, into a file or not at all with a 413. It
 * records the request and hands it to answer, which uses a planned fault before the routes. One
 * mutex guards the routes, the records, the connections and the workers. stop sets stopped_, wakes
 * pausing handlers through the condition variable, shuts the sockets and joins the acceptor before
 * the workers.
 */
#include "tools/devserver/DevServer.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <exception>

#include "tools/devserver/LoopbackListener.h"
#include "tools/devserver/RequestReader.h"

namespace devserver {
namespace {

// What a refused body may still send before the connection closes.
constexpr std::size_t kRefusedBytesRead = 4 * 1024 * 1024;

// Any "close" in the Connection header ends the connection. HTTP/1.0 stays open only when it asks
// for keep-alive, and every other version stays open by default; for example, HTTP/1.0 with no
// header gives false.
bool keepsAlive(const Request& request) {
  const std::optional<std::string> connection = request.header("Connection");
  if (connection && connection->find("close") != std::string::npos) return false;
  if (request.version == "HTTP/1.0") return connection && connection->find("keep-alive") != std::string::npos;
  return true;
}

// A route's pattern names a path exactly or, ending in "*", every path with that prefix.
bool matches(std::string_view pattern, std::string_view path) {
  // For example, "/up*" matches "/up", "/up/a" and "/upload", and a bare "*" matches every path.
  if (pattern.ends_with('*')) return path.starts_with(pattern.substr(0, pattern.size() - 1));
  return path == pattern;
}

}  // namespace

// Worker and acceptor threads capture this, so they must be joined before the members they use are
// destroyed.
DevServer::~DevServer() {
  stop();
}

void DevServer::route(std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_.emplace_back(std::move(path), std::move(handler));
}

void DevServer::planFaults(std::string path, std::vector<Handler> faults) {
  std::lock_guard lock(mutex_);
  // A deque lets answer take the handlers from the front, one for each request.
  faultPlans_.emplace_back(std::move(path), std::deque<Handler>(faults.begin(), faults.end()));
}

void DevServer::clearFaultPlans() {
  std::lock_guard lock(mutex_);
  faultPlans_.clear();
}

void DevServer::routeOnHead(std::string path, Handler handler, std::string unless) {
  std::lock_guard lock(mutex_);
  // Head routes are tried in the order they were added; the first that applies wins.
  headRoutes_.push_back({std::move(path), std::move(handler), std::move(unless)});
}

void DevServer::streamBodies(std::string path, std::uint64_t maxBytes) {
  std::lock_guard lock(mutex_);
  streamedBodies_.emplace_back(std::move(path), maxBytes);
}

void DevServer::setBodyMemoryLimit(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  bodyMemoryLimit_ = bytes;
}

bool DevServer::start(int port) {
  // A client that goes away while we write must not end the test process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto listener = LoopbackListener::open(port, 64);
  if (!listener) return false;
  listener_ = listener->fd;
  port_ = listener->port;
  // listener_ and port_ are set before the thread starts, so acceptLoop and url see them.
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

bool DevServer::startTls(const std::string& certificatePem, const std::string& privateKeyPem, int port) {
  // tls_ must be set before start so that each connection acceptLoop creates gets it; on failure
  // nothing listens.
  tls_ = ServerTls::make(certificatePem, privateKeyPem);
  return tls_ && start(port);
}

void DevServer::stop() {
  {
    std::lock_guard lock(mutex_);
    // A second call, or a call on a server never started, does nothing.
    if (stopped_ || listener_ < 0) return;
    stopped_ = true;
    // Shutting the sockets makes workers blocked in a read return so they can end.
    for (const auto& connection : connections_) connection->shutdown();
  }
  stopping_.notify_all();
  // This makes the blocked accept4 fail, so acceptLoop wakes, sees stopped_ and returns.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    // Workers are taken out under the lock but joined outside it, because serve takes mutex_ and
    // would otherwise wait forever.
    workers.swap(workers_);
  }
  for (Worker& worker : workers) worker.thread.join();
}

std::string DevServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<Request> DevServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int DevServer::connectionCount() const {
  std::lock_guard lock(mutex_);
  // connections_ only grows, so this counts every connection accepted, closed ones included.
  return static_cast<int>(connections_.size());
}

int DevServer::openConnectionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const auto& connection) { return !connection->isClosed(); }));
}

void DevServer::acceptLoop() {
  while (true) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::vector<Worker> finished;
    {
      std::lock_guard lock(mutex_);
      if (stopped_) {
        if (fd >= 0) close(fd);
        return;
      }
      if (fd < 0) continue;
      // Finished workers are taken under the lock but joined after it is released.
      finished = takeFinishedWorkersLocked();
      auto connection = std::make_shared<ServerConnection>(fd, tls_);
      connections_.push_back(connection);
      // connections_ was just extended, so the id is 1 for the first connection, 2 for the second,
      // and so on.
      const int id = static_cast<int>(connections_.size());
      // The flag is shared because Worker is moved between vectors; it turns true once serve
      // returns, so a join on it returns at once.
      auto done = std::make_shared<std::atomic<bool>>(false);
      workers_.push_back({std::thread([this, connection, id, done] {
                            serve(connection, id);
                            *done = true;
                          }),
                          done});
    }
    for (Worker& worker : finished) worker.thread.join();
  }
}

std::vector<DevServer::Worker> DevServer::takeFinishedWorkersLocked() {
  const auto finished = std::partition(workers_.begin(), workers_.end(), [](const Worker& w) { return !*w.done; });
  std::vector<Worker> taken(std::make_move_iterator(finished), std::make_move_iterator(workers_.end()));
  workers_.erase(finished, workers_.end());
  return taken;
}

int DevServer::workerCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(workers_.size());
}

void DevServer::serve(const std::shared_ptr<ServerConnection>& connection, int id) {
  // A failed TLS handshake ends the connection before anything is read.
  if (!connection->accept()) return connection->close();
  std::size_t memoryLimit;
  {
    std::lock_guard lock(mutex_);
    // The limit is read once per connection, so a new limit only affects later connections.
    memoryLimit = bodyMemoryLimit_;
  }
  RequestReader reader(*connection, memoryLimit);
  while (std::optional<Request> request = reader.nextHead()) {
    const Handler early = headHandler(*request);
    // A false result means a broken stream or a body too large; only the second case gets the 413
    // before the close.
    if (!early && !reader.readBody(*request, fileLimit(request->path))) {
      if (reader.bodyTooLarge()) refuseTooLarge(*connection);
      break;
    }
    request->connection = id;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
      requests_.back().bodyFile.reset();  // the record must not keep a file of gigabytes alive
    }
    // The pause lets a handler sleep but still wake as soon as stop runs.
    Exchange exchange(*request, *connection, [this](double seconds) { return pause(seconds); });
    if (early) {
      early(exchange);
      break;
    }
    answer(exchange);
    if (exchange.closesConnection() || connection->isClosed() || !keepsAlive(*request)) break;
  }
  connection->close();
}

Handler DevServer::headHandler(const Request& request) {
  std::lock_guard lock(mutex_);
  for (const HeadRoute& route : headRoutes_) {
    if (!matches(route.path, request.path)) continue;
    // An empty unless never skips; otherwise the mere presence of that header sends the request to
    // the normal routes.
    if (!route.unless.empty() && request.header(route.unless)) continue;
    return route.handler;
  }
  return nullptr;
}

std::uint64_t DevServer::fileLimit(const std::string& path) const {
  std::lock_guard lock(mutex_);
  // 0 means no file, so readBody refuses any Content-Length body over the memory limit on this
  // path.
  for (const auto& [pattern, maxBytes] : streamedBodies_)
    if (matches(pattern, path)) return maxBytes;
  return 0;
}

// Said before the body is read. What the client sends meanwhile is read and dropped, up to a bound
// and for a second at most, so a close with unread bytes does not reset the connection before the
// client has read the answer; a body of any announced size costs no memory.
void DevServer::refuseTooLarge(ServerConnection& connection) {
  const std::string text = "the body is larger than this path takes\n";
  connection.write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/plain\r\nContent-Length: " +
                   std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
  const timeval wait{1, 0};
  // The one-second timeout bounds each read wait, so a silent client cannot hold the worker.
  setsockopt(connection.descriptor(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char dropped[16 * 1024];
  // Draining stops at 4 MiB, at end of stream, on an error or on the timeout, whichever comes
  // first.
  for (std::size_t read = 0; read < kRefusedBytesRead;) {
    const long count = connection.read(dropped, sizeof dropped);
    if (count <= 0) break;
    read += static_cast<std::size_t>(count);
  }
}

void DevServer::answer(Exchange& exchange) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    const std::string& path = exchange.request().path;
    for (auto& [pattern, faults] : faultPlans_) {
      // Plans whose faults are used up stay in the list but are skipped; the first plan that
      // matches and still has faults gives the handler.
      if (faults.empty() || !matches(pattern, path)) continue;
      handler = std::move(faults.front());
      faults.pop_front();
      break;
    }
    for (const auto& [pattern, candidate] : routes_) {
      // Routes are checked only when no fault was taken, and the first matching route in the order
      // added wins.
      if (handler) break;
      if (matches(pattern, path)) handler = candidate;
    }
  }
  if (!handler) return exchange.respond(404, "no route\n");
  try {
    handler(exchange);
  } catch (const std::exception& e) {
    // The exception text becomes the 500 body only if the handler had not already responded.
    if (!exchange.answered()) exchange.respond(500, e.what());
  }
  if (!exchange.answered()) exchange.respond(500, "the handler did not answer\n");
}

bool DevServer::pause(double seconds) {
  std::unique_lock lock(mutex_);
  // wait_for returns stopped_, so pause gives true when the full time passed and false when stop
  // cut it short.
  return !stopping_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped_; });
}

}  // namespace devserver
