/*
 * Tests the whole-file readers fileText and fileData and the stream reader readAll: on sizes from
 * empty to several blocks, on paths that cannot be read, and on a stream that cannot report its
 * size.
 */
#include "platform/foundation/FileContents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace {

// Every byte value, over several blocks and not a whole number of them.
std::string bytesOfSize(std::size_t size) {
  std::string bytes(size, '\0');
  // Adding i/256 shifts the pattern every 256 bytes: i=1 gives 7, and i=256 gives (1792+1)&0xff =
  // 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileContentsTest, AFileReadsWholeInEitherForm) {
  const pf_test::TemporaryFolder folder;
  // Sizes 0 and 1 test the edges, and 200001 is not a whole number of blocks.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{200001}}) {
    SCOPED_TRACE(size);
    const auto expected = bytesOfSize(size);
    writeFile(folder.file("f"), expected);
    const auto text = pf::fileText(folder.file("f"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, expected);
    const auto data = pf::fileData(folder.file("f"));
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), expected);
    // Held in memory (pictures, lists): no room kept beyond the file.
    EXPECT_EQ(data->capacity(), size);
  }
}

TEST(FileContentsTest, WhatCannotBeReadIsNothing) {
  const pf_test::TemporaryFolder folder;
  // A missing file and a directory both answer an empty optional.
  for (const auto& path : {folder.file("missing"), folder.path()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(pf::fileText(path));
    EXPECT_FALSE(pf::fileData(path));
  }
}

// A stream that cannot tell its size, as a pipe: it hands out its bytes a few at a time.
class TrickleBuffer : public std::streambuf {
 public:
  explicit TrickleBuffer(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  // Each refill exposes at most three bytes, so 70000 bytes take 23334 refills; with no seekoff
  // override seeking fails, so readAll cannot learn the size ahead and must read until end of
  // file.
  int_type underflow() override {
    if (at_ == bytes_.size()) return traits_type::eof();
    const std::size_t n = std::min<std::size_t>(3, bytes_.size() - at_);
    setg(bytes_.data() + at_, bytes_.data() + at_, bytes_.data() + at_ + n);
    at_ += n;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

TEST(FileContentsTest, ReadAllAppendsWhatIsLeftOfAnyStream) {
  const auto tail = bytesOfSize(70000);
  std::istringstream seekable("head" + tail);
  // Reading starts from the current position, after the skipped four-byte head.
  seekable.ignore(4);
  std::string text = "kept";
  ASSERT_TRUE(pf::readAll(seekable, text));
  EXPECT_EQ(text, "kept" + tail);

  TrickleBuffer trickle(tail);
  std::istream unseekable(&trickle);
  // readAll appends rather than replaces, so the two leading bytes must survive.
  pf::Data data{1, 2};
  ASSERT_TRUE(pf::readAll(unseekable, data));
  EXPECT_EQ(std::string(data.begin() + 2, data.end()), tail);
  EXPECT_EQ(data[0], 1);
}

}  // namespace
