// Where a unit's captions sit beside its video, and how the ones kept beside a download read.

#include "app/service/cms/UnitCaptions.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace app {

namespace {

// Faults caught: the video's query dropped, a dot in a folder's name taken for the extension.
TEST(UnitCaptionsTest, TheCaptionsAddressIsTheVideosWithTheCaptionsExtension) {
  const struct {
    const char* video;
    const char* captions;
  } cases[] = {
      {"http://h/v/a.mp4?t=1", "http://h/v/a.vtt?t=1"},
      {"http://h/v1.2/video", "http://h/v1.2/video.vtt"},
      {"http://h/v1.2/a.b.mp4#start", "http://h/v1.2/a.b.vtt#start"},
      {"/data/1.2/lesson.mp4", "/data/1.2/lesson.vtt"},
      {"lesson", "lesson.vtt"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnitCaptions::beside(c.video, ".vtt"), c.captions) << c.video;
}

// A downloaded unit's captions saved in GBK read as the Chinese they are, not as mojibake.
TEST(UnitCaptionsTest, CaptionsKeptBesideADownloadReadInTheEncodingTheyWereSavedIn) {
  const pf_test::TemporaryFolder scratch;
  const std::filesystem::path folder = scratch.path();
  const std::string video = (folder / "lesson.mp4").string();
  // "你好，欢迎学习本课程。" and "今天我们讨论项目管理的基本方法。" in GBK: a line of two characters alone is
  // too short for any reading to tell its language.
  std::ofstream(folder / "lesson.srt", std::ios::binary)
      << "1\r\n00:00:01,000 --> 00:00:02,000\r\n" << "\xC4\xE3\xBA\xC3\xA3\xAC\xBB\xB6\xD3\xAD\xD1\xA7\xCF\xB0\xB1\xBE\xBF\xCE\xB3\xCC\xA1\xA3" << "\r\n\r\n2\r\n00:00:03,000 --> 00:00:05,000\r\n"
      << "\xBD\xF1\xCC\xEC\xCE\xD2\xC3\xC7\xCC\xD6\xC2\xDB\xCF\xEE\xC4\xBF\xB9\xDC\xC0\xED\xB5\xC4\xBB\xF9\xB1\xBE\xB7\xBD\xB7\xA8\xA1\xA3" << "\r\n";
  const auto captions = UnitCaptions::load("file://" + video, video);
  ASSERT_EQ(captions.cues().size(), 2u);
  EXPECT_EQ(captions.cues()[0].text, "你好，欢迎学习本课程。");
  EXPECT_EQ(captions.cues()[1].text, "今天我们讨论项目管理的基本方法。");
}

}  // namespace

}  // namespace app
