#pragma once
// A call's body read from its file (a body too large for memory): a JSON object of texts, as every
// call's body is. Texts up to kKeptBytes are handed over whole; longer ones stay in the file and are
// read, decoded, as streams, so a parameter of hundreds of megabytes is never held.
//
// Thread rules: read by one handler; the streams it opens read the file on their own.

#include <cstdint>
#include <map>
#include <memory>
#include <istream>
#include <string>

#include "tools/devserver/BodyFile.h"

namespace devserver {

class StreamedBody {
 public:
  static constexpr std::size_t kKeptBytes = 1024 * 1024;

  // The texts kept (up to keptBytes) go into parameters, the longer ones with empty text; null with
  // *problem when the file holds no JSON object of texts.
  static std::shared_ptr<const StreamedBody> read(std::shared_ptr<const BodyFile> file,
                                                  std::map<std::string, std::string>& parameters,
                                                  std::string* problem, std::size_t keptBytes = kKeptBytes);

  bool holds(const std::string& name) const { return offsets_.contains(name); }
  // The decoded text of a parameter left in the file; null for another.
  std::unique_ptr<std::istream> text(const std::string& name) const;

 private:
  explicit StreamedBody(std::shared_ptr<const BodyFile> file) : file_(std::move(file)) {}

  std::shared_ptr<const BodyFile> file_;
  // Where each long text's content starts, after its opening quote.
  std::map<std::string, std::uint64_t> offsets_;
};

}  // namespace devserver
