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
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/LifeToken.h"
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
  std::optional<VideoFrame> takeDue(double seconds);
  void seek(double seconds);
  // The speed the sound is stretched to from the next seek on (the player seeks where it is).
  void setTempo(double tempo);
  // No picture waits and more will come: the screen is ahead of the decoding. Never for sound alone.
  bool isStarving() const;
  // The movie comes over the network (only a stream can run dry).
  bool isStream() const { return source_ && source_->isStream(); }
  // The sound's device, once opened; nullptr for a silent movie or host.
  AudioOutput* audio() const { return audioReady_ ? audio_.get() : nullptr; }

 private:
  struct Decoding;
  // The decoding thread.
  void run();
  std::optional<std::string> open(Decoding& d);
  std::optional<std::string> openSound(Decoding& d, bool hasPictures);
  Movie describe(Decoding& d);
  void decode(Decoding& d);
  bool step(Decoding& d, unsigned generation, bool videoRoom, std::vector<VideoFrame>& made);
  bool readPacket(Decoding& d);
  void fail(const std::string& why);
  bool audioRoom(const Decoding& d) const;
  // Under the lock.
  bool hasWork(const Decoding& d) const;
  void deliver(const Decoding& d, std::vector<VideoFrame>& made);
  void writeWaitingSound(Decoding& d, unsigned generation);
  void post(std::function<void()> task);
  void workGiven();

  std::string url_;
  double timeout_;
  Listener listener_;
  // Ended on the main thread by the destructor; the decoding thread only copies the watch taken
  // before it started, so the two never touch the same pointer.
  pf::LifeToken life_;
  const pf::LifeToken::Watch lifeWatch_ = life_.watch();
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  FrameQueue queue_{kQueuedPictures};
  std::optional<double> seekTarget_;
  double tempo_ = 1;
  unsigned generation_ = 0;
  bool stopping_ = false;
  bool ended_ = false;
  bool failed_ = false;
  bool arrivalPosted_ = false;
  bool soundAlone_ = false;
  std::optional<RunLoop::PendingWork> busy_;
  std::unique_ptr<MediaSource> source_;
  std::unique_ptr<AudioOutput> audio_;
  std::atomic<bool> audioReady_{false};
  std::unique_ptr<Decoding> decoding_;
  std::thread thread_;
};

}  // namespace pf
