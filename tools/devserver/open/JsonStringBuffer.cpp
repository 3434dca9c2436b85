/*
 * Decodes a JSON string's content straight from a body file, reading the file in 64 KiB blocks
 * starting at blockOffset_ and serving decoded text in chunks of about the same size. underflow
 * copies plain runs whole and stops at the closing quote (ended_) or at a bad escape or the file's
 * end (failed_). decodeEscape, readHex and appendUtf8 turn escapes into UTF-8, taking bytes
 * through nextByte so an escape may straddle two blocks. skipRest moves to the closing quote
 * without decoding, after which endOffset tells where the surrounding JSON text continues.
 * OwnedJsonStringStream lets open hand out an istream that keeps its buffer alive.
 */
#include "tools/devserver/open/JsonStringBuffer.h"

#include <algorithm>

namespace devserver {

namespace {

// Both the size of each file read and the decoded amount underflow aims for before returning.
constexpr std::size_t kJsonStringBlockBytes = 64 * 1024;

// A stream over a buffer it owns.
class OwnedJsonStringStream : public std::istream {
 public:
  OwnedJsonStringStream(std::shared_ptr<const BodyFile> file, std::uint64_t offset)
      : std::istream(nullptr), buffer_(std::move(file), offset) {
    // The istream base is built before buffer_, so it starts with no buffer and is pointed at
    // buffer_ once that exists.
    rdbuf(&buffer_);
  }

 private:
  JsonStringBuffer buffer_;
};

}  // namespace

JsonStringBuffer::JsonStringBuffer(std::shared_ptr<const BodyFile> file, std::uint64_t offset)
    : file_(std::move(file)), blockOffset_(offset) {}

std::unique_ptr<std::istream> JsonStringBuffer::open(std::shared_ptr<const BodyFile> file, std::uint64_t offset) {
  return std::make_unique<OwnedJsonStringStream>(std::move(file), offset);
}

JsonStringBuffer::int_type JsonStringBuffer::underflow() {
  // The previous chunk's get area points into decoded_; underflow is only called once the reader
  // has used it up.
  decoded_.clear();
  while (!ended_ && !failed_ && decoded_.size() < kJsonStringBlockBytes) {
    if (position_ == block_.size() && !refill()) break;
    // Plain bytes go over as a run.
    const auto begin = block_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto special = std::find_if(begin, block_.end(), [](char c) { return c == '"' || c == '\\'; });
    decoded_.append(begin, special);
    position_ = static_cast<std::size_t>(special - block_.begin());
    // The run reached the block's end without a quote or backslash; the next pass refills.
    if (special == block_.end()) continue;
    ++position_;
    if (*special == '"') ended_ = true;
    else if (!decodeEscape()) failed_ = true;
  }
  // Text decoded before a failure is still delivered; only the following call returns eof.
  if (decoded_.empty()) return traits_type::eof();
  setg(decoded_.data(), decoded_.data(), decoded_.data() + decoded_.size());
  return traits_type::to_int_type(decoded_.front());
}

bool JsonStringBuffer::refill() {
  // Advancing by the old block's size keeps blockOffset_ + position_ at the file offset of the
  // next unread byte; on the first call the block is empty, so the constructor's offset stands.
  blockOffset_ += block_.size();
  block_.resize(kJsonStringBlockBytes);
  const long count = file_->readAt(blockOffset_, block_.data(), block_.size());
  // A negative count is taken as the file's end.
  block_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  position_ = 0;
  if (block_.empty()) failed_ = true;  // the file ended inside the string
  return !block_.empty();
}

// Only the closing quote is looked for, past escaped characters: nothing is decoded (the escapes are
// checked when the text is read).
void JsonStringBuffer::skipRest() {
  // Drops any decoded text still unread, so nothing is read after the skip.
  setg(nullptr, nullptr, nullptr);
  bool escaped = false;
  while (!ended_ && !failed_) {
    if (position_ == block_.size() && !refill()) return;
    for (; position_ < block_.size(); ++position_) {
      const char c = block_[position_];
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') break;
    }
    // Stopping inside the block means the loop broke at the quote; escaped carries over a refill,
    // so a backslash ending one block still escapes the next block's first byte.
    if (position_ < block_.size()) {
      ++position_;
      ended_ = true;
    }
  }
}

int JsonStringBuffer::nextByte() {
  // Returns -1 when refill finds no more bytes, which also sets failed_.
  if (position_ == block_.size() && !refill()) return -1;
  return static_cast<unsigned char>(block_[position_++]);
}

bool JsonStringBuffer::decodeEscape() {
  const int c = nextByte();
  switch (c) {
    case '"': case '\\': case '/': decoded_ += static_cast<char>(c); return true;
    case 'b': decoded_ += '\b'; return true;
    case 'f': decoded_ += '\f'; return true;
    case 'n': decoded_ += '\n'; return true;
    case 'r': decoded_ += '\r'; return true;
    case 't': decoded_ += '\t'; return true;
    case 'u': break;
    // Any other byte fails, including -1 at the file's end.
    default: return false;
  }
  unsigned unit = 0;
  if (!readHex(unit)) return false;
  if (unit >= 0xD800 && unit < 0xDC00) {
    unsigned low = 0;
    if (nextByte() != '\\' || nextByte() != 'u' || !readHex(low) || low < 0xDC00 || low >= 0xE000) return false;
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    return false;
  }
  appendUtf8(unit);
  return true;
}

bool JsonStringBuffer::readHex(unsigned& unit) {
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int c = nextByte();
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // Four hex digits build the unit most significant first, for example "00e9" gives 0xE9.
    unit = unit * 16 + digit;
  }
  return true;
}

void JsonStringBuffer::appendUtf8(unsigned codePoint) {
  if (codePoint < 0x80) {
    decoded_ += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    decoded_ += static_cast<char>(0xC0 | (codePoint >> 6));
    decoded_ += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    decoded_ += static_cast<char>(0xE0 | (codePoint >> 12));
    decoded_ += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    decoded_ += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    decoded_ += static_cast<char>(0xF0 | (codePoint >> 18));
    decoded_ += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    decoded_ += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    decoded_ += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace devserver
