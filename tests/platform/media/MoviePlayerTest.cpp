#include "platform/media/MoviePlayerController.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <numbers>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/CaptionView.h"
#include "platform/media/Demuxer.h"
#include "platform/media/MediaSource.h"
#include "platform/media/MovieView.h"
#include "platform/media/MusicPlayerController.h"
#include "platform/net/ProxySettings.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/layers/Layer.h"
#include "platform/ui/views/Window.h"
#include "tests/platform/foundation/MainLoopTest.h"
#include "tests/support/HugePictureFlv.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/demovideo/DemoVideoWriter.h"
#include "tools/devserver/Answers.h"
#include "tools/devserver/ChallengeAnswers.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/SocksServer.h"

extern "C" {
#include <libavutil/display.h>
}

extern char** environ;

namespace {

using pf::MoviePlayerController;
using State = MoviePlayerController::PlaybackState;

// A sound device with a small buffer that plays only when the test says: it keeps what it took and
// where each write said its sound starts, and tells the time of its next sample while unpaused.
class TestSpeaker : public pf::AudioOutput {
 public:
  static constexpr int kRate = 48000;
  static constexpr std::size_t kBufferFrames = 3000;
  struct Write {
    double seconds;
    std::size_t frames;
  };

  int sampleRate() const override { return kRate; }
  int channels() const override { return 2; }
  std::size_t room() const override {
    std::lock_guard lock(mutex_);
    return kBufferFrames - buffered_.size() / 2;
  }
  std::size_t write(const float* samples, std::size_t frames, double startSeconds) override {
    std::lock_guard lock(mutex_);
    const std::size_t taken = std::min(frames, kBufferFrames - buffered_.size() / 2);
    if (taken > 0) writes_.push_back({startSeconds, taken});
    if (buffered_.empty()) headSeconds_ = startSeconds;
    buffered_.insert(buffered_.end(), samples, samples + taken * 2);
    return taken;
  }
  std::optional<double> heardSeconds() const override {
    std::lock_guard lock(mutex_);
    if (paused_ || buffered_.empty()) return std::nullopt;
    return headSeconds_;
  }
  void setPaused(bool paused) override {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  void clear() override {
    std::lock_guard lock(mutex_);
    buffered_.clear();
    writes_.clear();
  }
  void setGain(float) override {}
  // Plays what the buffer holds: its left channel.
  std::vector<float> play() {
    std::vector<float> left;
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < buffered_.size(); i += 2) left.push_back(buffered_[i]);
      buffered_.clear();
    }
    roomGrew();
    return left;
  }
  std::vector<Write> writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<float> buffered_;
  std::vector<Write> writes_;
  double headSeconds_ = 0;
  bool paused_ = true;
};

class MoviePlayerTest : public MainLoopTest {
 protected:
  void SetUp() override {
    MainLoopTest::SetUp();
    folder = scratch.path();
  }
  void TearDown() override {
    player.reset();
    pf::AudioOutput::setFactory(nullptr);
    MoviePlayerController::setStreamTimeout(30);
    pf::ProxySettings::setCurrent(nullptr);
    MainLoopTest::TearDown();
  }
  // A small test movie: the background colour of each second in turn, no sound unless asked.
  std::string video(const std::string& name, double seconds, bool indexAtEnd = false, bool sound = false) {
    demovideo::VideoPlan plan;
    plan.title = name;
    plan.seconds = seconds;
    plan.width = 160;
    plan.height = 90;
    plan.sound = sound;
    plan.indexAtEnd = indexAtEnd;
    const auto path = (folder / name).string();
    std::string error;
    EXPECT_TRUE(demovideo::DemoVideoWriter::write(plan, path, &error)) << error;
    return path;
  }
  // Runs the ffmpeg tool (quiet, overwriting its output) to make a fixture; false when it fails.
  static bool ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The test movie's pictures with a tone of its own length beside them.
  std::string withSound(const std::string& name, double pictureSeconds, double soundSeconds) {
    const auto pictures = video("pictures-" + name, pictureSeconds);
    const auto path = (folder / name).string();
    EXPECT_TRUE(ffmpeg({"-i", pictures, "-f", "lavfi", "-i",
                        "sine=frequency=330:duration=" + std::to_string(soundSeconds), "-c:v", "copy", "-c:a",
                        "aac", "-movflags", "+faststart", path}));
    return path;
  }
  // A 3 KB FLV of small Sorenson pictures whose every picture header claims 8216x25185: decoded as
  // it says, each picture takes a gigabyte and seconds of CPU.
  std::string tallPictures() {
    const auto small = (folder / "small.flv").string();
    EXPECT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=272x96:r=10:d=3", "-c:v", "flv1", "-b:v", "20k", small}));
    std::string bytes = bytesOf(small);
    const int patched = pf_test::claimHugePictures(bytes);
    EXPECT_GT(patched, 10);
    return write("tall.flv", bytes);
  }
  // A Matroska file of 40 one-picture video streams: a decoder each while the streams are read.
  std::string manyStreams() {
    const auto path = (folder / "streams.mkv").string();
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "color=c=blue:s=64x64:d=0.1"};
    for (int i = 0; i < 40; ++i) arguments.insert(arguments.end(), {"-map", "0:v"});
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-frames:v", "1", path});
    EXPECT_TRUE(ffmpeg(arguments));
    return path;
  }
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const auto path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void open(const std::string& url) {
    player = std::make_shared<MoviePlayerController>(url);
    events.clear();
    errors.clear();
    observation = pf::NotificationCenter::defaultCenter().addObserver("", player.get(), [this](const pf::Notification& n) {
      auto p = n.objectAs<MoviePlayerController>();
      std::string entry = n.name.substr(n.name.find("Player") == std::string::npos ? 0 : n.name.find("Player") + 6);
      if (n.name == MoviePlayerController::kPlaybackStateDidChangeNotification)
        entry += " " + std::to_string(static_cast<int>(p->playbackState()));
      if (n.name == MoviePlayerController::kPlaybackDidFinishNotification) {
        entry += " " + std::to_string(n.userInfo.at(MoviePlayerController::kPlaybackDidFinishReasonUserInfoKey).intValue());
        if (auto it = n.userInfo.find(MoviePlayerController::kPlaybackDidFinishErrorUserInfoKey);
            it != n.userInfo.end()) {
          const auto error = it->second.objectAs<pf::Error>();
          errors.push_back(error ? error->localizedDescription() : "an error entry that holds no error");
        }
      }
      if (n.name == MoviePlayerController::kLoadStateDidChangeNotification)
        entry += " " + std::to_string(p->loadState());
      events.push_back(entry);
    });
  }
  bool finished() const {
    return !events.empty() && events.back().rfind("PlaybackDidFinishNotification", 0) == 0;
  }
  void prepare() {
    player->prepareToPlay();
    ASSERT_TRUE(loop->runUntilTrue([&] { return player->isPreparedToPlay() || finished(); }, 120));
    ASSERT_TRUE(player->isPreparedToPlay()) << (errors.empty() ? "" : errors.back());
  }
  // Lets the decoding deliver the picture of the time now: it works until its queue is full.
  void settle() {
    ASSERT_TRUE(loop->runUntilTrue([] { return pf::RunLoop::pendingWorkCount() == 0; }, 120));
    loop->runUntil(pf::Clock::now());
  }
  // Runs the loop until the virtual clock has moved on the seconds. A run gives up after as many real
  // seconds while the decoding holds the clock, which a loaded machine can take: it runs again.
  void runFor(double seconds) {
    const double until = pf::Clock::now() + seconds;
    const auto hung = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (pf::Clock::now() < until && std::chrono::steady_clock::now() < hung) loop->runUntil(until);
    ASSERT_GE(pf::Clock::now(), until) << "the clock stood still for two minutes";
  }
  // The second (modulo the colours) whose picture the view shows, read from its pixels; -1 for none.
  int shownSecond() {
    if (player->view()->subviews().empty()) return -1;
    const auto picture = player->view()->subviews().back();
    const auto image = picture->layer()->contents();
    if (picture->isHidden() || !image) return -1;
    const pf::Bitmap& bitmap = *image->bitmap();
    const pf::Pixel pixel = bitmap.pixel(static_cast<int>(bitmap.width() * demovideo::kColourSampleX),
                                         static_cast<int>(bitmap.height() * demovideo::kColourSampleY));
    for (std::size_t i = 0; i < demovideo::kSecondColours.size(); ++i) {
      const auto& c = demovideo::kSecondColours[i];
      if (std::abs(pixel.red - c.red) + std::abs(pixel.green - c.green) + std::abs(pixel.blue - c.blue) < 60)
        return static_cast<int>(i);
    }
    return -1;
  }
  static int colourOf(int second) { return second % static_cast<int>(demovideo::kSecondColours.size()); }

  const pf_test::TemporaryFolder scratch;
  std::filesystem::path folder;
  std::shared_ptr<MoviePlayerController> player;
  pf::NotificationCenter::Observation observation;
  std::vector<std::string> events;
  std::vector<std::string> errors;
};

