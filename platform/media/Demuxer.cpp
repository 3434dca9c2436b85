#include "platform/media/Demuxer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/media/MediaSource.h"
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace pf {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
// Bytes and time read to find the streams: enough for any course video, bounded for any input.
constexpr std::int64_t kProbeBytes = 2 * 1024 * 1024;
constexpr std::int64_t kAnalyzeMicroseconds = 5'000'000;
// The largest block the libraries may allocate: an index of millions of samples, a picture of 4K.
constexpr std::size_t kMostBlockBytes = 64u << 20;
// Streams that say they hold this much less than the container says are believed.
constexpr double kLengthTolerance = 1;
// A seek that lands after its time tries again this far back, then twice as far each time.
constexpr double kSeekBackSeconds = 1;
// Beyond this the seek starts from the beginning.
constexpr double kSeekBackMostSeconds = 64;
// A key frame this little after the time is the time's own picture (frame times are rounded).
constexpr double kKeyFrameTolerance = 1e-3;
// Bytes read past a seek while looking for its key frame.
constexpr std::size_t kSeekReadBytes = 8u << 20;
// Streams a file may declare: a movie has a few, a hostile header thousands, each with its decoder.
constexpr char kMostStreams[] = "32";
// Packets read to learn the streams' parameters when the probe's bytes and time have not run out.
constexpr char kMostProbePackets[] = "1000";
// The thread's CPU time opening may take: a 4K movie's takes a small part of it, however slow the
// machine, while a header made to keep the libraries busy is stopped.
constexpr double kOpenCpuSeconds = 1;
constexpr char kContainers[] = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts,mpeg,mp3,aac,ogg,wav";

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string ffmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The first subtitle track written as text (pictures of text are not read), -1 for none.
int textSubtitleStream(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVCodecParameters& parameters = *format.streams[i]->codecpar;
    if (parameters.codec_type != AVMEDIA_TYPE_SUBTITLE) continue;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters.codec_id);
    if (descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

Demuxer::Demuxer(MediaSource& source) : source_(source) {}

Demuxer::~Demuxer() {
  dropPending();
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

std::string Demuxer::why(int code, const std::string& doing) const {
  if (!source_.error().empty()) return source_.error();
  if (overworked_) return doing + ": its header takes more work to read than any movie's";
  // A block over the libraries' limit, or a stream over the most a file may declare.
  if (code == AVERROR(ENOMEM)) return doing + ": its tables ask for more memory or streams than any movie needs";
  return doing + ": " + ffmpegError(code);
}

int Demuxer::readPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto* self = static_cast<Demuxer*>(opaque);
  if (interrupted(self)) return AVERROR_EXIT;
  const long long count = self->source_.readAt(self->position_, buffer, static_cast<std::size_t>(size));
  if (count < 0) return AVERROR(EIO);
  if (count == 0) return AVERROR_EOF;
  self->position_ += count;
  return static_cast<int>(count);
}

std::int64_t Demuxer::seekTo(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<Demuxer*>(opaque);
  const auto size = self->source_.size();
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size ? *size : AVERROR(ENOSYS);
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += self->position_;
      break;
    case SEEK_END:
      if (!size) return AVERROR(ENOSYS);
      offset += *size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset < 0) return AVERROR(EINVAL);
  self->position_ = offset;
  return offset;
}

// Called by the libraries on the thread reading, between the steps of their work.
int Demuxer::interrupted(void* opaque) {
  auto* self = static_cast<Demuxer*>(opaque);
  if (self->source_.isCancelled()) return 1;
  if (self->openedAt_ && threadCpuSeconds() - *self->openedAt_ > kOpenCpuSeconds) self->overworked_ = true;
  return self->overworked_ ? 1 : 0;
}

// Whatever the libraries made of what they read before the budget ran out, the movie is refused.
bool Demuxer::open() {
  openedAt_ = threadCpuSeconds();
  const bool opened = openContainer();
  openedAt_.reset();
  if (overworked_) error_ = why(AVERROR_EXIT, "not a movie");
  return opened && !overworked_;
}

bool Demuxer::openContainer() {
  // The libraries' own complaints about bad input stay quiet: the error returned says why. No block
  // they allocate may be larger than any movie needs, whatever a file's tables claim.
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), av_max_alloc(kMostBlockBytes), true);
  (void)quiet;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &Demuxer::readPacket, nullptr, &Demuxer::seekTo);
  format_ = avformat_alloc_context();
  if (!io_ || !format_) {
    if (!io_) av_free(buffer);
    error_ = "out of memory";
    return false;
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->interrupt_callback = {&Demuxer::interrupted, this};
  format_->probesize = kProbeBytes;
  format_->max_analyze_duration = kAnalyzeMicroseconds;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  av_dict_set(&options, "max_streams", kMostStreams, 0);
  av_dict_set(&options, "max_probe_packets", kMostProbePackets, 0);
  int result = avformat_open_input(&format_, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (result < 0) {
    error_ = why(result, "not a movie");
    return false;  // avformat_open_input freed the context
  }
  if ((result = findStreamInfo()) < 0) {
    error_ = why(result, "the movie's streams cannot be read");
    return false;
  }
  findStreams();
  if (timed_ < 0) {
    error_ = source_.error().empty() ? "the movie holds neither pictures nor sound" : source_.error();
    return false;
  }
  subtitle_ = textSubtitleStream(*format_);
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const int index = static_cast<int>(i);
    if (index != video_ && index != audio_ && index != subtitle_) format_->streams[i]->discard = AVDISCARD_ALL;
  }
  if (format_->duration > 0 && streamsEnd() <= 0) {
    readEnd_ = readEnd();
    if (!error_.empty()) return false;
  }
  return true;
}

