#include "platform/foundation/FileContents.h"

#include <algorithm>
#include <fstream>

namespace pf {

namespace {

constexpr std::streamsize kBlock = 1 << 16;
// What a stream says is left is trusted only this far: a folder says it holds the most a file can.
constexpr std::streamoff kMostTrusted = std::streamoff{1} << 26;

// Reads straight into the container's memory: what the stream says is left first, then blocks that
// grow with what was read (a pipe, or a file that grew).
template <class Bytes>
bool readAllInto(std::istream& in, Bytes& bytes) {
  std::streamoff left = 0;
  if (const auto start = in.tellg(); start >= 0 && in.seekg(0, std::ios::end)) {
    left = in.tellg() - start;
    in.seekg(start);
  }
  in.clear(in.rdstate() & ~std::ios::failbit);
  auto want = static_cast<std::streamsize>(left > 0 ? std::min(left, kMostTrusted) : kBlock);
  for (;;) {
    // Ends without growing the container where the size was right.
    if (std::istream::traits_type::eq_int_type(in.peek(), std::istream::traits_type::eof())) return !in.bad();
    const auto old = bytes.size();
    bytes.resize(old + static_cast<std::size_t>(want));
    in.read(reinterpret_cast<char*>(bytes.data() + old), want);
    bytes.resize(old + static_cast<std::size_t>(in.gcount()));
    if (!in) return !in.bad();
    want = std::max(kBlock, static_cast<std::streamsize>(bytes.size()));
  }
}

template <class Bytes>
std::optional<Bytes> fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes;
  if (!readAllInto(in, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

bool readAll(std::istream& in, std::string& bytes) {
  return readAllInto(in, bytes);
}
bool readAll(std::istream& in, Data& bytes) {
  return readAllInto(in, bytes);
}

std::optional<std::string> fileText(const std::string& path) {
  return fileContents<std::string>(path);
}
std::optional<Data> fileData(const std::string& path) {
  return fileContents<Data>(path);
}

}  // namespace pf