TEST_F(MoviePlayerTest, PlaysPausesSeeksAndEndsShowingThePictureOfTheTime) {
  open("file://" + video("unit.mp4", 12));
  prepare();
  EXPECT_EQ(events, (std::vector<std::string>{"LoadStateDidChangeNotification 3", "MPMovieDurationAvailableNotification",
                                              "MPMediaPlaybackIsPreparedToPlayDidChangeNotification"}));
  EXPECT_NEAR(player->duration(), 12, 0.05);
  EXPECT_EQ(player->playableDuration(), player->duration());
  settle();
  EXPECT_EQ(shownSecond(), colourOf(0));
  events.clear();

  player->play();
  runFor(2.5);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2.5);
  EXPECT_EQ(shownSecond(), colourOf(2));
  player->pause();
  runFor(30);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2.5);
  EXPECT_EQ(shownSecond(), colourOf(2));
  EXPECT_EQ(player->playbackState(), State::Paused);

  const struct { double asked, got; int colour; } seeks[] = {
      {9.5, 9.5, colourOf(9)}, {500, player->duration(), colourOf(11)}, {-5, 0, colourOf(0)}, {4.95, 4.95, colourOf(4)}};
  for (const auto& s : seeks) {
    player->setCurrentPlaybackTime(s.asked);
    settle();
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), s.got) << s.asked;
    EXPECT_EQ(shownSecond(), s.colour) << "after a seek to " << s.asked;
  }
  player->play();
  runFor(1.5);
  EXPECT_EQ(shownSecond(), colourOf(6));
  runFor(30);
  EXPECT_EQ(player->currentPlaybackTime(), player->duration());  // never past the end
  EXPECT_EQ(shownSecond(), colourOf(11));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "PlaybackStateDidChangeNotification 1", "PlaybackStateDidChangeNotification 2",
                        "PlaybackStateDidChangeNotification 1", "PlaybackStateDidChangeNotification 2",
                        "PlaybackDidFinishNotification 0"}));
  events.clear();
  player->stop();
  settle();
  EXPECT_EQ(player->currentPlaybackTime(), 0);
  EXPECT_EQ(shownSecond(), colourOf(0));
  EXPECT_EQ(events, (std::vector<std::string>{"PlaybackStateDidChangeNotification 0"}));
}

// A movie played to its end plays again from its start when asked, and ends again.
TEST_F(MoviePlayerTest, PlayAfterTheEndStartsAgainFromTheBeginning) {
  open(video("unit.mp4", 3));
  player->play();
  ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120));
  ASSERT_EQ(player->currentPlaybackTime(), player->duration());
  events.clear();
  player->play();
  runFor(1.5);
  EXPECT_EQ(player->playbackState(), State::Playing);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1.5);
  EXPECT_EQ(shownSecond(), colourOf(1));
  EXPECT_FALSE(finished()) << "ended at once";
  ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120));
  EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0");
}

TEST_F(MoviePlayerTest, SeekingRunsFasterAndBackwardStopsAtTheStart) {
  open(video("long.mp4", 30));
  player->play();  // prepares first
  ASSERT_TRUE(loop->runUntilTrue([&] { return player->playbackState() == State::Playing; }, 120));
  runFor(5);
  player->beginSeekingForward();
  runFor(2);
  EXPECT_NEAR(player->currentPlaybackTime(), 5 + 2 * MoviePlayerController::kSeekRate, 1e-9);
  player->endSeeking();
  settle();
  EXPECT_EQ(shownSecond(), colourOf(13));
  player->beginSeekingBackward();
  runFor(30);
  EXPECT_EQ(player->playbackState(), State::Playing);
  EXPECT_GE(player->currentPlaybackTime(), 0);
  EXPECT_LT(player->currentPlaybackTime(), 30);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "PlaybackStateDidChangeNotification 1");
}

// A length given for the address wins over the container's; the last picture stays up to it.
TEST_F(MoviePlayerTest, AConfiguredLengthOutlastsTheFile) {
  const auto path = video("short.mp4", 3);
  MoviePlayerController::configureDuration("file://" + path, 10);
  open("file://" + path);
  player->play();
  runFor(8);
  EXPECT_EQ(player->duration(), 10);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 8);
  EXPECT_EQ(shownSecond(), colourOf(2));
  runFor(5);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0");
  MoviePlayerController::configureDuration("file://" + path, 0);
}

// Slides that stop before the narration: the movie plays to the end of its sound, the last picture
// held, and ends as played through.
TEST_F(MoviePlayerTest, PicturesThatEndBeforeTheSoundHoldTheLastOneToTheEnd) {
  const struct { double pictures, sound; } cases[] = {{4, 8}, {7, 8}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(static_cast<int>(c.pictures)) + "-of-8.mp4";
    open(withSound(name, c.pictures, c.sound));
    player->play();
    ASSERT_TRUE(
        loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
    ASSERT_FALSE(finished()) << name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_NEAR(player->duration(), c.sound, 0.1) << name;
    runFor(c.pictures + 0.5);
    EXPECT_FALSE(finished()) << name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(shownSecond(), colourOf(static_cast<int>(c.pictures) - 1)) << name;
    ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0")
        << name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(player->currentPlaybackTime(), player->duration()) << name;
    EXPECT_EQ(shownSecond(), colourOf(static_cast<int>(c.pictures) - 1)) << name;
    player.reset();
  }
}

// An MPEG-TS file's clock starts well after 0 (1.4 s and more): the player's times count from the
// container's start, so seeks, a resume and the end land on the pictures of their time.
TEST_F(MoviePlayerTest, AContainerThatStartsLaterSeeksAndResumesFromItsStart) {
  const auto path = (folder / "unit.ts").string();
  ASSERT_TRUE(ffmpeg({"-i", video("unit.mp4", 8, false, true), "-c", "copy", "-f", "mpegts", path}));
  open(path);
  prepare();
  EXPECT_NEAR(player->duration(), 8, 0.15);
  for (const double to : {5.5, 2.5, 6.5}) {
    player->setCurrentPlaybackTime(to);
    settle();
    EXPECT_EQ(shownSecond(), colourOf(static_cast<int>(to))) << "after a seek to " << to;
  }
  player->play();
  runFor(1);
  EXPECT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(shownSecond(), colourOf(7));
  ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120));
  EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0") << (errors.empty() ? "" : errors.back());

  // A resume at a recorded position.
  open(path);
  player->setInitialPlaybackTime(4.5);
  player->play();
  ASSERT_TRUE(
      loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
  runFor(0.3);
  EXPECT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(shownSecond(), colourOf(4));
  EXPECT_NEAR(player->currentPlaybackTime(), 4.8, 0.05);
  ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120));
  EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0") << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(shownSecond(), colourOf(7));
}

