/*
 * Builds the test server's ready-made handlers. Each factory does its costly work once, such as
 * compressing, encoding credentials or wrapping content in a shared string, and returns a lambda
 * that captures the result and answers every request through the Exchange. Plain answers go out in
 * one respond call. The misbehaving ones drive the connection by hand with sendHead, write, pause,
 * reset and closeConnection, so a client sees bodies that are cut, stalled or raw. The helpers in
 * the anonymous namespace parse one Range value, read a regular file and add a field to a copy of
 * a header list.
 */
#include "tools/devserver/Answers.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace devserver::answers {

std::string gzip(const std::string& data) {
  z_stream stream{};
  // A window-bits value of 31 is 15 plus 16, which asks zlib for a gzip wrapper and trailer rather
  // than a bare zlib stream.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound gives the worst-case output size, so one Z_FINISH call has room for the whole
  // stream; total_out then trims the spare bytes.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  // deflateEnd runs before the check so the stream's state is freed on failure as well as on
  // success.
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

namespace {

std::string base64(const std::string& text) {
  // Four characters for each started group of three bytes, plus one for the terminating NUL that
  // EVP_EncodeBlock writes. For example, 5 bytes reserve 4*((5+2)/3)+1 = 9, and the resize keeps
  // the 8 encoded characters.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code error;
  // A missing path, a directory or a stat error all give nullopt, and directory turns that into a
  // 404.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::optional<std::size_t> parseOffset(std::string_view text) {
  std::size_t value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects empty text, non-digits, overflow and trailing characters: with "12a", end stops at 'a'
  // and the whole value is refused.
  if (text.empty() || problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One range of "bytes=A-B", "bytes=A-" (B open) or "bytes=-N" (the last N bytes: suffix, N in last).
struct ByteRange {
  std::size_t first = 0;
  std::size_t last = 0;
  bool suffix = false;
};

std::optional<ByteRange> parseByteRange(std::string_view header) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return std::nullopt;
  header.remove_prefix(kUnit.size());
  // Only the first dash splits the value. In "bytes=0-1,5-6", the end part becomes "1,5-6", which
  // fails parseOffset, so a multi-part request falls back to the whole content.
  const std::size_t dash = header.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view from = header.substr(0, dash);
  const std::string_view to = header.substr(dash + 1);
  if (from.empty()) {
    const std::optional<std::size_t> count = parseOffset(to);
    if (!count) return std::nullopt;
    return ByteRange{0, *count, true};
  }
  const std::optional<std::size_t> first = parseOffset(from);
  // An open end stands as SIZE_MAX and is clamped to the content's last byte when answering.
  const std::optional<std::size_t> last = to.empty() ? std::optional<std::size_t>(SIZE_MAX) : parseOffset(to);
  // A reversed range such as "bytes=5-3" counts as unreadable, so the client gets a plain 200.
  if (!first || !last || *last < *first) return std::nullopt;
  return ByteRange{*first, *last, false};
}

// Takes the list by value, so the headers a handler captured stay unchanged from one request to
// the next.
Headers withField(Headers headers, std::pair<std::string, std::string> field) {
  headers.push_back(std::move(field));
  return headers;
}

}  // namespace

Handler text(int status, std::string body, Headers headers) {
  return [=](Exchange& exchange) { exchange.respond(status, body, headers); };
}

Handler gzipped(std::string body) {
  const std::string compressed = gzip(body);
  return [compressed](Exchange& exchange) {
    exchange.respond(200, compressed, {{"Content-Type", "text/plain"}, {"Content-Encoding", "gzip"}});
  };
}

Handler chunked(std::vector<std::string> chunks) {
  return [chunks](Exchange& exchange) {
    exchange.respondChunked(200, chunks, {{"Content-Type", "text/plain"}});
  };
}

Handler ranged(std::string content, Headers headers) {
  // Shared, not captured by value: the server copies a handler for every request, and a movie is large.
  auto shared = std::make_shared<const std::string>(std::move(content));
  return [shared, headers](Exchange& exchange) {
    const std::string& content = *shared;
    const std::optional<std::string> header = exchange.request().header("Range");
    const std::optional<ByteRange> range = header ? parseByteRange(*header) : std::nullopt;
    // No Range header, or one that cannot be read, gets 200 with the full content and the given
    // headers.
    if (!range) return exchange.respond(200, content, headers);
    const std::size_t size = content.size();
    const std::string total = std::to_string(size);
    if (range->suffix ? range->last == 0 || size == 0 : range->first >= size)
      return exchange.respond(416, "", withField(headers, {"Content-Range", "bytes */" + total}));
    // With size 10, "bytes=-4" gives 6 to 9, and "bytes=-20" is clamped to 0 to 9. "bytes=3-"
    // gives 3 to 9, which is 7 bytes with "bytes 3-9/10".
    const std::size_t first = range->suffix ? size - std::min(range->last, size) : range->first;
    const std::size_t last = range->suffix ? size - 1 : std::min(range->last, size - 1);
    exchange.respond(206, std::string_view(content).substr(first, last - first + 1),
                     withField(headers, {"Content-Range", "bytes " + std::to_string(first) + "-" +
                                                              std::to_string(last) + "/" + total}));
  };
}

Handler redirect(int status, std::string location) {
  return [=](Exchange& exchange) { exchange.respond(status, "", {{"Location", location}}); };
}

Handler setCookies(std::vector<std::string> cookies, std::string body) {
  Headers headers;
  for (const std::string& cookie : cookies) headers.emplace_back("Set-Cookie", cookie);
  return [headers, body](Exchange& exchange) { exchange.respond(200, body, headers); };
}

Handler basicChallenge(std::string realm, std::string user, std::string password, std::string body) {
  const std::string expected = "Basic " + base64(user + ":" + password);
  return [=](Exchange& exchange) {
    // header returns an optional, so a missing Authorization header compares unequal and gets the
    // challenge.
    if (exchange.request().header("Authorization") == expected) return exchange.respond(200, body);
    exchange.respond(401, "authentication needed\n", {{"WWW-Authenticate", "Basic realm=\"" + realm + "\""}});
  };
}

Handler slow(std::vector<std::string> pieces, double delay) {
  return [=](Exchange& exchange) {
    // The total is summed before anything is sent, so the head announces every piece's bytes up
    // front.
    std::size_t total = 0;
    for (const std::string& piece : pieces) total += piece.size();
    exchange.sendHead(200, {{"Content-Length", std::to_string(total)}});
    for (const std::string& piece : pieces) {
      // When pause reports false, the connection is closed and the remaining pieces are never
      // written.
      if (!exchange.pause(delay)) return exchange.closeConnection();
      exchange.write(piece);
    }
  };
}

Handler stall(double seconds) {
  return [seconds](Exchange& exchange) {
    // The pause's result is ignored, so the reset follows whether or not the full wait ran.
    exchange.pause(seconds);
    exchange.reset();
  };
}

Handler resetMidBody(std::string body, std::size_t sent, Headers headers) {
  // The announced length is the whole body even though only the first `sent` bytes follow, so the
  // client sees a short body; it goes after the caller's headers.
  headers.emplace_back("Content-Length", std::to_string(body.size()));
  return [=](Exchange& exchange) {
    exchange.sendHead(200, headers);
    exchange.write(std::string_view(body).substr(0, sent));
    exchange.pause(0.05);  // lets the bytes leave before the reset overtakes them
    exchange.reset();
  };
}

Handler stallMidBody(std::string body, std::size_t sent, double seconds) {
  return [=](Exchange& exchange) {
    exchange.sendHead(200, {{"Content-Length", std::to_string(body.size())}});
    exchange.write(std::string_view(body).substr(0, sent));
    exchange.pause(seconds);
    exchange.reset();
  };
}

Handler truncatedGzip(std::string body) {
  std::string compressed = gzip(body);
  // The cut is made once when the handler is built, so every request gets the same first half; 40
  // compressed bytes would leave 20.
  compressed.resize(compressed.size() / 2);
  return [compressed](Exchange& exchange) {
    exchange.respond(200, compressed,
                     {{"Content-Type", "application/json;charset=UTF-8"}, {"Content-Encoding", "gzip"}});
  };
}

Handler raw(std::string bytes) {
  return [bytes](Exchange& exchange) {
    // No status line or headers are added; the bytes go out exactly as given.
    exchange.write(bytes);
    exchange.closeConnection();
  };
}

Handler directory(std::string root) {
  return [root](Exchange& exchange) {
    // relative_path drops the leading root, so "/a/b.bin" becomes "a/b.bin" and joins below root
    // instead of replacing it.
    const std::filesystem::path relative = std::filesystem::path(exchange.request().path).relative_path();
    bool inside = true;
    // Any ".." left after lexical normalisation, as in "../x" or "a/../../x", marks the path as
    // leaving root; "a/../b" normalises to "b" and is served.
    for (const auto& part : relative.lexically_normal()) inside = inside && part != "..";
    std::optional<std::string> content;
    // A path holding a NUL byte is refused before it reaches the file system.
    if (inside && exchange.request().path.find('\0') == std::string::npos)
      content = readFile(std::filesystem::path(root) / relative);
    if (!content) return exchange.respond(404, "not found\n");
    exchange.respond(200, *content, {{"Content-Type", "application/octet-stream"}});
  };
}

}  // namespace devserver::answers
