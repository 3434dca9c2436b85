#include "platform/media/MovieDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

#include "platform/foundation/MutexLock.h"
#include "platform/media/AudioConverter.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioTempo.h"
#include "platform/media/Demuxer.h"
#include "platform/media/FrameConverter.h"
#include "platform/media/MediaSource.h"
#include "platform/media/StreamDecoder.h"
#include "platform/media/SubtitleDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pf {

namespace {

// Consecutive packets that fail to decode before the movie counts as broken.
constexpr int kMaxBadPackets = 30;
// A movie whose pictures and sound both stop this long before its stated end is cut short.
constexpr double kShortfallTolerance = 1.0;
// Four threads decode 1080p in real time with room to spare. Left to the decoder, it takes one more
// than there are cores, and each keeps its own copy of the decoder's state and its own allocator
// arena: on eight cores, nine threads and about 8 MB more for a lesson's video.
constexpr unsigned kMaxVideoThreads = 4;
// How often the player looks at the time of a movie of sound alone: no picture waits to be shown.
constexpr double kSoundTickSeconds = 0.1;

int videoThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(cores == 0 ? kMaxVideoThreads : std::min(cores, kMaxVideoThreads));
}

struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

std::shared_ptr<AVFrame> newFrame() { return {av_frame_alloc(), FrameFree()}; }

// The still picture a file of sound carries; none when it has none or it cannot be decoded.
VideoFrame coverOf(const Demuxer& demuxer) {
  const AVStream* stream = demuxer.stream(demuxer.coverStream());
  if (!stream || stream->attached_pic.size <= 0) return {};
  std::string why;
  const auto decoder = StreamDecoder::open(*stream, 0, &why, 1);
  auto picture = newFrame();
  if (!decoder || !decoder->send(&stream->attached_pic) || !decoder->send(nullptr) ||
      decoder->receive(picture.get()) != StreamDecoder::Result::Frame)
    return {};
  return {std::move(picture), 0};
}

}  // namespace

// What only the decoding thread touches.
struct MovieDecoding::Decoding {
  std::unique_ptr<Demuxer> demuxer;
  std::unique_ptr<StreamDecoder> video;
  std::unique_ptr<StreamDecoder> sound;
  std::unique_ptr<SubtitleDecoder> subtitles;
  std::unique_ptr<AudioConverter> converter;
  FrameConverter pictureConverter;
  PictureTurn turn;
  std::unique_ptr<AudioTempo> tempo;
  // The stretched sound's time is counted on from its first sample after a seek: the filter holds
  // some back, so a frame's own time does not tell when its stretched samples start.
  bool soundAnchored = false;
  std::deque<Packet> videoPackets;
  std::deque<Packet> soundPackets;
  // Decoded sound the device had no room for yet: interleaved samples from `heardFrom` on, the first
  // of them heard at `soundSeconds`.
  std::vector<float> soundWaiting;
  std::size_t heardFrom = 0;
  double soundSeconds = 0;
  std::size_t packetBytes = 0;
  bool demuxEnded = false;
  bool videoEnded = false;
  int badPackets = 0;
  double duration = 0;
  double lastPicture = -1;
  // Where the sound read so far ends: pictures that stop before it hold the last one to there.
  double soundEnd = -1;
  // After a seek: pictures up to the target are held back, the last of them shown first.
  std::optional<double> skipUntil;
  std::shared_ptr<AVFrame> heldBack;
  double heldBackSeconds = 0;
  std::string error;

  void reset() {
    videoPackets.clear();
    soundPackets.clear();
    soundWaiting.clear();
    heardFrom = 0;
    soundAnchored = false;
    packetBytes = 0;
    demuxEnded = false;
    videoEnded = !video;
    heldBack.reset();
  }

  // Scratch frames the decoders fill.
  std::shared_ptr<AVFrame> pictureFrame = newFrame();
  std::shared_ptr<AVFrame> soundFrame = newFrame();

  bool seek(double target, double tempo);
  Packet popPacket(std::deque<Packet>& packets);
  // Each false when the movie counts as broken, `error` saying why.
  bool decodeVideoPacket(std::vector<VideoFrame>& made);
  bool takePictures(std::vector<VideoFrame>& made);
  bool drainPictures(std::vector<VideoFrame>& made);
  void place(std::shared_ptr<AVFrame> kept, double seconds, std::vector<VideoFrame>& made);
  void releaseHeldBack(std::vector<VideoFrame>& made);
  // False when the decoder refused the packet.
  bool decodeSoundPacket();
  // The pictures made ready for the screen at its size.
  void makeReady(std::vector<VideoFrame>& made, int width, int height);
};

