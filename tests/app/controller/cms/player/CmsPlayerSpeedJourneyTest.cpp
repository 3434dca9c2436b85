// Journeys through the video player's speed, captions and keys on the demo stand-in and the virtual
// clock: what a learner at 1.5x or 2x studies and records, captions online and from a download
// offline, and the keyboard of the desktop's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/controller/cms/player/CmsMediaPlayerVolumeView.h"
#include "app/controller/cms/player/MoviePlayerUserPrefs.h"
#include "app/service/cms/UnitCaptions.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/CaptionView.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "tests/app/controller/cms/player/CmsPlayerJourneyTest.h"

namespace app {

namespace cms_player_speed_journey_test {

class CmsPlayerSpeedJourneyTest : public CmsPlayerJourneyTest {
 protected:
  void SetUp() override {
    CmsPlayerJourneyTest::SetUp();
    MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(1);
    MoviePlayerUserPrefs::setCaptionsShownUserSetting(false);
  }
  void TearDown() override {
    pf::MusicPlayerController::applicationMusicPlayer().setVolume(1);
    CmsPlayerJourneyTest::TearDown();
  }
  // The speed button pressed until it reads the text.
  void chooseSpeed(CmsMediaPlayerViewController& video, const std::string& text) {
    for (int i = 0; i < 6 && speedText(video) != text; ++i) {
      video.hiddenToolBar(false);
      tapView(video.bottomView->speedBtn.lock());
    }
    ASSERT_EQ(speedText(video), text);
  }
  static std::string speedText(const CmsMediaPlayerViewController& video) {
    return video.bottomView->speedBtn.lock()->titleForState(pf::Control::kNormal).value_or("");
  }
  static std::shared_ptr<pf::CaptionView> captionOf(const CmsMediaPlayerViewController& video) {
    return std::dynamic_pointer_cast<pf::MovieView>(video.moviePlayerController->view())->captionView();
  }
  bool press(pf::KeyStroke::Key key, char character = 0) {
    pf::KeyStroke keyPress;
    keyPress.key = key;
    keyPress.character = character;
    return pf::HeadlessHost(window).pressKey(keyPress);
  }
};

// Catches: the speed not reaching the player or not remembered for the next unit; study time counted
// in movie seconds (1.5x adding half as much again to the course); a position recorded in real
// seconds; captions offered for a unit that has none, not offered for one that has, or shown at the
// wrong time.
TEST_F(CmsPlayerSpeedJourneyTest, ACaptionedUnitAtOneAndAHalfRecordsItsProgressInRealTime) {
  auto course = courseNamed("CRS-001");
  auto unit = unitOf(*course, "SCO-001-05");
  ASSERT_TRUE(course && unit);
  auto container = openUnit(course, unit, 0);
  auto video = videoOf(*container);
  ASSERT_TRUE(video && playing(*video));
  ASSERT_TRUE(loop->runUntilTrue([&] { return !video->moviePlayerController->captions().empty(); }, 120));
  ASSERT_FALSE(video->moviePlayerController->captions().empty()) << "the captions beside the video were not read";
  EXPECT_FALSE(video->bottomView->captionBtn.lock()->isHidden()) << "captions not offered";
  EXPECT_TRUE(captionOf(*video)->isHidden()) << "captions shown before the learner asked";
  runFor(1);  // the push's slide ends before the finger comes
  video->hiddenToolBar(false);
  tapView(video->bottomView->captionBtn.lock());
  chooseSpeed(*video, "1.5x");
  EXPECT_EQ(video->moviePlayerController->playbackSpeed(), 1.5);

  const double start = video->moviePlayerController->currentPlaybackTime();
  runFor(10);
  EXPECT_NEAR(video->moviePlayerController->currentPlaybackTime() - start, 15, 0.3);
  EXPECT_FALSE(captionOf(*video)->isHidden());
  const double now = video->moviePlayerController->currentPlaybackTime();
  EXPECT_EQ(captionOf(*video)->text(), video->moviePlayerController->captions().textAt(now));
  EXPECT_NE(captionOf(*video)->text().find("给出有用的反馈"), std::string::npos) << captionOf(*video)->text();
  tapPlay(*video);
  EXPECT_NEAR(unit->currentPosition, now * 1000, 300) << "the position is the movie's";
  tapBack(*video);
  runFor(1);

  auto other = unitOf(*course, "SCO-001-02");
  auto next = videoOf(*openUnit(course, other, 0));
  ASSERT_TRUE(next);
  EXPECT_EQ(speedText(*next), "1.5x") << "the speed was not remembered";
  EXPECT_EQ(next->moviePlayerController->playbackSpeed(), 1.5);
  EXPECT_TRUE(next->moviePlayerController->captionsShown()) << "captions on was not remembered";
  tapBack(*next);
  runFor(1);

  auto plain = courseNamed("CRS-002");
  auto uncaptioned = videoOf(*openUnit(plain, unitOf(*plain, "SCO-002-01"), 2));
  ASSERT_TRUE(uncaptioned);
  EXPECT_TRUE(uncaptioned->moviePlayerController->captions().empty());
  EXPECT_TRUE(uncaptioned->bottomView->captionBtn.lock()->isHidden()) << "captions offered where there are none";
}

// Catches: 2x doubling a course's study time (a stretch measured on the movie's clock), and the
// furthest point not following the movie.
TEST_F(CmsPlayerSpeedJourneyTest, TwiceTheSpeedNeverDoublesTheStudyTime) {
  MoviePlayerUserPrefs::setPlaybackSpeedUserSetting(2);
  auto course = courseNamed("CRS-004");
  auto unit = unitOf(*course, "SCO-004-01");
  ASSERT_TRUE(course && unit);
  giveVideoLength(*unit, 300);
  const double before = course->studyTime;
  auto video = videoOf(*openUnit(course, unit, 0));
  ASSERT_TRUE(video && playing(*video));
  EXPECT_EQ(speedText(*video), "2x");
  runFor(30);
  tapPlay(*video);
  EXPECT_NEAR(unit->currentPosition, 60000, 300);
  EXPECT_NEAR(course->studyTime - before, 30000, 300);
}

// Catches: keys that do nothing in the player, Right passing the seek gate that a drag meets, Left
// refused where the learner has already been, a mute that forgets the volume, and Escape leaving
// differently from 返回 (the stretch unsaved, the player left on the stack).
TEST_F(CmsPlayerSpeedJourneyTest, TheKeyboardPlaysSeeksThroughTheGateChangesTheVolumeAndLeaves) {
  auto course = courseNamed("CRS-002");
  auto unit = unitOf(*course, "SCO-002-01");
  ASSERT_TRUE(course && unit);
  giveVideoLength(*unit, 300);
  auto video = videoOf(*openUnit(course, unit, 0));
  ASSERT_TRUE(video && playing(*video));
  const auto time = [&] { return video->moviePlayerController->currentPlaybackTime(); };
  // Under the unit's 30 s of least study: it stays unfinished. The movie's clock may stand a little
  // behind the run loop's (it waits for the first picture and follows the sound within a stray), so
  // the seeks count from where it paused and from the whole second the gate keeps.
  runFor(20);
  EXPECT_TRUE(press(pf::KeyStroke::Key::Space));
  EXPECT_FALSE(playing(*video));
  const double paused = time();
  EXPECT_NEAR(paused, 20, 0.2);
  EXPECT_NEAR(unit->currentPosition, paused * 1000, 1) << "Space pauses as the play button does, saving the stretch";
  const double furthest = unit->currentPosition / 1000;
  EXPECT_TRUE(press(pf::KeyStroke::Key::Left));
  EXPECT_NEAR(time(), paused - 10, 1e-3);
  EXPECT_TRUE(press(pf::KeyStroke::Key::Right));
  EXPECT_NEAR(time(), furthest, 1e-3) << "up to the furthest point watched";
  EXPECT_TRUE(press(pf::KeyStroke::Key::Right));
  EXPECT_NEAR(time(), furthest, 1e-3) << "past the furthest point watched of an unfinished unit";
  const auto shown = boxes();
  EXPECT_NE(std::find(shown.begin(), shown.end(), CmsMediaPlayerViewController::kSeekRefused), shown.end())
      << ::testing::PrintToString(shown);
  EXPECT_TRUE(press(pf::KeyStroke::Key::Space));
  EXPECT_TRUE(playing(*video));

  auto& music = pf::MusicPlayerController::applicationMusicPlayer();
  music.setVolume(0.5f);
  const auto slider = video->volumeView->volumeSlider.lock();
  const struct { pf::KeyStroke::Key key; char character; float volume; } volumes[] = {
      {pf::KeyStroke::Key::Up, 0, 0.6f},       {pf::KeyStroke::Key::Down, 0, 0.5f},
      {pf::KeyStroke::Key::Character, 'm', 0}, {pf::KeyStroke::Key::Character, 'm', 0.5f},
      {pf::KeyStroke::Key::Down, 0, 0.4f},     {pf::KeyStroke::Key::Character, 'm', 0},
      {pf::KeyStroke::Key::Up, 0, 0.1f}};
  for (const auto& v : volumes) {
    EXPECT_TRUE(press(v.key, v.character));
    EXPECT_NEAR(music.volume(), v.volume, 1e-5) << v.character;
    EXPECT_NEAR(slider->value(), v.volume, 1e-5) << "the volume strip shows it";
  }
  EXPECT_FALSE(press(pf::KeyStroke::Key::Character, 'q')) << "a key the player does not use";

  runFor(10);
  EXPECT_TRUE(press(pf::KeyStroke::Key::Escape));
  runFor(1);
  EXPECT_EQ(stackClasses().size(), 1u) << "Escape leaves the player";
  EXPECT_NEAR(unit->currentPosition, (furthest + 10) * 1000, 300) << "the stretch before Escape is saved, as with 返回";
}

// Catches: captions that stay on the server when the unit is downloaded, so an offline learner has
// none; captions left behind when the download is removed.
TEST_F(CmsPlayerSpeedJourneyTest, CaptionsKeptWithADownloadShowOffline) {
  MoviePlayerUserPrefs::setCaptionsShownUserSetting(true);
  auto course = courseNamed("CRS-001");
  auto unit = unitOf(*course, "SCO-001-03");
  auto service = DownloadService::instance();
  service->startDownloadingSco(unit);
  ASSERT_TRUE(loop->runUntilTrue([&] { return service->vedioPathWithScoID(unit->scoId).has_value(); }, 120));
  ASSERT_TRUE(service->vedioPathWithScoID(unit->scoId));
  const std::string path = *service->vedioPathWithScoID(unit->scoId);
  ASSERT_TRUE(loop->runUntilTrue([&] { return UnitCaptions::readBeside(path).has_value(); }, 120));
  ASSERT_TRUE(UnitCaptions::readBeside(path)) << "no captions kept beside the download";
  setOnline(false);
  auto video = videoOf(*openUnit(course, unit, 0));
  ASSERT_TRUE(video && playing(*video));
  EXPECT_EQ(video->moviePlayerController->localPath(), path);
  // Read off the main thread.
  ASSERT_TRUE(loop->runUntilTrue([&] { return !video->moviePlayerController->captions().empty(); }, 120));
  ASSERT_FALSE(video->moviePlayerController->captions().empty());
  EXPECT_FALSE(video->bottomView->captionBtn.lock()->isHidden());
  runFor(2);
  EXPECT_NE(captionOf(*video)->text().find("倾听的技巧"), std::string::npos) << captionOf(*video)->text();
  EXPECT_FALSE(captionOf(*video)->isHidden());
  tapBack(*video);
  runFor(1);
  service->removeDownloadFileAccordingToSco(unit->scoId);
  EXPECT_FALSE(std::filesystem::exists(UnitCaptions::beside(path, ".srt"))) << "captions outlived their download";
}

}  // namespace cms_player_speed_journey_test

}  // namespace app
