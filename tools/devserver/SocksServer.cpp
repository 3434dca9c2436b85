/*
 * Acts as a SOCKS5 proxy on loopback for tests, serving each client on its own thread. The
 * greeting, optionally a user name and password check, and a CONNECT request precede the relay.
 * Each requested target and each user name offered is recorded under the mutex for assertions. The
 * target is reached with Relay::connectLoopback, and bytes then pass both ways. stop shuts every
 * client socket so blocked workers return, joins all threads, then closes the sockets.
 */
#include "tools/devserver/SocksServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "tools/devserver/LoopbackListener.h"
#include "tools/devserver/Relay.h"

namespace devserver {
namespace {

bool readAll(int fd, void* buffer, std::size_t length) {
  auto* at = static_cast<char*>(buffer);
  while (length > 0) {
    const ssize_t count = recv(fd, at, length, 0);
    // A read interrupted by a signal is retried; 0 means the peer closed.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    at += count;
    length -= static_cast<std::size_t>(count);
  }
  return true;
}

bool writeAll(int fd, const std::string& bytes) {
  // There is a single send, so a partial write counts as failure; MSG_NOSIGNAL keeps a closed peer
  // from raising SIGPIPE.
  return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// A reply to CONNECT with this code and the address 0.0.0.0:0.
std::string reply(char code) {
  // The bytes are version 5, the code, a reserved 0, address type 1 (IPv4), four zero address
  // bytes and two zero port bytes.
  return std::string{5, code, 0, 1, 0, 0, 0, 0, 0, 0};
}

// A one-byte length, so at most 255 bytes, followed by that many bytes. A failed read gives an
// empty string, the same as an empty field.
std::string readString(int fd) {
  unsigned char length = 0;
  std::string text;
  if (!readAll(fd, &length, 1)) return text;
  text.resize(length);
  if (length > 0 && !readAll(fd, text.data(), length)) text.clear();
  return text;
}

}  // namespace

SocksServer::~SocksServer() {
  stop();
}

bool SocksServer::start(std::optional<std::string> user, std::string password) {
  std::signal(SIGPIPE, SIG_IGN);
  // A user of nullopt means the proxy asks for no credentials.
  user_ = std::move(user);
  password_ = std::move(password);
  const auto listener = LoopbackListener::open(0, 16);
  if (!listener) return false;
  listener_ = listener->fd;
  port_ = listener->port;
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

void SocksServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || listener_ < 0) return;
    stopped_ = true;
    // Shutdown happens under the lock, so no client registered by acceptLoop is missed and every
    // blocked worker wakes.
    for (int client : clients_) shutdown(client, SHUT_RDWR);
  }
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  // With the acceptor joined no worker can be added, so workers_ and clients_ are read without the
  // lock.
  for (std::thread& worker : workers_) worker.join();
  for (int client : clients_) close(client);
}

std::vector<std::string> SocksServer::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

std::vector<std::string> SocksServer::users() const {
  std::lock_guard lock(mutex_);
  return users_;
}

void SocksServer::acceptLoop() {
  while (true) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // The lock is held while the client and its worker are registered, so stop either sees them or
    // makes this loop close the socket.
    std::lock_guard lock(mutex_);
    if (stopped_) {
      if (fd >= 0) close(fd);
      return;
    }
    if (fd < 0) continue;
    clients_.push_back(fd);
    workers_.emplace_back([this, fd] {
      serve(fd);
      shutdown(fd, SHUT_RDWR);  // the client hears the end; stop() closes the socket
    });
  }
}

void SocksServer::serve(int client) {
  if (!signIn(client)) return;
  unsigned char request[4];
  // The header bytes are version, command, reserved and address type; only version 5 with command
  // 1, CONNECT, goes on.
  if (!readAll(client, request, sizeof request) || request[0] != 5 || request[1] != 1) return;
  std::string host;
  if (request[3] == 1) {
    unsigned char address[4];
    if (!readAll(client, address, sizeof address)) return;
    char text[INET_ADDRSTRLEN];
    host = inet_ntop(AF_INET, address, text, sizeof text);
  } else if (request[3] == 3) {
    host = readString(client);
  } else {
    // Any other address type, IPv6 included, gets the unsupported-address reply with the rest of
    // the request unread.
    writeAll(client, reply(8));
    return;
  }
  unsigned char portBytes[2];
  if (!readAll(client, portBytes, sizeof portBytes)) return;
  // The port arrives high byte first.
  const int port = portBytes[0] << 8 | portBytes[1];
  // The target is recorded before connecting, so refused targets appear in targets() too.
  note(targets_, host + ":" + std::to_string(port));
  const int upstream = Relay::connectLoopback(host, port);
  if (upstream < 0) {
    // Code 5 tells the client the connection to the target was refused.
    writeAll(client, reply(5));
    return;
  }
  // Relaying starts only once the success reply is written.
  if (writeAll(client, reply(0))) Relay::pass(client, upstream);
  close(upstream);
}

// The greeting and, when this proxy asks for it, the user name and password.
bool SocksServer::signIn(int client) {
  unsigned char greeting[2];
  if (!readAll(client, greeting, sizeof greeting) || greeting[0] != 5) return false;
  // The second greeting byte counts the method bytes that follow.
  std::string methods(greeting[1], '\0');
  if (!readAll(client, methods.data(), methods.size())) return false;
  // Method 2 is user name and password, and 0 is no authentication; the client must offer the one
  // this proxy wants.
  const char wanted = user_ ? 2 : 0;
  if (methods.find(wanted) == std::string::npos) {
    // 0xff tells the client that none of its methods is acceptable.
    writeAll(client, std::string{5, static_cast<char>(0xff)});
    return false;
  }
  if (!writeAll(client, std::string{5, wanted})) return false;
  if (!user_) return true;
  unsigned char version = 0;
  if (!readAll(client, &version, 1) || version != 1) return false;
  const std::string user = readString(client);
  const std::string password = readString(client);
  // The user name is recorded even when the credentials are wrong.
  note(users_, user);
  const bool accepted = user == *user_ && password == password_;
  // Status 0 accepts and 1 rejects; a rejection is still written before false is returned.
  return writeAll(client, std::string{1, static_cast<char>(accepted ? 0 : 1)}) && accepted;
}

void SocksServer::note(std::vector<std::string>& list, std::string entry) {
  std::lock_guard lock(mutex_);
  list.push_back(std::move(entry));
}

}  // namespace devserver
