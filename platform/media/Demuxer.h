#pragma once
// Splits a container read from a MediaSource into packets: opens it through a custom I/O context (the
// source's reads, its size for seeking, its cancel as the interrupt), finds the video and audio
// streams, gives their packets in file order and seeks to the key frame at or before a time. A file
// of sound alone (a talk) opens too, its cover picture apart from the video. Only the container
// formats course videos come in are opened, within bounds of memory and work whatever the bytes say.
// Used on one thread at a time.

#include <deque>
#include <memory>
#include <optional>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace pf {

class MediaSource;

class Demuxer {
 public:
  explicit Demuxer(MediaSource& source);
  ~Demuxer();
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // Reads the header; false with error() when the bytes are no movie or hold neither pictures nor sound.
  bool open();
  // Seconds from the container, or from its streams when they say they hold much less (a header that
  // lies); 0 when neither says.
  double duration() const;
  // Stream indexes, -1 when there is none. The cover is a still picture the file carries (a talk's
  // album art), never the video.
  int videoStream() const { return video_; }
  int audioStream() const { return audio_; }
  // A text subtitle track (captions inside the file).
  int subtitleStream() const { return subtitle_; }
  int coverStream() const { return cover_; }
  const AVStream* stream(int index) const;

  // Seconds from the container's start to the end of a packet read; nullopt when it bears no time.
  std::optional<double> endOf(const AVPacket& packet) const;

  // The container's start in a stream's time base: every time counts from it.
  std::int64_t startIn(const AVStream& stream) const;

  enum class Read { Packet, End, Failed };
  Read read(AVPacket* packet);
  // To the key frame at or before the time (seconds from the container's start) in the video stream,
  // or in the sound's when there is no video.
  bool seek(double seconds);
  const std::string& error() const { return error_; }

 private:
  static int readPacket(void* opaque, std::uint8_t* buffer, int size);
  static std::int64_t seekTo(void* opaque, std::int64_t offset, int whence);
  static int interrupted(void* opaque);
  std::string why(int code, const std::string& doing) const;
  bool openContainer();
  int findStreamInfo();
  void findStreams();
  Read readContainer(AVPacket* packet);
  bool seekOnce(double seconds);
  bool seekToStart();
  double secondsIn(const AVStream& stream, std::int64_t ticks) const;
  double streamsEnd() const;
  double readEnd();
  std::optional<double> readToKeyFrame();
  void dropPending();

  MediaSource& source_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  std::int64_t position_ = 0;
  // Packets read while looking for the key frame a seek lands on, handed out first; then how
  // the reading ended, when it did.
  std::deque<AVPacket*> pending_;
  std::optional<Read> pendingEnd_;
  // Where the last stretch of the streams ends, for a container whose streams do not say their lengths.
  double readEnd_ = 0;
  int video_ = -1;
  int audio_ = -1;
  int subtitle_ = -1;
  int cover_ = -1;
  // While opening: the thread's CPU time when it began; set once the budget is spent.
  std::optional<double> openedAt_;
  bool overworked_ = false;
  // The stream seeks are timed in: the video's, else the sound's.
  int timed_ = -1;
  std::string error_;
};

}  // namespace pf