double Demuxer::duration() const {
  if (!format_) return 0;
  const double stated = format_->duration > 0 ? static_cast<double>(format_->duration) / AV_TIME_BASE : 0;
  const double held = std::max(streamsEnd(), readEnd_);
  return held > 0 && (stated <= 0 || stated > held + kLengthTolerance) ? held : stated;
}

double Demuxer::secondsIn(const AVStream& stream, std::int64_t ticks) const {
  return (static_cast<double>(ticks) - static_cast<double>(startIn(stream))) * av_q2d(stream.time_base);
}

// The end of the longest of the video and the sound by their own lengths; 0 when neither says.
double Demuxer::streamsEnd() const {
  double end = 0;
  for (const int index : {video_, audio_}) {
    const AVStream* owner = stream(index);
    if (!owner || owner->duration <= 0 || owner->duration == AV_NOPTS_VALUE) continue;
    const std::int64_t first = owner->start_time == AV_NOPTS_VALUE ? startIn(*owner) : owner->start_time;
    end = std::max(
        end, secondsIn(*owner, first) + static_cast<double>(owner->duration) * av_q2d(owner->time_base));
  }
  return end;
}

// Only the container's header says how long the movie is (Matroska): the packets from the last key
// frame of the index on say where it really ends. 0 without an index; the reading starts again at
// the beginning.
double Demuxer::readEnd() {
  const AVStream* timed = stream(timed_);
  const int count = avformat_index_get_entries_count(timed);
  const AVIndexEntry* last =
      count > 0 ? avformat_index_get_entry(format_->streams[timed_], count - 1) : nullptr;
  if (!last || av_seek_frame(format_, timed_, last->timestamp, AVSEEK_FLAG_BACKWARD) < 0) return 0;
  double end = 0;
  AVPacket* packet = av_packet_alloc();
  std::size_t bytes = 0;
  while (packet && bytes < kSeekReadBytes && av_read_frame(format_, packet) >= 0) {
    bytes += static_cast<std::size_t>(packet->size);
    if (packet->stream_index == video_ || packet->stream_index == audio_)
      end = std::max(end, endOf(*packet).value_or(0));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  if (!seekOnce(0) || bytes >= kSeekReadBytes) return 0;
  return end;
}

// The decoders that look at the first packets refuse pictures larger than the player's, as the
// player's own do, and work on this thread alone, within its CPU budget.
int Demuxer::findStreamInfo() {
  std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
  for (AVDictionary*& each : options) {
    av_dict_set_int(&each, "max_pixels", StreamDecoder::kMaxPicturePixels, 0);
    av_dict_set(&each, "threads", "1", 0);
  }
  const int result = avformat_find_stream_info(format_, options.data());
  for (AVDictionary*& each : options) av_dict_free(&each);
  return result;
}

// The video is the best moving picture; a still one the file carries as its cover is kept apart.
void Demuxer::findStreams() {
  const auto isCover = [this](int index) {
    return index >= 0 && (format_->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC);
  };
  video_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (isCover(video_)) {
    cover_ = video_;
    video_ = -1;
    for (unsigned i = 0; i < format_->nb_streams && video_ < 0; ++i) {
      const int index = static_cast<int>(i);
      if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !isCover(index)) video_ = index;
    }
  }
  audio_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, video_ >= 0 ? video_ : -1, nullptr, 0);
  video_ = std::max(video_, -1);
  audio_ = std::max(audio_, -1);
  timed_ = video_ >= 0 ? video_ : audio_;
}

const AVStream* Demuxer::stream(int index) const {
  if (!format_ || index < 0 || index >= static_cast<int>(format_->nb_streams)) return nullptr;
  return format_->streams[index];
}

std::int64_t Demuxer::startIn(const AVStream& stream) const {
  if (format_->start_time == AV_NOPTS_VALUE)
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
  return av_rescale_q(format_->start_time, AV_TIME_BASE_Q, stream.time_base);
}

