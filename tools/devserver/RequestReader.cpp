/*
 * Reads HTTP requests from one connection through buffer_, a store of bytes read but not yet
 * consumed. Lines and counted byte runs are taken from its front, so bytes beyond one request stay
 * there for the next. nextHead parses the request line and the headers under a 64 KiB cap.
 * readBody then takes a chunked body, a Content-Length body into memory, or a larger one into a
 * file, and sets tooLarge_ when it refuses the size.
 */
#include "tools/devserver/RequestReader.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace devserver {
namespace {

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A value of only spaces and tabs becomes empty.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<Request> RequestReader::next() {
  std::optional<Request> request = nextHead();
  if (!request || !readBody(*request)) return std::nullopt;
  return request;
}

std::optional<Request> RequestReader::nextHead() {
  std::optional<std::string> line = readLine();
  while (line && line->empty()) line = readLine();  // stray blank lines between requests
  if (!line) return std::nullopt;
  Request request;
  const std::size_t first = line->find(' ');
  const std::size_t second = line->find(' ', first + 1);
  // The request line needs two spaces. For example, "GET /a?x=1 HTTP/1.1" gives path "/a", query
  // "x=1" and version "HTTP/1.1".
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  request.method = line->substr(0, first);
  request.target = line->substr(first + 1, second - first - 1);
  request.version = line->substr(second + 1);
  const std::size_t question = request.target.find('?');
  request.path = request.target.substr(0, question);
  if (question != std::string::npos) request.query = request.target.substr(question + 1);
  std::size_t headBytes = line->size();
  while (true) {
    line = readLine();
    // Head size counts the line contents without their line ends; a head over 64 KiB or one cut
    // off by end of stream gives nullopt.
    if (!line || (headBytes += line->size()) > kMaxHeadBytes) return std::nullopt;
    if (line->empty()) break;
    const std::size_t colon = line->find(':');
    if (colon == std::string::npos) return std::nullopt;
    // Names are kept as sent and values trimmed, and repeated headers are all kept in order.
    request.headers.emplace_back(line->substr(0, colon), trim(line->substr(colon + 1)));
  }
  return request;
}

bool RequestReader::fill() {
  char chunk[16 * 1024];
  const long count = connection_.read(chunk, sizeof chunk);
  // 0 means end of stream and a negative count means an error; both make the reader stop.
  if (count <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(count));
  return true;
}

std::optional<std::string> RequestReader::readLine() {
  std::size_t newline;
  while ((newline = buffer_.find('\n')) == std::string::npos) {
    // Without this cap, a client that never sends a newline could make the buffer grow without
    // limit.
    if (buffer_.size() > kMaxHeadBytes || !fill()) return std::nullopt;
  }
  std::string line = buffer_.substr(0, newline);
  buffer_.erase(0, newline + 1);
  // A bare LF also ends a line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool RequestReader::readBytes(std::size_t count, std::string& out) {
  while (buffer_.size() < count) {
    if (!fill()) return false;
  }
  out.append(buffer_, 0, count);
  buffer_.erase(0, count);
  return true;
}

bool RequestReader::readBody(Request& request, std::uint64_t fileLimit) {
  tooLarge_ = false;
  const std::optional<std::string> coding = request.header("Transfer-Encoding");
  // Chunked framing takes precedence over Content-Length, but only when the header is exactly
  // "chunked", in any case.
  if (coding && strcasecmp(coding->c_str(), "chunked") == 0) return readChunkedBody(request);
  const std::optional<std::string> length = request.header("Content-Length");
  // With no length header the body is empty, and that counts as success.
  if (!length) return true;
  char* end = nullptr;
  errno = 0;
  const unsigned long long size = std::strtoull(length->c_str(), &end, 10);
  // Refuses an empty value, trailing characters such as "12abc", overflow and a leading minus,
  // which strtoull would otherwise wrap to a huge number.
  if (end == length->c_str() || *end != '\0' || errno == ERANGE || length->front() == '-') return false;
  if (size <= memoryLimit_) return readBytes(static_cast<std::size_t>(size), request.body);
  // This decision is made before any body byte is read. For example, with a 64 MiB memory limit,
  // 100 MiB is refused when fileLimit is 0 and goes to a file when fileLimit is 1 GiB.
  tooLarge_ = size > fileLimit;
  return !tooLarge_ && readBytesIntoFile(size, request);
}

// Straight from the connection into the file, a read at a time.
bool RequestReader::readBytesIntoFile(std::uint64_t count, Request& request) {
  request.bodyFile = BodyFile::create();
  if (!request.bodyFile) return false;
  // Bytes already buffered are the start of the body and are written to the file first.
  const std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_.size()));
  if (!request.bodyFile->append(buffer_.data(), buffered)) return false;
  buffer_.erase(0, buffered);
  count -= buffered;
  char chunk[64 * 1024];
  while (count > 0) {
    // Reads are capped at the remaining count, so bytes of a following request are never written
    // into the file.
    const long read = connection_.read(chunk, static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof chunk)));
    if (read <= 0 || !request.bodyFile->append(chunk, static_cast<std::size_t>(read))) return false;
    count -= static_cast<std::uint64_t>(read);
  }
  return true;
}

bool RequestReader::readChunkedBody(Request& request) {
  while (true) {
    std::optional<std::string> line = readLine();
    if (!line) return false;
    char* end = nullptr;
    // Chunk sizes are hexadecimal; anything after the digits, such as extensions, is ignored.
    const unsigned long long size = std::strtoull(line->c_str(), &end, 16);
    if (end == line->c_str()) return false;
    // The first check keeps a huge size from overflowing the sum. For example, with a limit of 10
    // and 8 bytes already held, a 4-byte chunk is refused.
    if (size > memoryLimit_ || request.body.size() + size > memoryLimit_) {
      tooLarge_ = true;
      return false;
    }
    if (size == 0) break;
    // The extra readLine consumes the CRLF that ends each chunk's data.
    if (!readBytes(static_cast<std::size_t>(size), request.body) || !readLine()) return false;
  }
  std::optional<std::string> trailer;
  // Trailer lines are read and discarded up to the blank line; end of stream before it fails the
  // body.
  do {
    trailer = readLine();
  } while (trailer && !trailer->empty());
  return trailer.has_value();
}

}  // namespace devserver