// Transport streams as encoders write them: the clock starts after 0, pictures come reordered and a
// key frame is seconds apart. After a seek, and at a resume, the next picture shown is the picture of
// the time, before the clock has run on.
TEST_F(MoviePlayerTest, ATransportStreamShowsThePictureOfASeekAndOfAResume) {
  const auto path = (folder / "two.ts").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x90:r=25:d=2", "-f", "lavfi", "-i", "sine=duration=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-c:a", "aac", "-f", "mpegts", path}));
  devserver::DevServer server;
  server.route("/two.ts", devserver::answers::ranged(bytesOf(path)));
  ASSERT_TRUE(server.start());
  constexpr double kTarget = 1;
  const struct { const char* name; bool resume; std::string url; } cases[] = {
      {"a seek in the file", false, path},
      {"a resume in the file", true, path},
      {"a seek over HTTP", false, server.url("/two.ts")},
      {"a resume over HTTP", true, server.url("/two.ts")},
  };
  for (const auto& c : cases) {
    open(c.url);
    if (c.resume) player->setInitialPlaybackTime(kTarget);
    prepare();
    const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
    ASSERT_TRUE(view);
    if (!c.resume) {
      settle();
      player->setCurrentPlaybackTime(kTarget);
    }
    const std::size_t before = c.resume ? 0 : view->picturesShown();
    player->play();
    loop->runUntilTrue(
        [&] { return view->picturesShown() > before || player->currentPlaybackTime() > kTarget + 0.5 || finished(); },
        120);
    EXPECT_GT(view->picturesShown(), before) << c.name << ": no picture came";
    EXPECT_NEAR(view->shownSeconds(), kTarget, 0.1) << c.name;
    EXPECT_LE(player->currentPlaybackTime(), kTarget + 0.5) << c.name;
    EXPECT_FALSE(finished()) << c.name << ": " << (errors.empty() ? "" : errors.back());
  }
}

// The main loop is handed pictures ready to show: the decoding scales and turns them to the size the
// view shows them at, at every speed, and again after the view changes size. Only the picture on
// screen when the size changes is converted on the main thread. The main thread is held busy as the
// movie opens, as a loaded machine holds it: the first pictures decoded before it learns the movie's
// size still come ready.
TEST_F(MoviePlayerTest, PicturesComeReadyAtTheSizeTheViewShowsThem) {
  open(video("unit.mp4", 6));
  const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
  ASSERT_TRUE(view);
  view->setFrame(pf::Rect(0, 0, 480, 270));
  player->prepareToPlay();
  pf::RunLoop::main()->post([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  prepare();
  settle();
  const struct { double speed; double width; } cases[] = {{1, 480}, {2, 480}, {1, 200}, {0.5, 200}};
  double width = 480;
  for (const auto& c : cases) {
    std::size_t convertedBefore = view->picturesConverted();
    if (c.width != width) {
      width = c.width;
      view->setFrame(pf::Rect(0, 0, width, width * 9 / 16));
      view->layoutSubviews();
      EXPECT_EQ(view->picturesConverted(), convertedBefore + 1) << "the picture shown, at the new size";
      convertedBefore = view->picturesConverted();
    }
    player->setPlaybackSpeed(c.speed);
    player->play();
    const std::size_t shownBefore = view->picturesShown();
    runFor(1.55);
    player->pause();
    EXPECT_GT(view->picturesShown(), shownBefore + 5) << c.speed << "x";
    EXPECT_EQ(view->picturesConverted(), convertedBefore) << c.speed << "x at " << width;
    EXPECT_EQ(shownSecond(), colourOf(static_cast<int>(player->currentPlaybackTime()))) << c.speed << "x";
    const auto image = view->subviews().back()->layer()->contents();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap()->width(), static_cast<int>(width * pf::Screen::mainScreen().scale()));
    player->setCurrentPlaybackTime(0);
    settle();
  }
}

// A fragmented MP4 whose fragments say they start near 2^62 ticks: seeks anywhere, however far, come
// back with an answer and no overflow (the sanitizer build stops on one).
TEST_F(MoviePlayerTest, ASeekNearTheEndOfTimeDoesNotOverflow) {
  const auto fragmented = (folder / "fragmented.mp4").string();
  ASSERT_TRUE(ffmpeg(
      {"-i", video("unit.mp4", 4), "-c", "copy", "-movflags", "frag_keyframe+empty_moov", fragmented}));
  std::string bytes = bytesOf(fragmented);
  int patched = 0;
  for (auto at = bytes.find("tfdt"); at != std::string::npos && at + 16 <= bytes.size();
       at = bytes.find("tfdt", at + 16)) {
    std::uint64_t start = 0;
    for (int i = 0; i < 8; ++i) start = start << 8 | static_cast<unsigned char>(bytes[at + 8 + i]);
    start += (std::uint64_t{1} << 62) - 200000;
    for (int i = 7; i >= 0; --i, start >>= 8) bytes[at + 8 + i] = static_cast<char>(start & 0xff);
    ++patched;
  }
  ASSERT_GT(patched, 0);
  const auto path = write("late.mp4", bytes);
  auto source = pf::MediaSource::forUrl(path, 5);
  ASSERT_TRUE(source);
  pf::Demuxer demuxer(*source);
  ASSERT_TRUE(demuxer.open()) << demuxer.error();
  for (const double to : {0.0, 2.0, 4.5e14, 9.1e14, 1e15, 1e300, std::numeric_limits<double>::max()}) {
    if (!demuxer.seek(to)) EXPECT_FALSE(demuxer.error().empty()) << to;
  }
  // The player over it: plays, seeks to its far end, and ends one way or the other.
  open(path);
  player->play();
  ASSERT_TRUE(
      loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
  runFor(1);
  player->setCurrentPlaybackTime(std::numeric_limits<double>::max());
  settle();
  player->play();
  EXPECT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120));
}

// A phone's track says in its display matrix how its pictures turn: they show turned (and mirrored)
// as it says, in the turned aspect, the first picture and those made on the decoding thread while it
// plays. The picture: blue top left, green top right, red below.
TEST_F(MoviePlayerTest, PicturesShowTurnedAsTheTrackSays) {
  const auto plain = (folder / "plain.mp4").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                      "color=c=red:s=160x90:r=10:d=2,drawbox=x=0:y=0:w=80:h=45:c=blue:t=fill,"
                      "drawbox=x=80:y=0:w=80:h=45:c=green:t=fill",
                      "-c:v", "libx264", "-pix_fmt", "yuv420p", plain}));
  const std::string bytes = bytesOf(plain);
  const auto tkhd = bytes.find("tkhd");
  ASSERT_NE(tkhd, std::string::npos);
  const std::size_t matrixAt = tkhd + (bytes[tkhd + 4] == 1 ? 56 : 44);
  // Turned clockwise by the angle, then mirrored left to right; quadrants top left, top right,
  // bottom left, bottom right as shown. 90 is how a phone held upright records.
  const struct {
    double angle;
    bool mirrored;
    bool upright;
    std::string quadrants;
  } cases[] = {{0, false, false, "bgrr"},   {90, false, true, "rbrg"}, {-90, false, true, "grbr"},
               {180, false, false, "rrgb"}, {0, true, false, "gbrr"},  {-90, true, true, "rgrb"}};
  for (const auto& c : cases) {
    std::int32_t matrix[9];
    av_display_rotation_set(matrix, c.angle);
    av_display_matrix_flip(matrix, c.mirrored, 0);
    std::string turned = bytes;
    for (int i = 0; i < 9; ++i)
      for (int b = 0; b < 4; ++b)
        turned[matrixAt + i * 4 + b] =
            static_cast<char>(static_cast<std::uint32_t>(matrix[i]) >> (24 - 8 * b));
    const std::string name = std::to_string(static_cast<int>(c.angle)) + (c.mirrored ? " mirrored" : "");
    open(write("turned.mp4", turned));
    prepare();
    settle();
    const auto picture = player->view()->subviews().back();
    ASSERT_FALSE(picture->isHidden()) << name;
    EXPECT_EQ(picture->frame().height() > picture->frame().width(), c.upright) << name;
    EXPECT_NEAR(std::max(picture->frame().width(), picture->frame().height()) /
                    std::min(picture->frame().width(), picture->frame().height()),
                16.0 / 9, 0.05)
        << name;
    const auto quadrants = [&picture] {
      const pf::Bitmap& bitmap = *picture->layer()->contents()->bitmap();
      std::string seen;
      for (const auto& [x, y] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        const pf::Pixel p =
            bitmap.pixel(static_cast<int>(bitmap.width() * x), static_cast<int>(bitmap.height() * y));
        seen += p.red > 150 && p.green < 80                 ? 'r'
                : p.green > 80 && p.red < 80 && p.blue < 80 ? 'g'
                : p.blue > 150                              ? 'b'
                                                            : '?';
      }
      return seen;
    };
    EXPECT_EQ(quadrants(), c.quadrants) << name << ", the first picture";
    const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
    ASSERT_TRUE(view);
    // Past the few queued before the view told its size, the pictures come made on the decoding thread.
    const std::size_t shown = view->picturesShown();
    player->play();
    runFor(1.5);
    EXPECT_GT(view->picturesShown(), shown + 5) << name;
    EXPECT_EQ(quadrants(), c.quadrants) << name << ", playing";
    player.reset();
  }
}

