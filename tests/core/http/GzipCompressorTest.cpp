/*
 * Checks that the compressor writes whole, valid gzip streams from a buffer or from a file, and
 * that file problems come back as errors. Each output is inflated again with zlib and compared
 * with the input. The input comes from a seeded generator, so every run uses the same bytes.
 */
#include "core/http/GzipCompressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/TemporaryFolder.h"

namespace core {

namespace {

// Inflates a whole gzip stream; nullopt unless it is complete and well-formed.
std::optional<std::string> gunzip(const pf::Data& data) {
  z_stream z{};
  // A window of 47 lets zlib detect a gzip or zlib header by itself while using the largest
  // window.
  inflateInit2(&z, 47);
  std::string out(1 << 20, '\0');
  std::string result;
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    result.append(out.data(), out.size() - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  // Only Z_STREAM_END means the trailer was reached, so a stream cut short gives nullopt rather
  // than its partial output.
  if (rc != Z_STREAM_END) return std::nullopt;
  return result;
}

pf::Data randomBytes(std::size_t size) {
  // The generator is seeded, so each call with the same size gives the same bytes.
  std::mt19937 random(42);
  pf::Data bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 7);  // compressible, not trivial
  return bytes;
}

pf::Data readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  return pf::Data(text.begin(), text.end());
}

void writeFile(const std::string& path, const pf::Data& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(GzipCompressorTest, CompressesBuffersIntoCompleteGzipStreams) {
  for (std::size_t size : {std::size_t{1}, std::size_t{1000}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    const pf::Data original = randomBytes(size);
    pf::ErrorPtr error;
    std::optional<pf::Data> compressed = GzipCompressor::compressData(original, &error);
    ASSERT_TRUE(compressed);
    EXPECT_FALSE(error);
    ASSERT_GE(compressed->size(), 2u);
    // 0x1f and 0x8b are the two bytes every gzip stream begins with.
    EXPECT_EQ((*compressed)[0], 0x1f);
    EXPECT_EQ((*compressed)[1], 0x8b);
    EXPECT_EQ(gunzip(*compressed), std::string(original.begin(), original.end()));
  }
  pf::ErrorPtr error;
  // An empty buffer gives no result, yet it sets no error either.
  EXPECT_FALSE(GzipCompressor::compressData({}, &error));
  EXPECT_FALSE(error);
}

TEST(GzipCompressorTest, CompressesFilesChunkByChunkUpToACompleteEnd) {
  pf_test::TemporaryFolder folder;
  for (std::size_t size :
       {std::size_t{0}, std::size_t{300000}, GzipCompressor::kChunkSize, 2 * GzipCompressor::kChunkSize}) {
    SCOPED_TRACE(size);
    const pf::Data original = randomBytes(size);
    writeFile(folder.file("source"), original);
    pf::ErrorPtr error;
    ASSERT_TRUE(
        GzipCompressor::compressDataFromFile(folder.file("source"), folder.file("target.gz"), &error));
    // gunzip needs the stream's end, so this also checks that the end is written when the input
    // runs out on a chunk boundary.
    EXPECT_EQ(gunzip(readBytes(folder.file("target.gz"))), std::string(original.begin(), original.end()));
  }
}

TEST(GzipCompressorTest, ReportsFileProblemsAsCompressionErrors) {
  pf_test::TemporaryFolder folder;
  writeFile(folder.file("source"), randomBytes(10));
  const struct {
    std::string source;
    std::string destination;
    std::string description;
  } cases[] = {
      {folder.file("missing"), folder.file("out"),
       "Compression of " + folder.file("missing") + " failed the file does not exist"},
      {folder.file("source"), folder.file("no/such/folder/out"),
       "Compression of " + folder.file("source") + " failed because we were to create a file at " +
           folder.file("no/such/folder/out")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    pf::ErrorPtr error;
    EXPECT_FALSE(GzipCompressor::compressDataFromFile(c.source, c.destination, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "HttpRequestErrorDomain");
    // A missing source and a destination that cannot be created both give code 11 in the HTTP
    // request error domain.
    EXPECT_EQ(error->code(), 11);
    EXPECT_EQ(error->localizedDescription(), c.description);
  }
  // deflateErrorWithCode puts the zlib code into its message unchanged.
  EXPECT_EQ(GzipCompressor::deflateErrorWithCode(-2)->localizedDescription(),
            "Compression of data failed with code -2");
}

}  // namespace

}  // namespace core