void MovieDecoding::Decoding::makeReady(std::vector<VideoFrame>& made, int width, int height) {
  if (width <= 0 || height <= 0) {
    for (VideoFrame& frame : made) frame.awaitsSize = true;
    return;
  }
  for (VideoFrame& frame : made) {
    auto pixels = pictureConverter.convert(*frame.picture, width, height);
    if (pixels && !turn.isIdentity()) pixels = turn.apply(*pixels);
    frame.ready = std::move(pixels);
  }
}

bool MovieDecoding::Decoding::seek(double target, double tempoAfter) {
  reset();
  if (video) video->flush();
  if (sound) sound->flush();
  if (tempo) tempo->reset(tempoAfter);
  skipUntil = target;
  if (demuxer->seek(target)) return true;
  error = demuxer->error();
  return false;
}

Packet MovieDecoding::Decoding::popPacket(std::deque<Packet>& packets) {
  Packet packet = std::move(packets.front());
  packets.pop_front();
  packetBytes -= static_cast<std::size_t>(packet->size);
  return packet;
}

bool MovieDecoding::Decoding::decodeVideoPacket(std::vector<VideoFrame>& made) {
  const Packet packet = popPacket(videoPackets);
  if (!video->send(packet.get()) && ++badPackets >= kMaxBadPackets) {
    error = video->error();
    return false;
  }
  return takePictures(made);
}

bool MovieDecoding::Decoding::takePictures(std::vector<VideoFrame>& made) {
  for (;;) {
    const auto result = video->receive(pictureFrame.get());
    if (result == StreamDecoder::Result::NeedsPacket) return true;
    if (result == StreamDecoder::Result::End) {
      videoEnded = true;
      releaseHeldBack(made);
      return true;
    }
    if (result == StreamDecoder::Result::Failed) {
      badPackets++;
      return badPackets < kMaxBadPackets || (error = video->error(), false);
    }
    badPackets = 0;
    const double seconds = video->secondsOf(*pictureFrame);
    lastPicture = std::max(lastPicture, seconds);
    auto kept = newFrame();
    av_frame_move_ref(kept.get(), pictureFrame.get());
    place(std::move(kept), seconds, made);
  }
}

// After a seek the pictures up to the target are held back, the last of them shown first.
void MovieDecoding::Decoding::place(std::shared_ptr<AVFrame> kept, double seconds, std::vector<VideoFrame>& made) {
  if (skipUntil && seconds <= *skipUntil + FrameQueue::kTolerance) {
    heldBack = std::move(kept);
    heldBackSeconds = seconds;
    return;
  }
  if (heldBack) {
    made.push_back({heldBack, heldBackSeconds});
  } else if (skipUntil) {
    // The first picture comes after the time (a container that starts its pictures late):
    // it shows from the time rather than black until its own.
    made.push_back({std::move(kept), *skipUntil});
  }
  heldBack.reset();
  skipUntil.reset();
  if (kept) made.push_back({std::move(kept), seconds});
}

void MovieDecoding::Decoding::releaseHeldBack(std::vector<VideoFrame>& made) {
  if (heldBack) made.push_back({heldBack, heldBackSeconds});
  heldBack.reset();
}

// The reading has ended: the decoder gives up what it holds, and a movie whose pictures and sound
// stop well before its stated end fails as cut short.
bool MovieDecoding::Decoding::drainPictures(std::vector<VideoFrame>& made) {
  video->send(nullptr);
  const bool ok = takePictures(made);
  videoEnded = true;
  releaseHeldBack(made);
  const double held = std::max(lastPicture, soundEnd);
  if (ok && duration > 0 && held < duration - kShortfallTolerance) {
    char text[96];
    std::snprintf(text, sizeof text, "the movie stops at %.1f s of %.1f s: it is cut short", std::max(0.0, held),
                  duration);
    error = text;
    return false;
  }
  return ok;
}