// Pixels that are not square show at their shape: 640x360 at 4:3 pixels is as wide as 853x360.
TEST_F(MoviePlayerTest, PicturesShowAtTheShapeOfTheirPixels) {
  const struct {
    const char* pixels;
    double width, height;
  } cases[] = {{"1/1", 320, 180}, {"4/3", 320, 135}, {"1/2", 213.33, 240}};
  for (const auto& c : cases) {
    const auto path = (folder / "unit.mp4").string();
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", std::string("color=c=red:s=640x360:r=10:d=1,setsar=") + c.pixels,
                        "-c:v", "libx264", "-pix_fmt", "yuv420p", path}));
    open(path);
    prepare();
    settle();
    const auto picture = player->view()->subviews().back();
    ASSERT_FALSE(picture->isHidden()) << c.pixels;
    EXPECT_NEAR(picture->frame().width(), c.width, 0.5) << c.pixels;
    EXPECT_NEAR(picture->frame().height(), c.height, 0.5) << c.pixels;
    player.reset();
  }
}

// A file whose headers say it lasts 49 days and holds 8 s: the length the player tells and the end
// are the streams' own, the header's never shown.
TEST_F(MoviePlayerTest, AHeaderThatSaysMoreThanTheFileHoldsIsNotBelieved) {
  const std::string movie = bytesOf(video("unit.mp4", 8));
  // Sets the length of every box of the kind (a movie or media header) to the seconds in its ticks.
  const auto lie = [](std::string bytes, const std::string& box, double seconds) {
    for (auto at = bytes.find(box); at != std::string::npos; at = bytes.find(box, at + 4)) {
      const bool wide = bytes[at + 4] == 1;
      const std::size_t scaleAt = at + (wide ? 24 : 16);
      std::uint64_t scale = 0;
      for (int i = 0; i < 4; ++i) scale = scale << 8 | static_cast<unsigned char>(bytes[scaleAt + i]);
      std::uint64_t ticks = static_cast<std::uint64_t>(seconds * static_cast<double>(scale));
      if (!wide) ticks = std::min<std::uint64_t>(ticks, 0xfffffff0u);
      const int width = wide ? 8 : 4;
      for (int i = width - 1; i >= 0; --i, ticks >>= 8)
        bytes[scaleAt + 4 + i] = static_cast<char>(ticks & 0xff);
    }
    return bytes;
  };
  const double days49 = 49 * 86400.0;
  // A Matroska file's only length is its header's (a float of milliseconds): its streams say none.
  const auto matroska = (folder / "unit.mkv").string();
  EXPECT_TRUE(ffmpeg({"-i", (folder / "unit.mp4").string(), "-c", "copy", matroska}));
  std::string longMatroska = bytesOf(matroska);
  const auto length = longMatroska.find("\x44\x89\x88");
  ASSERT_NE(length, std::string::npos);
  const double milliseconds = days49 * 1000;
  std::uint64_t word;
  std::memcpy(&word, &milliseconds, sizeof word);
  for (int i = 7; i >= 0; --i, word >>= 8) longMatroska[length + 3 + i] = static_cast<char>(word & 0xff);
  // Without its index of key frames (renamed to an element no reader knows): from the key frames
  // found while opening.
  std::string unindexed = longMatroska;
  for (auto at = unindexed.find("\x1C\x53\xBB\x6B"); at != std::string::npos;
       at = unindexed.find("\x1C\x53\xBB\x6B", at))
    unindexed[at + 3] = '\x6C';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"movie header", lie(movie, "mvhd", days49)},
      {"matroska", longMatroska},
      {"matroska without index", unindexed},
  };
  for (const auto& c : cases) {
    open(write(std::string("long-") + c.name, c.bytes));
    std::vector<double> told;
    auto lengths = pf::NotificationCenter::defaultCenter().addObserver(
        MoviePlayerController::kDurationAvailableNotification, player.get(),
        [&](const pf::Notification&) { told.push_back(player->duration()); });
    prepare();
    settle();
    EXPECT_NEAR(player->duration(), 8, 0.15) << c.name;
    EXPECT_LT(told.front(), 9) << c.name << ": the header's length was shown";
    player->play();
    ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << c.name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0")
        << c.name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(player->currentPlaybackTime(), player->duration()) << c.name;
    EXPECT_EQ(shownSecond(), colourOf(7)) << c.name;
    player.reset();
  }
}

// Hostile files end in a playback error that says why, within about 300 MB above what the process
// used before: pictures far larger than a movie's (also where only the pictures' own headers say so),
// a fragment that claims 84 million samples, more streams than a movie has. The FLV's decoder zeroes
// tables for its claimed size at every picture it is shown: either the pictures' size refuses it or
// the opening's own CPU budget stops it, and the reason says which. What that costs in CPU is mostly
// page faults, which a loaded machine multiplies: it is a figure of bench/hostile_movie_bench.
TEST_F(MoviePlayerTest, HostileFilesFailWithinBoundedMemory) {
  const auto big = (folder / "big.mp4").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=8192x4608:r=10:d=0.2", "-c:v", "libx264",
                      "-preset", "ultrafast", big}));
  const auto fragmented = (folder / "fragmented.mp4").string();
  ASSERT_TRUE(ffmpeg(
      {"-i", video("unit.mp4", 2), "-c", "copy", "-movflags", "frag_keyframe+empty_moov", fragmented}));
  std::string manySamples = bytesOf(fragmented);
  const auto trun = manySamples.find("trun");
  ASSERT_NE(trun, std::string::npos);
  const std::uint32_t claimed = 84'000'000;
  for (int i = 0; i < 4; ++i) manySamples[trun + 8 + i] = static_cast<char>(claimed >> (24 - 8 * i));
  const struct {
    const char* name;
    std::string path;
    const char* why;
    const char* orWhy;
  } cases[] = {
      {"pictures of 8192x4608", big, "8192x4608", nullptr},
      {"84 million samples", write("many.mp4", manySamples), "more memory or streams than any movie needs",
       nullptr},
      {"3 KB of FLV that claim 8216x25185", tallPictures(), "larger than the player shows",
       "takes more work to read than any movie's"},
      {"40 streams", manyStreams(), "more memory or streams than any movie needs", nullptr},
  };
  const auto peakKilobytes = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  for (const auto& c : cases) {
    const long before = peakKilobytes();
    open(c.path);
    player->play();
    ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << c.name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 1") << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    const bool saysWhy = errors.front().find(c.why) != std::string::npos ||
                         (c.orWhy && errors.front().find(c.orWhy) != std::string::npos);
    EXPECT_TRUE(saysWhy) << c.name << ": " << errors.front();
    EXPECT_LT(peakKilobytes() - before, 300 * 1024) << c.name << ": kilobytes above the peak before";
    player.reset();
  }
}

// Reads a file in pieces of 32 bytes, each costing the reading thread some CPU: what a header made to keep
// the libraries busy costs them.
class CostlySource : public pf::MediaSource {
 public:
  CostlySource(std::unique_ptr<pf::MediaSource> file, double cpuPerRead) : file_(std::move(file)), cost_(cpuPerRead) {}
  long long readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) override {
    const double until = threadCpu() + cost_;
    while (threadCpu() < until) {
    }
    return file_->readAt(offset, buffer, std::min<std::size_t>(size, 32));
  }
  std::optional<std::int64_t> size() const override { return file_->size(); }
  bool isStream() const override { return false; }

 private:
  static double threadCpu() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  std::unique_ptr<pf::MediaSource> file_;
  double cost_;
};

