#pragma once
// Decodes one movie on a thread of its own: opens the source and the container, then keeps a few
// pictures ahead of the screen in a frame queue (and the sound ahead in the audio output, when there
// is one), holding demuxed packets within a byte budget. The main thread takes the picture due at its
// time, asks for seeks (to the key frame before the time, decoding forward to the picture of that
// time) and hears of the opening, of new pictures and of a failure through the listener, on the main
// loop. While the thread has work the main loop's virtual clock stands still, so under test the
// picture shown at time t is the picture of time t.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/LifeToken.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Captions.h"
#include "platform/media/FrameQueue.h"
#include "platform/media/MediaSource.h"
#include "platform/media/PictureTurn.h"

namespace pf {

class AudioOutput;

class MovieDecoding {
 public:
  struct Movie {
    double duration = 0;
    int width = 0;
    int height = 0;
    // Seconds between pictures.
    double frameInterval = 0;
    PictureTurn turn;
    // The shape of a pixel, width over height (1 for square ones).
    double pixelAspect = 1;
    // False for sound alone, whose view shows the cover picture when the file carries one.
    bool hasPictures = true;
    VideoFrame cover;
  };
  // Called on the main loop, never after the decoding is gone.
  struct Listener {
    std::function<void(const Movie&)> opened;
    std::function<void()> picturesArrived;
    std::function<void(const std::string& why)> failed;
    // Cues of the movie's own subtitle track, as the reading reaches them.
    std::function<void(const std::vector<Captions::Cue>&)> captionsArrived;
  };
  static constexpr std::size_t kQueuedPictures = 4;
  static constexpr std::size_t kPacketBytes = 8u << 20;

  MovieDecoding(std::string url, double timeout, Listener listener);
  ~MovieDecoding();
  MovieDecoding(const MovieDecoding&) = delete;
  MovieDecoding& operator=(const MovieDecoding&) = delete;

  // Main thread.
  std::optional<VideoFrame> takeDue(double seconds) EXCLUDES(mutex_);
  void seek(double seconds) EXCLUDES(mutex_);
  // The pixels, before the turn, the screen shows pictures at: each picture is converted to them and
  // turned on the decoding thread, so the main thread only hands it on. 0 leaves it to the view.
  void setPictureSize(int width, int height) EXCLUDES(mutex_);
  // The speed the sound is stretched to from the next seek on (the player seeks where it is).
  void setTempo(double tempo) EXCLUDES(mutex_);
  // No picture waits and more will come: the screen is ahead of the decoding. Never for sound alone.
  bool isStarving() const EXCLUDES(mutex_);
  // The movie comes over the network (only a stream can run dry).
  bool isStream() const { return source_ && source_->isStream(); }
  // The sound's device, once opened; nullptr for a silent movie or host.
  AudioOutput* audio() const { return audioReady_ ? audio_.get() : nullptr; }

 private:
  struct Decoding;
  // The decoding thread.
  void run() EXCLUDES(mutex_);
  std::optional<std::string> open(Decoding& d);
  std::optional<std::string> openSound(Decoding& d, bool hasPictures);
  Movie describe(Decoding& d) EXCLUDES(mutex_);
  void decode(Decoding& d) EXCLUDES(mutex_);
  bool step(Decoding& d, unsigned generation, bool videoRoom, std::vector<VideoFrame>& made) EXCLUDES(mutex_);
  bool readPacket(Decoding& d);
  void fail(const std::string& why) EXCLUDES(mutex_);
  bool audioRoom(const Decoding& d) const;
  bool hasWorkLocked(const Decoding& d) const REQUIRES(mutex_);
  void deliverLocked(const Decoding& d, std::vector<VideoFrame>& made) REQUIRES(mutex_);
  void writeWaitingSound(Decoding& d, unsigned generation) EXCLUDES(mutex_);
  void post(std::function<void()> task);
  void workGivenLocked() REQUIRES(mutex_);

  std::string url_;
  double timeout_;
  Listener listener_;
  // Ended on the main thread by the destructor; the decoding thread only copies the watch taken
  // before it started, so the two never touch the same pointer.
  pf::LifeToken life_;
  const pf::LifeToken::Watch lifeWatch_ = life_.watch();
  mutable Mutex mutex_;
  std::condition_variable wake_;
  FrameQueue queue_ GUARDED_BY(mutex_){kQueuedPictures};
  std::optional<double> seekTarget_ GUARDED_BY(mutex_);
  double tempo_ GUARDED_BY(mutex_) = 1;
  int pictureWidth_ GUARDED_BY(mutex_) = 0;
  int pictureHeight_ GUARDED_BY(mutex_) = 0;
  unsigned generation_ GUARDED_BY(mutex_) = 0;
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool ended_ GUARDED_BY(mutex_) = false;
  bool failed_ GUARDED_BY(mutex_) = false;
  bool arrivalPosted_ GUARDED_BY(mutex_) = false;
  bool soundAlone_ GUARDED_BY(mutex_) = false;
  // Holds the main loop's virtual clock while the thread has work.
  std::optional<RunLoop::PendingWork> busy_ GUARDED_BY(mutex_);
  std::unique_ptr<MediaSource> source_;
  // Made on the decoding thread and published by audioReady_; the main thread reaches it only after.
  std::unique_ptr<AudioOutput> audio_;
  std::atomic<bool> audioReady_{false};
  std::unique_ptr<Decoding> decoding_;
  std::thread thread_;
};

}  // namespace pf