bool MovieDecoding::Decoding::decodeSoundPacket() {
  const Packet packet = popPacket(soundPackets);
  if (!sound->send(packet.get())) return false;
  while (sound->receive(soundFrame.get()) == StreamDecoder::Result::Frame) {
    const double seconds = sound->secondsOf(*soundFrame);
    auto samples = converter->convert(*soundFrame);
    av_frame_unref(soundFrame.get());
    if (samples.empty() || (skipUntil && seconds < *skipUntil)) continue;
    if (tempo->tempo() != 1) {
      if (!soundAnchored) soundSeconds = seconds;
      soundAnchored = true;
      samples = tempo->process(samples);
    } else if (soundWaiting.empty()) {
      soundSeconds = seconds;
    }
    soundWaiting.insert(soundWaiting.end(), samples.begin(), samples.end());
  }
  return true;
}

MovieDecoding::MovieDecoding(std::string url, double timeout, Listener listener)
    : url_(std::move(url)), timeout_(timeout), listener_(std::move(listener)), decoding_(std::make_unique<Decoding>()) {
  source_ = MediaSource::forUrl(url_, timeout_);
  busy_.emplace();
  thread_ = std::thread([this] { run(); });
}

MovieDecoding::~MovieDecoding() {
  life_.end();
  {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  if (source_) source_->cancel();
  wake_.notify_all();
  thread_.join();
  busy_.reset();
}

void MovieDecoding::post(std::function<void()> task) {
  RunLoop::main()->post([life = lifeWatch_, task = std::move(task)] {
    if (life.alive()) task();
  });
}

void MovieDecoding::workGivenLocked() {
  if (!busy_ && !ended_ && !failed_) busy_.emplace();
  wake_.notify_all();
}

std::optional<VideoFrame> MovieDecoding::takeDue(double seconds) {
  MutexLock lock(mutex_);
  arrivalPosted_ = false;
  auto due = queue_.takeDue(seconds);
  if (due) workGivenLocked();
  return due;
}

void MovieDecoding::setPictureSize(int width, int height) {
  MutexLock lock(mutex_);
  pictureWidth_ = width;
  pictureHeight_ = height;
  // Pictures decoded while the main thread had not yet read the movie's size are made ready now.
  if (width > 0 && height > 0 && queue_.anyAwaitsSize()) workGivenLocked();
}

void MovieDecoding::setTempo(double tempo) {
  MutexLock lock(mutex_);
  tempo_ = std::clamp(tempo, AudioTempo::kSlowest, AudioTempo::kFastest);
  // As far ahead in time as at 1x: faster, the pictures are due sooner.
  queue_.setCapacity(static_cast<std::size_t>(std::ceil(kQueuedPictures * std::max(1.0, tempo_))));
}

void MovieDecoding::seek(double seconds) {
  MutexLock lock(mutex_);
  queue_.clear();
  // The sound of the old time goes now, not when the thread comes to the seek: until then the
  // device would go on telling the clock the old time.
  if (audioReady_) {
    audio_->clear();
    audio_->setTempo(tempo_);
  }
  seekTarget_ = seconds;
  if (source_) source_->setSeekPending(true);
  ++generation_;
  ended_ = false;
  if (!failed_ && !busy_) busy_.emplace();
  wake_.notify_all();
}

bool MovieDecoding::isStarving() const {
  MutexLock lock(mutex_);
  return queue_.empty() && !ended_ && !failed_ && !soundAlone_;
}

// As much of the waiting sound as the device has room for; the rest waits for the next room. Under
// the lock, so no sound of before a seek reaches the device after the seek cleared it.
void MovieDecoding::writeWaitingSound(Decoding& d, unsigned generation) {
  MutexLock lock(mutex_);
  if (generation != generation_) return;
  const std::size_t channels = static_cast<std::size_t>(d.converter->channels());
  const std::size_t frames = (d.soundWaiting.size() - d.heardFrom) / channels;
  const std::size_t taken = audio_->write(d.soundWaiting.data() + d.heardFrom, frames, d.soundSeconds);
  d.heardFrom += taken * channels;
  d.soundSeconds += static_cast<double>(taken) * d.tempo->tempo() / audio_->sampleRate();
  if (d.heardFrom + channels > d.soundWaiting.size()) {
    d.soundWaiting.clear();
    d.heardFrom = 0;
  }
}

void MovieDecoding::run() {
  Decoding& d = *decoding_;
  if (auto why = open(d)) return fail(*why);
  const Movie movie = describe(d);
  post([opened = listener_.opened, movie] { opened(movie); });
  decode(d);
}

// The failure hand-off: the clock is freed and the main loop hears why; the thread stops after it.
void MovieDecoding::fail(const std::string& why) {
  MutexLock lock(mutex_);
  failed_ = true;
  busy_.reset();
  post([failed = listener_.failed, why] { failed(why); });
}

std::optional<std::string> MovieDecoding::open(Decoding& d) {
  if (!source_) return "no movie can be read at " + url_;
  if (!source_->error().empty()) return source_->error();
  d.demuxer = std::make_unique<Demuxer>(*source_);
  if (!d.demuxer->open()) return d.demuxer->error();
  const AVStream* videoStream = d.demuxer->stream(d.demuxer->videoStream());
  if (videoStream &&
      !(d.video = StreamDecoder::open(*videoStream, d.demuxer->startIn(*videoStream), &d.error, videoThreads())))
    return d.error;
  if (auto why = openSound(d, videoStream != nullptr)) return why;
  if (const AVStream* subtitleStream = d.demuxer->stream(d.demuxer->subtitleStream()))
    d.subtitles = SubtitleDecoder::open(*subtitleStream, d.demuxer->startIn(*subtitleStream));
  d.skipUntil = 0.0;  // the movie's first picture shows from its start
  return std::nullopt;
}

std::optional<std::string> MovieDecoding::openSound(Decoding& d, bool hasPictures) {
  const AVStream* soundStream = d.demuxer->stream(d.demuxer->audioStream());
  if (!soundStream) return std::nullopt;
  std::string why;
  if ((audio_ = AudioOutput::make()) &&
      (d.sound = StreamDecoder::open(*soundStream, d.demuxer->startIn(*soundStream), &why))) {
    d.converter = std::make_unique<AudioConverter>(audio_->sampleRate(), audio_->channels());
    d.tempo = std::make_unique<AudioTempo>(audio_->sampleRate(), audio_->channels());
    audio_->setRoomListener([this] {
      MutexLock lock(mutex_);
      // The thread may have sound to write: the virtual clock waits for it as for pictures.
      if (!busy_ && !failed_ && !stopping_) busy_.emplace();
      wake_.notify_all();
    });
    audioReady_ = true;
  } else if (!hasPictures) {
    if (!why.empty()) return why;
    audio_.reset();  // no device: the talk plays silent on the clock
  }
  return std::nullopt;
}

MovieDecoding::Movie MovieDecoding::describe(Decoding& d) {
  Movie movie;
  movie.duration = d.duration = d.demuxer->duration();
  if (const AVStream* videoStream = d.demuxer->stream(d.demuxer->videoStream())) {
    movie.width = videoStream->codecpar->width;
    movie.height = videoStream->codecpar->height;
    movie.turn = d.turn = PictureTurn::ofStream(*videoStream);
    const AVRational shape = videoStream->codecpar->sample_aspect_ratio;
    if (shape.num > 0 && shape.den > 0) movie.pixelAspect = av_q2d(shape);
    const AVRational rate =
        videoStream->avg_frame_rate.num > 0 ? videoStream->avg_frame_rate : videoStream->r_frame_rate;
    movie.frameInterval =
        rate.num > 0 && rate.den > 0 ? std::clamp(av_q2d(av_inv_q(rate)), 1.0 / 120, 1.0) : 1.0 / 25;
    return movie;
  }
  movie.hasPictures = false;
  movie.frameInterval = kSoundTickSeconds;
  movie.cover = coverOf(*d.demuxer);
  d.videoEnded = true;
  MutexLock lock(mutex_);
  soundAlone_ = true;
  return movie;
}

bool MovieDecoding::audioRoom(const Decoding& d) const { return d.sound && audio_->room() > 0; }

bool MovieDecoding::hasWorkLocked(const Decoding& d) const {
  if (stopping_ || seekTarget_) return true;
  if (!d.videoEnded && queue_.hasRoom()) return true;
  if (pictureWidth_ > 0 && pictureHeight_ > 0 && queue_.anyAwaitsSize()) return true;
  return audioRoom(d) &&
         (!d.soundWaiting.empty() || !d.soundPackets.empty() || (!d.demuxEnded && d.packetBytes < kPacketBytes));
}

// One piece of work at a time, out of the lock; a seek or a stop asked meanwhile is seen at the next.
void MovieDecoding::decode(Decoding& d) {
  MutexLock lock(mutex_);
  for (;;) {
    // A wake-up without work (room the thread has nothing for) leaves the clock free again.
    while (!hasWorkLocked(d)) {
      busy_.reset();
      lock.wait(wake_);
    }
    if (stopping_) return;
    const unsigned generation = generation_;
    const std::optional<double> target = seekTarget_;
    const double tempo = tempo_;
    seekTarget_.reset();
    if (target) source_->setSeekPending(false);
    const bool videoRoom = queue_.hasRoom();
    const int width = pictureWidth_;
    const int height = pictureHeight_;
    std::vector<VideoFrame> unsized = width > 0 && height > 0 ? queue_.awaitingSize() : std::vector<VideoFrame>{};
    lock.unlock();

    if (target) {
      if (!d.seek(*target, tempo)) return fail(d.error);
      lock.relock();
      continue;
    }
    if (!unsized.empty()) {
      d.makeReady(unsized, width, height);
      lock.relock();
      for (VideoFrame& frame : unsized) queue_.setReady(frame.picture.get(), std::move(frame.ready));
      continue;
    }
    std::vector<VideoFrame> made;
    if (!step(d, generation, videoRoom, made)) return fail(d.error);
    d.makeReady(made, width, height);
    lock.relock();
    if (generation != generation_) continue;  // a seek came meanwhile: these pictures are stale
    deliverLocked(d, made);
  }
}

// The most pressing piece of work: pictures when the queue has room, then sound the device has
// room for, then reading; false when the movie fails.
bool MovieDecoding::step(Decoding& d, unsigned generation, bool videoRoom, std::vector<VideoFrame>& made) {
  if (!d.videoPackets.empty() && videoRoom) return d.decodeVideoPacket(made);
  if (!d.soundWaiting.empty() && audioRoom(d)) {
    writeWaitingSound(d, generation);
  } else if (!d.soundPackets.empty() && audioRoom(d)) {
    if (d.decodeSoundPacket()) writeWaitingSound(d, generation);
  } else if (!d.demuxEnded && d.packetBytes < kPacketBytes) {
    return readPacket(d);
  } else if (d.demuxEnded && d.videoPackets.empty() && !d.videoEnded) {
    return d.drainPictures(made);
  } else if (!d.soundPackets.empty()) {
    // The byte budget is spent on sound the device has no room for: the oldest gives way.
    d.popPacket(d.soundPackets);
  }
  return true;
}

bool MovieDecoding::readPacket(Decoding& d) {
  Packet packet(av_packet_alloc());
  const auto read = d.demuxer->read(packet.get());
  if (read == Demuxer::Read::Failed) {
    d.error = d.demuxer->error();
    return false;
  }
  if (read == Demuxer::Read::End) {
    d.demuxEnded = true;
  } else if (packet->stream_index == d.demuxer->videoStream()) {
    d.packetBytes += static_cast<std::size_t>(packet->size);
    d.videoPackets.push_back(std::move(packet));
  } else if (d.subtitles && packet->stream_index == d.demuxer->subtitleStream()) {
    if (auto cues = d.subtitles->decode(*packet); !cues.empty() && listener_.captionsArrived)
      post([arrived = listener_.captionsArrived, cues = std::move(cues)] { arrived(cues); });
  } else if (packet->stream_index == d.demuxer->audioStream()) {
    d.soundEnd = std::max(d.soundEnd, d.demuxer->endOf(*packet).value_or(-1));
    if (d.sound) {
      d.packetBytes += static_cast<std::size_t>(packet->size);
      d.soundPackets.push_back(std::move(packet));
    }
  }
  return true;
}

// Under the lock, for the generation the pictures were made in.
void MovieDecoding::deliverLocked(const Decoding& d, std::vector<VideoFrame>& made) {
  for (auto& frame : made) queue_.push(std::move(frame));
  if (d.videoEnded) ended_ = true;
  if ((!made.empty() || d.videoEnded) && !arrivalPosted_) {
    arrivalPosted_ = true;
    post([arrived = listener_.picturesArrived] { arrived(); });
  }
}

}  // namespace pf