// Opening stops once it has taken about a second of the thread's CPU, with an error that says so; a
// movie that opens within it opens.
TEST_F(MoviePlayerTest, OpeningStopsAfterASecondOfWork) {
  const auto path = video("unit.mp4", 4);
  const struct {
    double cpuPerRead;
    bool opens;
  } cases[] = {{0, true}, {0.1, false}};
  for (const auto& c : cases) {
    CostlySource source(pf::MediaSource::forUrl(path, 5), c.cpuPerRead);
    pf::Demuxer demuxer(source);
    EXPECT_EQ(demuxer.open(), c.opens) << c.cpuPerRead << ": " << demuxer.error();
    if (!c.opens) EXPECT_NE(demuxer.error().find("more work to read than any movie"), std::string::npos) << demuxer.error();
  }
}

// Streams are read in byte ranges: a file whose index follows its media opens, and seeks land on
// the picture of the time.
TEST_F(MoviePlayerTest, AStreamIsReadInRangesAndSeeks) {
  for (const bool indexAtEnd : {false, true}) {
    devserver::DevServer server;
    server.route("/unit.mp4", devserver::answers::ranged(bytesOf(video("unit.mp4", 20, indexAtEnd, true))));
    ASSERT_TRUE(server.start());
    open(server.url("/unit.mp4"));
    player->play();
    ASSERT_TRUE(loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
    ASSERT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
    EXPECT_NEAR(player->duration(), 20, 0.1);
    runFor(1.5);
    EXPECT_EQ(shownSecond(), colourOf(1)) << indexAtEnd;
    player->setCurrentPlaybackTime(15.5);
    runFor(1);
    EXPECT_EQ(shownSecond(), colourOf(16)) << indexAtEnd;
    bool rangedBeyondStart = false;
    for (const auto& request : server.requests()) {
      const auto range = request.header("Range");
      ASSERT_TRUE(range.has_value()) << "a request without a range";
      rangedBeyondStart |= *range != "bytes=0-";
    }
    if (indexAtEnd) EXPECT_TRUE(rangedBeyondStart) << "the index was not read where it lies";
    player.reset();
  }
}

// Playing through a stream asks for piece after piece on the connection the server keeps; a server
// that closes it after each answer still plays the movie to its end.
TEST_F(MoviePlayerTest, AStreamPlaysThroughOnTheConnectionTheServerKeeps) {
  demovideo::VideoPlan plan;
  plan.title = "pieces";
  plan.seconds = 20;
  plan.width = 640;  // big enough for several pieces
  plan.height = 360;
  plan.sound = true;
  const auto path = (folder / "unit.mp4").string();
  std::string problem;
  ASSERT_TRUE(demovideo::DemoVideoWriter::write(plan, path, &problem)) << problem;
  const std::string movie = bytesOf(path);
  const struct {
    const char* name;
    devserver::Handler handler;
    bool kept;
  } cases[] = {
      {"kept alive", devserver::answers::ranged(movie), true},
      {"closed after each answer", devserver::answers::ranged(movie, {{"Connection", "close"}}), false},
  };
  for (const auto& c : cases) {
    devserver::DevServer server;
    server.route("/unit.mp4", c.handler);
    ASSERT_TRUE(server.start());
    open(server.url("/unit.mp4"));
    player->play();
    ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 60)) << c.name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0")
        << c.name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(shownSecond(), colourOf(19)) << c.name;
    const int requests = static_cast<int>(server.requests().size());
    EXPECT_GE(requests, 3) << c.name << ": too few pieces to show anything (" << movie.size() << " bytes)";
    EXPECT_EQ(server.connectionCount(), c.kept ? 1 : requests) << c.name;
    player.reset();
  }
}

// Streams take the route every other call takes: the proxy of the settings with its credentials.
TEST_F(MoviePlayerTest, AStreamPlaysThroughTheProxiesOfTheSettings) {
  devserver::DevServer origin;
  origin.route("/unit.mp4", devserver::answers::ranged(bytesOf(video("unit.mp4", 6))));
  ASSERT_TRUE(origin.start());
  devserver::SocksServer socks;
  ASSERT_TRUE(socks.start("learner", "secret"));
  pf::ProxySettings::setCurrent(std::make_shared<pf::ProxySettings>(std::map<std::string, std::string>{
      {"http_proxy", "socks5://learner:secret@127.0.0.1:" + std::to_string(socks.port())}}));
  open("http://courses.test:" + std::to_string(origin.port()) + "/unit.mp4");
  player->play();
  ASSERT_TRUE(loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
  ASSERT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
  runFor(3.5);
  EXPECT_EQ(shownSecond(), colourOf(3));
  EXPECT_EQ(socks.users(), std::vector<std::string>(socks.users().size(), "learner"));
  ASSERT_FALSE(socks.targets().empty());
  EXPECT_EQ(socks.targets().front(), "courses.test:" + std::to_string(origin.port()));

  // An HTTP proxy that asks for credentials: the ones in its address answer the challenge.
  devserver::DevServer proxy;
  const std::string movie = bytesOf(video("unit.mp4", 6));
  const auto challenge = devserver::answers::proxyBasicChallenge("Gate", "pu", "pp", "");
  proxy.route("http://gate.test/*", [challenge, movie](devserver::Exchange& exchange) {
    if (!exchange.request().header("Proxy-Authorization")) return challenge(exchange);
    devserver::answers::ranged(movie)(exchange);
  });
  ASSERT_TRUE(proxy.start());
  pf::ProxySettings::setCurrent(std::make_shared<pf::ProxySettings>(std::map<std::string, std::string>{
      {"http_proxy", "http://pu:pp@127.0.0.1:" + std::to_string(proxy.port())}}));
  open("http://gate.test/unit.mp4");
  player->play();
  ASSERT_TRUE(loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
  ASSERT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
  runFor(4.5);
  EXPECT_EQ(shownSecond(), colourOf(4));
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests().front().header("Proxy-Authorization"), std::nullopt) << "sent before being asked";
  EXPECT_EQ(proxy.requests().back().header("Proxy-Authorization"), "Basic cHU6cHA=");
}

// Whatever breaks, playback ends with the finish notification, reason "playback error" and an error
// that says why; nothing hangs past the stream's time-out.
TEST_F(MoviePlayerTest, BadInputEndsInAPlaybackErrorThatSaysWhy) {
  MoviePlayerController::setStreamTimeout(1);
  const std::string movie = bytesOf(video("good.mp4", 8));
  const std::string indexAtEnd = bytesOf(video("late.mp4", 8, true));
  const std::string withSoundBytes = bytesOf(withSound("sound.mp4", 8, 8));
  std::string unknownCodec = movie;
  for (auto at = unknownCodec.find("avc1"); at != std::string::npos; at = unknownCodec.find("avc1", at))
    unknownCodec.replace(at, 4, "zzzz");
  std::string corrupt = movie;
  for (std::size_t i = 40; i < 4000 && i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(i * 7);
  devserver::DevServer server;
  server.route("/missing.mp4", devserver::answers::text(404, "no such file\n"));
  server.route("/broken.mp4", devserver::answers::text(500, "server error\n"));
  server.route("/stalls.mp4", devserver::answers::stall(20));
  server.route("/cut.mp4", devserver::answers::resetMidBody(movie, movie.size() * 2 / 5,
                                                            {{"Content-Type", "video/mp4"}}));
  server.route("/dries.mp4", devserver::answers::stallMidBody(movie, movie.size() * 2 / 5, 20));
  ASSERT_TRUE(server.start());
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"truncated file", write("truncated.mp4", movie.substr(0, movie.size() * 3 / 5))},
      {"truncated file with sound",
       write("cut-sound.mp4", withSoundBytes.substr(0, withSoundBytes.size() * 3 / 5))},
      {"truncated file with its index at the end",
       write("late-cut.mp4", indexAtEnd.substr(0, indexAtEnd.size() / 2))},
      {"corrupt file", write("corrupt.mp4", corrupt)},
      {"bytes that are no video", write("notes.mp4", std::string(5000, 'x') + "hello")},
      {"empty file", write("empty.mp4", "")},
      {"unsupported codec", write("odd.mp4", unknownCodec)},
      {"missing file", "file://" + (folder / "nothing.mp4").string()},
      {"404", server.url("/missing.mp4")},
      {"500", server.url("/broken.mp4")},
      {"server that stalls", server.url("/stalls.mp4")},
      {"stream cut in the middle", server.url("/cut.mp4")},
      {"stream that runs dry", server.url("/dries.mp4")},
      {"unknown scheme", "ftp://127.0.0.1/unit.mp4"},
  };
  for (const auto& c : cases) {
    open(c.url);
    player->play();
    EXPECT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << c.name;
    runFor(1);
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 1") << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors.front().find("The movie cannot be played: "), std::string::npos) << c.name << ": " << errors.front();
    EXPECT_EQ(player->playbackState(), State::Stopped) << c.name;
    EXPECT_FALSE(player->isPreparedToPlay()) << c.name;
    player.reset();
  }
}

