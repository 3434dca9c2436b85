#pragma once
// An absolute URL split into its parts (scheme://user:password@host:port/path?query#fragment), the way
// the network code reads it. Text that is not a well-formed URL (spaces, control characters, bytes
// outside ASCII, broken percent escapes, a bad port) is refused, so nothing from a URL can smuggle a
// line break into a request line. Immutable; safe to share across threads.

#include <optional>
#include <string>
#include <string_view>

namespace pf {

class Url {
 public:
  // nullopt unless the text is an absolute URL (it has a scheme).
  static std::optional<Url> parse(std::string_view text);
  // A reference (absolute, or relative like "../a?b") resolved against a base, as browsers do.
  static std::optional<Url> resolve(std::string_view reference, const Url& base);

  // Escapes every byte but ASCII letters, digits and the characters listed in `keep` as %XX.
  static std::string percentEncode(std::string_view text, std::string_view keep = "-._~");
  // nullopt when an escape is broken ("%4", "%zz").
  static std::optional<std::string> percentDecode(std::string_view text);

  // The text as given (or as composed by resolve).
  const std::string& absoluteString() const { return text_; }
  // In lower case.
  const std::string& scheme() const { return scheme_; }
  // Without the brackets of an IPv6 literal; empty when the URL has no authority.
  const std::string& host() const { return host_; }
  std::optional<int> port() const { return port_; }
  // The explicit port, else 80 for http and 443 for https (0 for other schemes).
  int portOrDefault() const;
  // Percent-decoded.
  std::optional<std::string> user() const;
  std::optional<std::string> password() const;
  // Percent-decoded path ("" when none) and the path as written.
  std::string path() const;
  const std::string& encodedPath() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // What a request line names: the written path ("/" when empty) and "?query".
  std::string requestTarget() const;
  // host, bracketed when IPv6, with ":port" when the URL names one: the "Host" header value.
  std::string hostAndPort() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  Url() = default;

  std::string text_;
  std::string scheme_;
  std::optional<std::string> user_;
  std::optional<std::string> password_;
  bool hasAuthority_ = false;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace pf
