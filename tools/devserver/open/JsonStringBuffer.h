#pragma once
// Reads the content of a JSON string held in a body file, decoded (escapes undone, \u to UTF-8), a
// block at a time, so a parameter of hundreds of megabytes is read without holding it: the text of a
// JSON document sent as a string. It ends at the closing quote; a broken escape or a file that ends
// first ends it early, as failed.
//
// Thread rules: one reader.

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "tools/devserver/BodyFile.h"

namespace devserver {

class JsonStringBuffer : public std::streambuf {
 public:
  // offset: of the string's first byte after its opening quote.
  JsonStringBuffer(std::shared_ptr<const BodyFile> file, std::uint64_t offset);

  // The decoded text as a stream that keeps its buffer.
  static std::unique_ptr<std::istream> open(std::shared_ptr<const BodyFile> file, std::uint64_t offset);

  // Reads on to the end of the string, keeping nothing; its escapes are not checked.
  void skipRest();

  bool ended() const { return ended_; }
  bool failed() const { return failed_; }
  // Of the byte after the closing quote, once ended.
  std::uint64_t endOffset() const { return blockOffset_ + position_; }

 protected:
  int_type underflow() override;

 private:
  // The next block of the file; false at its end.
  bool refill();
  // The next byte of the file, or -1 at its end.
  int nextByte();
  bool decodeEscape();
  bool readHex(unsigned& unit);
  void appendUtf8(unsigned codePoint);

  std::shared_ptr<const BodyFile> file_;
  std::uint64_t blockOffset_;
  std::vector<char> block_;
  std::size_t position_ = 0;
  std::string decoded_;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace devserver