// On the real clock a stream that runs dry shows "stalled", the time standing, and plays on when
// its bytes come again.
TEST_F(MoviePlayerTest, AStallShowsAndPlaysOnByItself) {
  pf::Clock::install(nullptr);
  demovideo::VideoPlan plan;
  plan.title = "stall";
  plan.seconds = 6;
  plan.width = 640;  // big enough for more than one piece
  plan.height = 360;
  plan.sound = false;
  const auto path = (folder / "unit.mp4").string();
  std::string problem;
  ASSERT_TRUE(demovideo::DemoVideoWriter::write(plan, path, &problem)) << problem;
  const auto ranged = devserver::answers::ranged(bytesOf(path));
  auto heldOnce = std::make_shared<std::atomic<bool>>(false);
  devserver::DevServer server;
  // The first piece comes at once; the next one the first time after a pause.
  server.route("/unit.mp4", [ranged, heldOnce](devserver::Exchange& exchange) {
    const auto range = exchange.request().header("Range").value_or("");
    if (range.rfind("bytes=0-", 0) != 0 && !heldOnce->exchange(true)) exchange.pause(2.5);
    ranged(exchange);
  });
  ASSERT_TRUE(server.start());
  open(server.url("/unit.mp4"));
  double stalledAt = -1;  // the movie time of the last stall
  auto stalls = pf::NotificationCenter::defaultCenter().addObserver(
      MoviePlayerController::kLoadStateDidChangeNotification, player.get(), [&](const pf::Notification&) {
        if (player->loadState() == MoviePlayerController::kLoadStateStalled) stalledAt = player->currentPlaybackTime();
      });
  player->play();
  ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << "never ended";
  EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0") << (errors.empty() ? "" : errors.back());
  const auto stalled = std::find(events.begin(), events.end(), "LoadStateDidChangeNotification 4");
  ASSERT_NE(stalled, events.end()) << "no stall shown";
  EXPECT_NE(std::find(stalled, events.end(), "LoadStateDidChangeNotification 3"), events.end()) << "never resumed";
  EXPECT_GT(stalledAt, 0.3) << "no stall where the bytes ran out";
  EXPECT_EQ(shownSecond(), colourOf(5));
}

// On the real clock the pictures of a seek's time take a moment to decode; a local file never runs
// dry, so it shows no stall meanwhile.
TEST_F(MoviePlayerTest, SeeksInALocalFileShowNoStall) {
  pf::Clock::install(nullptr);
  demovideo::VideoPlan plan;
  plan.title = "local";
  plan.seconds = 6;
  plan.width = 640;  // slow enough to decode that a tick comes before the seek's picture
  plan.height = 360;
  plan.sound = false;
  const auto path = (folder / "unit.mp4").string();
  std::string problem;
  ASSERT_TRUE(demovideo::DemoVideoWriter::write(plan, path, &problem)) << problem;
  open(path);
  player->play();
  ASSERT_TRUE(
      loop->runUntilTrue([&] { return player->playbackState() == State::Playing || finished(); }, 120));
  for (int i = 0; i < 20; ++i) {
    player->setCurrentPlaybackTime(0.9 + (i % 4));  // nine pictures past a key frame
    runFor(0.12);
  }
  EXPECT_FALSE(finished()) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(std::count(events.begin(), events.end(), "LoadStateDidChangeNotification 4"), 0)
      << "stalls shown";
}

// The demo tone (amplitude 0.2) beeps at 880 Hz for the first tenth of each second, over 330 Hz: the
// starts of the beeps in the heard sound, in hundredths of a second (loud 10 ms windows with many zero
// crossings).
// The codec rings past the tone's abrupt end: only the first `seconds` are looked at.
std::vector<int> beepStarts(const std::vector<float>& sound, double seconds) {
  constexpr std::size_t kWindow = TestSpeaker::kRate / 100;
  const auto end = std::min(sound.size(), static_cast<std::size_t>(seconds * TestSpeaker::kRate));
  std::vector<int> starts;
  bool high = false;
  for (std::size_t at = 0; at + kWindow <= end; at += kWindow) {
    int crossings = 0;
    float loudest = 0;
    for (std::size_t i = at + 1; i < at + kWindow; ++i) {
      crossings += (sound[i - 1] < 0) != (sound[i] < 0);
      loudest = std::max(loudest, std::abs(sound[i]));
    }
    // 880 Hz crosses about 17.6 times in 10 ms, 330 Hz 6.6; the codec's near-silence more often.
    const bool beep = crossings > 12 && loudest > 0.1f;
    if (beep && !high) starts.push_back(static_cast<int>(at / kWindow));
    high = beep;
  }
  return starts;
}

// Fault caught: the decoded sound a device had no room for was dropped, so about half of it was
// lost and the beeps of each second came twice a second. Whatever the device's buffer, every
// sample reaches it once, in order, stamped with its movie time, from the start and after a seek.
TEST_F(MoviePlayerTest, EverySampleOfTheSoundReachesTheDeviceInOrder) {
  TestSpeaker* speaker = nullptr;
  pf::AudioOutput::setFactory([&speaker] {
    auto made = std::make_unique<TestSpeaker>();
    speaker = made.get();
    return made;
  });
  open(video("tone.mp4", 4, false, true));
  prepare();
  ASSERT_TRUE(speaker);
  const auto playAll = [&] {
    std::vector<float> heard;
    for (;;) {
      settle();
      const auto played = speaker->play();
      if (played.empty()) return heard;
      heard.insert(heard.end(), played.begin(), played.end());
    }
  };
  const auto writesFollowOn = [&] {
    const auto writes = speaker->writes();
    for (std::size_t i = 1; i < writes.size(); ++i)
      if (std::abs(writes[i - 1].seconds + static_cast<double>(writes[i - 1].frames) / TestSpeaker::kRate -
                   writes[i].seconds) > 0.002)
        return false;
    return !writes.empty();
  };

  const auto whole = playAll();
  EXPECT_NEAR(static_cast<double>(whole.size()) / TestSpeaker::kRate, 4.0, 0.05);
  EXPECT_TRUE(writesFollowOn()) << "a write's time does not follow on from the one before";
  const auto beeps = beepStarts(whole, 3.95);
  ASSERT_EQ(beeps.size(), 4u) << "one beep a second: " << ::testing::PrintToString(beeps);
  for (int second = 0; second < 4; ++second) EXPECT_NEAR(beeps[second], second * 100, 2) << second;

  player->setCurrentPlaybackTime(2.5);
  const auto after = playAll();
  ASSERT_FALSE(speaker->writes().empty());
  const double start = speaker->writes().front().seconds;
  EXPECT_NEAR(start, 2.5, 0.05) << "the sound does not start at the seek";
  EXPECT_NEAR(static_cast<double>(after.size()) / TestSpeaker::kRate, 4.0 - start, 0.05);
  EXPECT_TRUE(writesFollowOn());
  EXPECT_EQ(beepStarts(after, 3.95 - start), std::vector<int>{static_cast<int>(std::lround((3.0 - start) * 100))});
}

