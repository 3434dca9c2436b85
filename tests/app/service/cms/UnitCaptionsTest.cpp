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
  std::ofstream(folder / "lesson.srt", std::ios::binary) << "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xC4\xE3\xBA\xC3\r\n";
  const auto captions = UnitCaptions::load("file://" + video, video);
  ASSERT_EQ(captions.cues().size(), 1u);
  EXPECT_EQ(captions.cues()[0].text, "\u4F60\u597D");
}

}  // namespace

}  // namespace app
