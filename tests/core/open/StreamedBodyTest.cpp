// A call's body read by the stand-in from a file: short texts handed over, long ones read back as
// streams decoded as they were escaped; a body that is no JSON object of texts is refused with a reason.

#include "tools/devserver/open/StreamedBody.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

namespace devserver {

namespace {

constexpr std::size_t kStreamedBodyKept = 16;

std::shared_ptr<BodyFile> streamedBodyFile(const std::string& text) {
  std::shared_ptr<BodyFile> file = BodyFile::create();
  if (file) file->append(text.data(), text.size());
  return file;
}

TEST(StreamedBodyTest, LongTextsAreReadBackDecodedAndShortOnesHandedOver) {
  const std::string prefix = R"({"a" : "1", "long" : ")";
  // The escape starts three bytes before the file's second block of 64 kB.
  const std::string filler(65536 - 3 - prefix.size(), 'x');
  const struct {
    const char* name;
    std::string encoded;
    std::string decoded;
  } cases[] = {
      {"plain", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxyz"},
      {"short escapes", R"(q\" b\\ s\/ \b\f\n\r\t and on)", "q\" b\\ s/ \b\f\n\r\t and on"},
      {"unicode escapes", R"(\u00e9\u4E2D\ud83d\ude00\u001f and on)", "é中😀\x1f and on"},
      {"UTF-8 as it is", "中文的课程记录，长长的一段", "中文的课程记录，长长的一段"},
      {"an escape across two blocks", filler + R"(\u4e2d end)", filler + "中 end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> parameters;
    std::string problem;
    const auto body = StreamedBody::read(streamedBodyFile(prefix + c.encoded + R"(", "z" : "2"})"), parameters,
                                         &problem, kStreamedBodyKept);
    ASSERT_TRUE(body) << problem;
    EXPECT_EQ(parameters, (std::map<std::string, std::string>{{"a", "1"}, {"long", ""}, {"z", "2"}}));
    EXPECT_TRUE(body->holds("long"));
    EXPECT_FALSE(body->holds("a"));
    EXPECT_EQ(body->text("a"), nullptr);
    const std::unique_ptr<std::istream> text = body->text("long");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*text), {}), c.decoded);
  }
}

TEST(StreamedBodyTest, ABodyThatIsNoObjectOfTextsIsRefused) {
  const char* const bodies[] = {
      "", "[]", R"({"a" : 1})", R"({"a" : "b")", R"({"a" "b"})", R"({"a" : "b"} x)", R"({"a" : "b" "c" : "d"})",
      R"({"a" : "\x"})", R"({"a" : "\udc00"})", R"({"a" : "\ud83d rest"})", R"({"a" : "\u12"})",
      R"({"a" : "a long text that never ends)",
  };
  for (const char* text : bodies) {
    SCOPED_TRACE(text);
    std::map<std::string, std::string> parameters;
    std::string problem;
    EXPECT_EQ(StreamedBody::read(streamedBodyFile(text), parameters, &problem, kStreamedBodyKept), nullptr);
    EXPECT_FALSE(problem.empty());
  }
  EXPECT_EQ(BodyFile::openCount(), 0);
}

}  // namespace

}  // namespace devserver