// Fault caught: a seek left the old time's sound in the device until the decoding thread came to
// it, so the clock, which follows the sound, read the old time meanwhile (in the window a seek back
// from the end stood still, silent).
TEST_F(MoviePlayerTest, ASeekWhilePlayingSilencesTheOldTimeAtOnce) {
  pf::AudioOutput::setFactory([] { return std::make_unique<TestSpeaker>(); });
  open(video("tone.mp4", 4, false, true));
  prepare();
  settle();
  player->play();
  EXPECT_EQ(player->currentPlaybackTime(), 0) << "the waiting sound leads the clock";
  for (const double to : {2.5, 0.5}) {
    player->setCurrentPlaybackTime(to);
    // The decoding thread may already have written the new time's first sound, which starts at its
    // frame's time, a few milliseconds from the seek.
    EXPECT_NEAR(player->currentPlaybackTime(), to, 0.05) << "the old sound told the time";
    settle();
    EXPECT_NEAR(player->currentPlaybackTime(), to, 0.05) << "the new sound tells the time";
  }
}

// Zero crossings a second of the sound: twice its pitch, for a tone.
double crossingsPerSecond(const std::vector<float>& sound) {
  int crossings = 0;
  for (std::size_t i = 1; i < sound.size(); ++i) crossings += (sound[i - 1] < 0) != (sound[i] < 0);
  return sound.empty() ? 0 : crossings * static_cast<double>(TestSpeaker::kRate) / static_cast<double>(sound.size());
}

// Faults caught: the sound paused at any speed but 1x, or resampled (the voice an octave up at 2x);
// the stretched sound stamped with 1x times, so the clock that follows it ran at half the speed;
// pictures skipped at 2x by a tick a frame. At every speed the 4 s tone plays in 4 s / speed, at the
// tone's own pitch, each second's beep 1 / speed apart, the writes' times following on at the speed.
TEST_F(MoviePlayerTest, EachSpeedPlaysTheSoundStretchedAtItsOwnPitch) {
  TestSpeaker* speaker = nullptr;
  pf::AudioOutput::setFactory([&speaker] {
    auto made = std::make_unique<TestSpeaker>();
    speaker = made.get();
    return made;
  });
  const auto path = video("tone.mp4", 4, false, true);
  double crossingsAt1x = 0;
  for (const double speed : {1.0, 2.0, 0.5, 1.5, 0.75, 1.25}) {
    const std::string name = std::to_string(speed) + "x";
    open(path);
    player->setPlaybackSpeed(speed);
    prepare();
    ASSERT_TRUE(speaker);
    std::vector<float> heard;
    for (;;) {
      settle();
      const auto played = speaker->play();
      if (played.empty()) break;
      heard.insert(heard.end(), played.begin(), played.end());
    }
    EXPECT_NEAR(static_cast<double>(heard.size()) / TestSpeaker::kRate, 4.0 / speed, 0.08) << name;
    const double crossings = crossingsPerSecond(heard);
    if (speed == 1) crossingsAt1x = crossings;
    EXPECT_NEAR(crossings, crossingsAt1x, crossingsAt1x * 0.06) << name << ": the pitch moved";
    // Slowed down, the stretching may dip inside a beep: a start soon after another is the same beep.
    std::vector<int> beeps;
    for (const int start : beepStarts(heard, 3.9 / speed))
      if (beeps.empty() || start - beeps.back() > 40 / speed) beeps.push_back(start);
    ASSERT_EQ(beeps.size(), 4u) << name << ": " << ::testing::PrintToString(beeps);
    for (int second = 0; second < 4; ++second) EXPECT_NEAR(beeps[second], second * 100 / speed, 3) << name;
    const auto writes = speaker->writes();
    for (std::size_t i = 1; i < writes.size(); ++i)
      ASSERT_NEAR(writes[i - 1].seconds + writes[i - 1].frames * speed / TestSpeaker::kRate, writes[i].seconds, 0.002)
          << name << ": write " << i;
    player.reset();
    speaker = nullptr;
  }
}

// Talks come as sound alone: m4a, mp3, an mp3 whose only picture is its cover. Each plays with the
// clock, pauses, seeks and ends as played through; the view shows the cover, or the title without one,
// and the sound of a seek's time reaches the device.
TEST_F(MoviePlayerTest, SoundAlonePlaysShowingItsCoverOrItsTitle) {
  const auto tone = (folder / "tone.wav").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", tone}));
  const auto cover = (folder / "cover.png").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", cover}));
  const auto made = [&](const std::string& name, std::vector<std::string> arguments) {
    const auto path = (folder / name).string();
    arguments.push_back(path);
    EXPECT_TRUE(ffmpeg(arguments)) << name;
    return path;
  };
  const struct {
    std::string path;
    bool covered;
  } cases[] = {
      {made("talk.m4a", {"-i", tone, "-c:a", "aac"}), false},
      {made("talk.mp3", {"-i", tone, "-c:a", "libmp3lame"}), false},
      {made("covered.mp3", {"-i", tone, "-i", cover, "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v",
                            "copy", "-disposition:v", "attached_pic", "-id3v2_version", "3"}),
       true},
  };
  for (const auto& c : cases) {
    const std::string name = std::filesystem::path(c.path).filename();
    open(c.path);
    player->setTitle("Talk on safety");
    prepare();
    EXPECT_TRUE(player->isSoundAlone()) << name;
    EXPECT_NEAR(player->duration(), 3, 0.1) << name;
    settle();
    const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->showsTitle(), !c.covered) << name;
    EXPECT_EQ(view->hasPicture(), c.covered) << name;
    if (c.covered) {
      const auto picture = player->view()->subviews().back();
      ASSERT_FALSE(picture->isHidden()) << name;
      const pf::Bitmap& bitmap = *picture->layer()->contents()->bitmap();
      const pf::Pixel p = bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
      EXPECT_TRUE(p.red > 200 && p.green < 60 && p.blue < 60) << name << ": the cover is not shown";
      EXPECT_NEAR(picture->frame().width() / picture->frame().height(), 64.0 / 48, 0.02) << name;
    }
    player->play();
    runFor(1.5);
    // The clock sums the run loop's steps: 1.5 s within rounding.
    EXPECT_NEAR(player->currentPlaybackTime(), 1.5, 1e-9) << name;
    player->pause();
    const double paused = player->currentPlaybackTime();
    runFor(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), paused) << name;
    player->setCurrentPlaybackTime(2.5);
    player->play();
    ASSERT_TRUE(loop->runUntilTrue([&] { return finished(); }, 120)) << name;
    EXPECT_EQ(events.back(), "PlaybackDidFinishNotification 0") << name << ": " << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(player->currentPlaybackTime(), player->duration()) << name;
    player.reset();
  }

  // On a sound device: the whole talk reaches it, and after a seek its sound from the seek's time.
  TestSpeaker* speaker = nullptr;
  pf::AudioOutput::setFactory([&speaker] {
    auto device = std::make_unique<TestSpeaker>();
    speaker = device.get();
    return device;
  });
  for (const auto& c : cases) {
    const std::string name = std::filesystem::path(c.path).filename();
    open(c.path);
    prepare();
    ASSERT_TRUE(speaker) << name;
    const auto playAll = [&] {
      std::size_t heard = 0;
      for (;;) {
        settle();
        const auto played = speaker->play();
        if (played.empty()) return static_cast<double>(heard) / TestSpeaker::kRate;
        heard += played.size();
      }
    };
    EXPECT_NEAR(playAll(), 3, 0.1) << name;
    player->setCurrentPlaybackTime(2);
    settle();
    ASSERT_FALSE(speaker->writes().empty()) << name;
    EXPECT_NEAR(speaker->writes().front().seconds, 2, 0.05) << name;
    EXPECT_NEAR(playAll(), 1, 0.1) << name;
    player.reset();
    speaker = nullptr;
  }
}