std::optional<double> Demuxer::endOf(const AVPacket& packet) const {
  const AVStream* owner = stream(packet.stream_index);
  if (!owner || packet.pts == AV_NOPTS_VALUE) return std::nullopt;
  const double ticks = static_cast<double>(packet.pts) - static_cast<double>(startIn(*owner)) +
                       static_cast<double>(std::max<std::int64_t>(0, packet.duration));
  return ticks * av_q2d(owner->time_base);
}

Demuxer::Read Demuxer::read(AVPacket* packet) {
  if (!pending_.empty()) {
    av_packet_move_ref(packet, pending_.front());
    av_packet_free(&pending_.front());
    pending_.pop_front();
    return Read::Packet;
  }
  if (pendingEnd_) return *pendingEnd_;
  return readContainer(packet);
}

Demuxer::Read Demuxer::readContainer(AVPacket* packet) {
  const int result = av_read_frame(format_, packet);
  if (result >= 0) return Read::Packet;
  if (result == AVERROR_EOF && source_.error().empty()) return Read::End;
  error_ = why(result, "the movie cannot be read");
  return Read::Failed;
}

void Demuxer::dropPending() {
  for (AVPacket*& packet : pending_) av_packet_free(&packet);
  pending_.clear();
  pendingEnd_.reset();
}

// Some containers (MPEG-TS) seek by their clock rather than by key frames and land after the key
// frame before the time, so the picture of the time would never come: further back until the first
// key frame read is not later than the time.
bool Demuxer::seek(double seconds) {
  dropPending();
  if (!stream(timed_) || !std::isfinite(seconds)) return false;
  seconds = std::max(0.0, seconds);
  if (video_ < 0) return seekOnce(seconds);  // every packet of sound starts a frame
  for (double back = 0;; back = back == 0 ? kSeekBackSeconds : back * 2) {
    const double from = back > kSeekBackMostSeconds ? 0 : std::max(0.0, seconds - back);
    if (!(from == 0 ? seekToStart() : seekOnce(from))) return false;
    const auto key = readToKeyFrame();
    // No key frame before the end: landed past the last one. None within the budget (or a failed
    // read): going back would not find one sooner.
    const bool pastTheEnd = !key && pendingEnd_ == Read::End;
    if (from == 0 || (key ? *key <= seconds + kKeyFrameTolerance : !pastTheEnd)) return true;
    dropPending();
  }
}

// A container read by its clock (MPEG-TS, MPEG-PS) may land a few packets into the file even when
// asked for its start, past the first key frame: it is read again from its first byte instead.
bool Demuxer::seekToStart() {
  if (!(format_->iformat->flags & AVFMT_TS_DISCONT)) return seekOnce(0);
  const int result = av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE);
  if (result >= 0) return true;
  error_ = why(result, "the movie cannot seek");
  return false;
}

bool Demuxer::seekOnce(double seconds) {
  const AVStream* timed = stream(timed_);
  // In double and held within int64: a start near 2^63 or a far time would overflow the ticks.
  const double ticks = static_cast<double>(startIn(*timed)) + seconds / av_q2d(timed->time_base);
  constexpr double kMostTicks = 0x1p63;
  const std::int64_t target = !(ticks < kMostTicks)    ? INT64_MAX
                              : !(ticks > -kMostTicks) ? INT64_MIN
                                                       : static_cast<std::int64_t>(ticks);
  const int result = av_seek_frame(format_, timed_, target, AVSEEK_FLAG_BACKWARD);
  if (result >= 0) return true;
  error_ = why(result, "the movie cannot seek");
  return false;
}

// Reads on to the first key frame of the video, keeping what it reads for read() without the
// pictures before that key frame, which the decoder could not start from; that key frame's time, or
// nullopt when none came within the packet budget (all that was read is then kept).
std::optional<double> Demuxer::readToKeyFrame() {
  const AVStream* video = stream(video_);
  std::size_t bytes = 0;
  while (bytes < kSeekReadBytes) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return std::nullopt;
    const Read result = readContainer(packet);
    if (result != Read::Packet) {
      av_packet_free(&packet);
      pendingEnd_ = result;
      return std::nullopt;
    }
    bytes += static_cast<std::size_t>(packet->size);
    pending_.push_back(packet);
    if (packet->stream_index != video_ || !(packet->flags & AV_PKT_FLAG_KEY)) continue;
    std::erase_if(pending_, [this](AVPacket*& before) {
      const bool drop = before->stream_index == video_ && !(before->flags & AV_PKT_FLAG_KEY);
      if (drop) av_packet_free(&before);
      return drop;
    });
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE) return std::nullopt;
    return static_cast<double>(stamp - startIn(*video)) * av_q2d(video->time_base);
  }
  return std::nullopt;
}

}  // namespace pf
