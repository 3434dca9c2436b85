/*
 * Turns gzip data back into bytes through an inflate-direction GzipStream, with reachedEnd_
 * recording that the end of the compressed stream was seen. uncompressBytes pushes one chunk
 * through and returns what it inflates, refusing output beyond maxLength. uncompressData does this
 * in a single call on a fresh decompressor, while uncompressDataFromFile gives
 * GzipFileCoder::codeFile a chunk callback. Both whole-input paths treat input that stops before
 * the stream's end as a failure with the Z_BUF_ERROR code.
 */
#include "core/http/GzipDecompressor.h"

#include <zlib.h>

#include <algorithm>

#include "core/http/GzipFileCoder.h"
#include "core/http/ResponseSizeLimit.h"
#include "platform/foundation/Format.h"

namespace core {

namespace {

constexpr std::size_t kMinimumInflateGrowth = 1024;

}  // namespace

std::shared_ptr<GzipDecompressor> GzipDecompressor::decompressor() {
  auto made = std::make_shared<GzipDecompressor>();
  return made->setupStream() ? nullptr : made;
}

GzipDecompressor::GzipDecompressor() : stream_(GzipStream::Direction::Inflate, &inflateErrorWithCode) {}

GzipDecompressor::~GzipDecompressor() = default;

pf::ErrorPtr GzipDecompressor::setupStream() {
  // Setting up a stream that is already ready does nothing and keeps reachedEnd_ as it is; only a
  // fresh setup clears it.
  if (stream_.isReady()) return nullptr;
  pf::ErrorPtr failed = stream_.setup();
  if (!failed) reachedEnd_ = false;
  return failed;
}

pf::ErrorPtr GzipDecompressor::closeStream() {
  return stream_.close();
}

std::optional<pf::Data> GzipDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                                          pf::ErrorPtr* error, std::uint64_t maxLength) {
  if (length == 0) return std::nullopt;
  if (!stream_.isReady()) {
    if (error) *error = inflateErrorWithCode(Z_STREAM_ERROR);
    return std::nullopt;
  }
  z_stream& z = stream_.z();
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(length);
  // Output starts at the input size plus the growth step, so 4000 compressed bytes give a
  // 6000-byte buffer that grows by 2000 at a time.
  const std::size_t growth = std::max(length / 2, kMinimumInflateGrowth);
  pf::Data out(length + growth);
  std::size_t produced = 0;
  // Stops only when the input is used up and inflate had room to spare, so nothing inflated stays in
  // the coder's window waiting for a later call.
  while (!reachedEnd_) {
    if (produced == out.size()) out.resize(out.size() + growth);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(out.size() - produced);
    const int rc = inflate(&z, Z_NO_FLUSH);
    produced = out.size() - z.avail_out;
    // The limit is checked after every inflate call against all the output of this chunk, so
    // inflation stops as soon as the limit is passed.
    if (produced > maxLength) {
      if (error) *error = ResponseSizeLimit::exceededError(maxLength);
      return std::nullopt;
    }
    if (rc == Z_STREAM_END) {
      reachedEnd_ = true;
    } else if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      break;
    } else if (rc != Z_OK) {
      if (error) *error = inflateErrorWithCode(rc);
      return std::nullopt;
    } else if (z.avail_in == 0 && z.avail_out != 0) {
      break;
    }
  }
  out.resize(produced);
  return out;
}

std::optional<pf::Data> GzipDecompressor::uncompressData(const pf::Data& compressedData, pf::ErrorPtr* error,
                                                         std::uint64_t maxLength) {
  GzipDecompressor coder;
  if (pf::ErrorPtr setup = coder.setupStream()) {
    if (error) *error = setup;
    return std::nullopt;
  }
  std::optional<pf::Data> inflated =
      coder.uncompressBytes(compressedData.data(), compressedData.size(), error, maxLength);
  // The whole input was given at once, so a stream that did not reach its end is truncated and its
  // partial output is refused.
  if (inflated && !coder.reachedEnd()) {
    if (error) *error = inflateErrorWithCode(Z_BUF_ERROR);
    return std::nullopt;
  }
  return inflated;
}

bool GzipDecompressor::uncompressDataFromFile(const std::string& sourcePath,
                                              const std::string& destinationPath, pf::ErrorPtr* error) {
  GzipDecompressor coder;
  // A source that ends before its compressed stream does is a failure, not a shorter file.
  const auto inflateChunk = [&coder](const std::uint8_t* bytes, std::size_t length, bool last,
                                     pf::ErrorPtr* chunkError) {
    std::optional<pf::Data> inflated = coder.uncompressBytes(bytes, length, chunkError);
    // Checked only on the last chunk, and only when inflating that chunk did not already fail.
    if (last && !*chunkError && !coder.reachedEnd()) *chunkError = inflateErrorWithCode(Z_BUF_ERROR);
    return inflated;
  };
  return GzipFileCoder::codeFile(coder.stream_, "Decompression", sourcePath, destinationPath, kChunkSize,
                                 inflateChunk, error);
}

pf::ErrorPtr GzipDecompressor::inflateErrorWithCode(int code) {
  return GzipFileCoder::error(pf::format("Decompression of data failed with code %i", code));
}

}  // namespace core