// Faults caught: the clock that stops following the sound at any speed but 1x; the movie's time and
// pictures not moving at the speed; a speed change that leaves the picture of another time.
// Faults caught: the clock running from play while the first picture is still being decoded (a
// large picture on a busy machine, or the seek a speed other than 1x starts with), so that picture is
// overtaken by the next and never shown; a picture skipped or shown twice on the way or at the end.
// Time passes as play begins, before any picture can come; looked at between ticks, each picture
// then shows once, in order. A jump while playing waits for its picture the same way.
TEST_F(MoviePlayerTest, EveryPictureOfTheMovieShowsOnceInOrderAtEachSpeed) {
  constexpr int kRate = 30;
  constexpr double kSeconds = 2;
  const auto path = (folder / "counted.mp4").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=" + std::to_string(kRate), "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=48000", "-t", std::to_string(kSeconds), "-c:v", "libx264",
                      "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", path}));
  for (const double speed : {1.0, 2.0}) {
    open(path);
    player->setPlaybackSpeed(speed);
    const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
    ASSERT_TRUE(view);
    bool late = false;
    const auto lateness = pf::NotificationCenter::defaultCenter().addObserver(
        MoviePlayerController::kPlaybackStateDidChangeNotification, player.get(), [&](const pf::Notification&) {
          if (late || player->playbackState() != State::Playing) return;
          late = true;
          clock->advance(0.2);
        });
    player->play();
    std::vector<int> shown;
    std::size_t counted = 0;
    // Steps shorter than the shortest tick, so no two pictures can show within one.
    for (int step = 0; step < 10000 && !finished(); ++step) {
      runFor(1.0 / 480);
      if (view->picturesShown() == counted) continue;
      counted = view->picturesShown();
      shown.push_back(static_cast<int>(std::lround(view->shownSeconds() * kRate)));
    }
    ASSERT_TRUE(late);
    ASSERT_TRUE(finished()) << speed << "x";
    std::vector<int> every(static_cast<std::size_t>(kSeconds * kRate));
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(shown, every) << "the pictures shown at " << speed << "x";
    EXPECT_EQ(view->picturesShown(), every.size()) << speed << "x";
  }
  // A jump while playing: the picture of the new time shows first, however late it comes.
  open(path);
  prepare();
  settle();
  player->play();
  runFor(0.5);
  player->setCurrentPlaybackTime(1);
  clock->advance(0.2);
  settle();
  const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
  EXPECT_DOUBLE_EQ(view->shownSeconds(), 1);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1);
}

TEST_F(MoviePlayerTest, TheClockAndThePicturesMoveAtTheSpeed) {
  open(video("unit.mp4", 12));
  prepare();
  settle();
  player->setPlaybackSpeed(2);
  player->play();
  runFor(2.5);
  EXPECT_NEAR(player->currentPlaybackTime(), 5, 1e-6);
  EXPECT_EQ(shownSecond(), colourOf(5));
  const auto view = std::dynamic_pointer_cast<pf::MovieView>(player->view());
  ASSERT_TRUE(view);
  const std::size_t shownBefore = view->picturesShown();
  runFor(2);
  EXPECT_GE(view->picturesShown() - shownBefore, 38u) << "40 pictures were due in 2 s at 2x";
  player->setPlaybackSpeed(0.5);
  settle();
  EXPECT_NEAR(player->currentPlaybackTime(), 9, 1e-6);
  EXPECT_EQ(shownSecond(), colourOf(9));
  runFor(2);
  EXPECT_NEAR(player->currentPlaybackTime(), 10, 1e-6);
  EXPECT_EQ(player->playbackSpeed(), 0.5);
  player->pause();
  player->setPlaybackSpeed(9);
  EXPECT_EQ(player->playbackSpeed(), 4) << "held within what the sound can be stretched to";
  runFor(1);
  EXPECT_NEAR(player->currentPlaybackTime(), 10, 1e-6);

  TestSpeaker* speaker = nullptr;
  pf::AudioOutput::setFactory([&speaker] {
    auto made = std::make_unique<TestSpeaker>();
    speaker = made.get();
    return made;
  });
  open(video("tone.mp4", 4, false, true));
  player->setPlaybackSpeed(2);
  prepare();
  settle();
  player->play();
  settle();
  ASSERT_TRUE(speaker);
  EXPECT_NEAR(player->currentPlaybackTime(), 0, 0.05);
  // The virtual clock stands still: only the sound's time moves the movie's, at two seconds a second.
  const std::size_t written = speaker->writes().size();
  speaker->play();
  settle();
  ASSERT_GT(speaker->writes().size(), written);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), speaker->writes()[written].seconds);
  EXPECT_NEAR(player->currentPlaybackTime(), 2.0 * TestSpeaker::kBufferFrames / TestSpeaker::kRate, 0.03);
}

// Faults caught: a subtitle track inside the file dropped by the demuxer; captions shown while off;
// a cue shown outside its time; text drawn without its outline (white on a light picture is lost);
// the caption placed off the picture when the view is turned. The caption's pixels are read back
// from the window, upright and turned a quarter as the course player shows it.
TEST_F(MoviePlayerTest, CaptionsShowAtTheirTimeOutlinedOverThePictureUprightAndTurned) {
  const auto subtitles = write("track.srt", "1\n00:00:01,000 --> 00:00:03,000\nInside the file\n");
  const auto path = (folder / "captioned.mp4").string();
  ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=0x3050C0:s=320x180:r=10:d=6", "-i", subtitles, "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", "-c:s", "mov_text", path}));
  for (const bool turned : {false, true}) {
    open(path);
    auto window = std::make_shared<pf::Window>(pf::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto view = player->view();
    if (turned) {
      view->setFrame(pf::Rect(0, 0, 480, 320));
      view->setTransform(pf::AffineTransform::makeRotation(std::numbers::pi / 2));
      view->setCenter({160, 240});
    } else {
      view->setFrame(pf::Rect(0, 0, 320, 480));
    }
    window->addSubview(view);
    prepare();
    settle();
    const auto movieView = std::dynamic_pointer_cast<pf::MovieView>(view);
    const auto caption = movieView->captionView();
    // Reads the caption's area in the window: how many pixels are white and how many black.
    const auto inks = [&] {
      pf::HeadlessHost host(window);
      const auto bitmap = host.render();
      const double scale = pf::Screen::mainScreen().scale();
      const pf::Rect area = caption->convertRectToView(caption->bounds(), nullptr);
      std::pair<int, int> counted{0, 0};
      for (int y = static_cast<int>(area.minY() * scale); y < static_cast<int>(area.maxY() * scale); ++y)
        for (int x = static_cast<int>(area.minX() * scale); x < static_cast<int>(area.maxX() * scale); ++x) {
          if (x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height()) continue;
          const pf::Pixel p = bitmap->pixel(x, y);
          counted.first += p.red > 225 && p.green > 225 && p.blue > 225;
          counted.second += p.red < 30 && p.green < 30 && p.blue < 30;
        }
      return counted;
    };
    const std::string how = turned ? "turned" : "upright";
    player->setCurrentPlaybackTime(2);
    settle();
    ASSERT_FALSE(player->captions().empty()) << how << ": the file's own track was not read";
    EXPECT_TRUE(caption->isHidden()) << how << ": shown while off";
    player->setCaptionsShown(true);
    EXPECT_EQ(caption->text(), "Inside the file") << how;
    const auto [white, black] = inks();
    EXPECT_GT(white, 40) << how << ": no text drawn";
    EXPECT_GT(black, 40) << how << ": no outline drawn";
    const pf::Rect area = caption->convertRectToView(caption->bounds(), nullptr);
    // Along the picture's lower edge: the window's bottom upright, its left side turned clockwise.
    if (turned) {
      EXPECT_LT(area.midX(), 80) << how;
      EXPECT_GT(area.height(), 200) << how;
    } else {
      EXPECT_GT(area.midY(), 240) << how;
      EXPECT_LT(area.maxY(), 480) << how;
    }
    player->setCurrentPlaybackTime(4);
    settle();
    EXPECT_EQ(caption->text(), "") << how << ": shown past its end";
    EXPECT_EQ(inks().first, 0) << how;

    pf::Captions beside = pf::Captions::parse("WEBVTT\n\n00:04.000 --> 00:05.000\nBeside the file\n");
    player->addCaptions(beside);
    EXPECT_EQ(caption->text(), "Beside the file") << how;
    view->removeFromSuperview();
  }
}

TEST_F(MoviePlayerTest, MusicVolumeStaysBetweenZeroAndOne) {
  auto& music = pf::MusicPlayerController::applicationMusicPlayer();
  const float before = music.volume();
  const struct { float asked, got; } cases[] = {{0.3f, 0.3f}, {1.5f, 1}, {-1, 0}};
  for (const auto& c : cases) {
    music.setVolume(c.asked);
    EXPECT_EQ(music.volume(), c.got);
  }
  music.setVolume(before);
}

}  // namespace
