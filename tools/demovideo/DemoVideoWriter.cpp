/*
 * Renders a VideoPlan into an MP4 file: an H.264 picture track drawn with Cairo and Pango, an AAC
 * tone track, or both. write checks the plan, then writeFile fills one Encoding with every FFmpeg,
 * Cairo and Pango object; the Encoding's destructor frees them whether writing finished or stopped
 * early. For each picture, writeFile draws onto the Cairo surface, converts it to YUV, encodes it,
 * then adds sound up to that picture's time. The audio is written only in whole encoder frames
 * until the pictures end. After that, both encoders are drained and the trailer is written.
 */
#include "tools/demovideo/DemoVideoWriter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace demovideo {

namespace {

constexpr int kSampleRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Turns a negative FFmpeg result into its text. The fixed buffer is the library's own maximum
// size.
std::string writerError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Everything one file needs, freed together.
struct Encoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  cairo_surface_t* surface = nullptr;
  cairo_t* cairo = nullptr;
  PangoLayout* titleLayout = nullptr;
  PangoLayout* clockLayout = nullptr;
  // Counts the tone samples encoded so far. It is also the next audio frame's pts, because the
  // audio time base is one sample.
  std::int64_t samplesWritten = 0;

  // Each member is freed only if it was made, so a file that failed partway through still releases
  // what it got. pb is closed only once avio_open has set it.
  ~Encoding() {
    if (titleLayout) g_object_unref(titleLayout);
    if (clockLayout) g_object_unref(clockLayout);
    if (cairo) cairo_destroy(cairo);
    if (surface) cairo_surface_destroy(surface);
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Sends a frame (nullptr drains) and writes what comes out.
  int encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    // The codec may hold several frames or none. EAGAIN (it needs more input) or EOF (it is fully
    // drained) ends the loop with success.
    int result = avcodec_send_frame(codec, frame);
    while (result >= 0) {
      result = avcodec_receive_packet(codec, packet);
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
      if (result < 0) return result;
      // Packets carry codec time; the muxer may have picked a different stream time base when the
      // header was written.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      result = av_interleaved_write_frame(format, packet);
    }
    return result;
  }
};

// The caller owns the returned layout. Text is centred across the given width, and any line wider
// than that width is ellipsized at its end.
PangoLayout* textLayout(cairo_t* cairo, const std::string& text, int pixelSize, int width) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
  pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

void drawPicture(Encoding& e, const VideoPlan& plan, int index) {
  // Example: frame 75 at 30 fps gives 2.5 s. The backdrop takes second 2's colour, the bar sits
  // halfway across, and the clock reads 00:02.5.
  const double seconds = static_cast<double>(index) / plan.framesPerSecond;
  const int whole = static_cast<int>(seconds);
  const Rgb& colour = DemoVideoWriter::colourOfSecond(whole);
  cairo_t* c = e.cairo;
  const double w = plan.width;
  const double h = plan.height;
  cairo_set_source_rgb(c, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
  cairo_paint(c);
  cairo_set_source_rgb(c, 0.1, 0.1, 0.1);
  cairo_rectangle(c, 0, h * 0.3, w, h * 0.42);
  cairo_fill(c);
  // The bar crosses the lower part once a second.
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_rectangle(c, (seconds - whole) * w, h * 0.8, w / 32, h * 0.2);
  cairo_fill(c);
  char clock[32];
  // The % 10 keeps a fraction such as .97, which lround makes 10, to one digit, so it shows .0.
  std::snprintf(clock, sizeof clock, "%02d:%02d.%d", whole / 60, whole % 60,
                static_cast<int>(std::lround((seconds - whole) * 10)) % 10);
  pango_layout_set_text(e.clockLayout, clock, -1);
  cairo_move_to(c, 0, h * 0.32);
  pango_cairo_show_layout(c, e.titleLayout);
  cairo_move_to(c, 0, h * 0.5);
  pango_cairo_show_layout(c, e.clockLayout);
  // Flushes Cairo's drawing to memory before sws_scale reads the pixels.
  cairo_surface_flush(e.surface);
}

int addVideo(Encoding& e, const VideoPlan& plan) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  // If libx264 is missing, any H.264 encoder is used instead.
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return AVERROR_ENCODER_NOT_FOUND;
  e.video = avcodec_alloc_context3(codec);
  e.video->width = plan.width;
  e.video->height = plan.height;
  e.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // With a time base of one frame, each picture's pts is just its index.
  e.video->time_base = AVRational{1, plan.framesPerSecond};
  e.video->framerate = AVRational{plan.framesPerSecond, 1};
  e.video->gop_size = plan.framesPerSecond;  // a key frame each second: seeks decode little
  // With no B-frames, packets leave the encoder in the same order the pictures went in.
  e.video->max_b_frames = 0;
  e.video->thread_count = 1;
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // These results are not checked, so an encoder lacking these options still opens.
  av_opt_set(e.video->priv_data, "preset", "ultrafast", 0);
  av_opt_set(e.video->priv_data, "crf", "30", 0);
  if (int result = avcodec_open2(e.video, codec, nullptr); result < 0) return result;
  e.videoStream = avformat_new_stream(e.format, nullptr);
  e.videoStream->time_base = e.video->time_base;
  e.videoStream->avg_frame_rate = e.video->framerate;
  return avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
}

int addAudio(Encoding& e) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) return AVERROR_ENCODER_NOT_FOUND;
  e.audio = avcodec_alloc_context3(codec);
  e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  e.audio->sample_rate = kSampleRate;
  e.audio->bit_rate = 24000;
  // Sets a default layout for one channel, so each sound frame has a single float plane.
  av_channel_layout_default(&e.audio->ch_layout, 1);
  e.audio->time_base = AVRational{1, kSampleRate};
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (int result = avcodec_open2(e.audio, codec, nullptr); result < 0) return result;
  e.audioStream = avformat_new_stream(e.format, nullptr);
  e.audioStream->time_base = e.audio->time_base;
  return avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
}

// The tone up to the time: 330 Hz, 880 Hz for the first tenth of each second.
int writeSoundUntil(Encoding& e, double seconds) {
  // Example: 2.0 s at 22050 Hz is 44100 samples. With 1024-sample frames, that is 43 full frames
  // and a last frame of 68.
  const std::int64_t until = std::llround(seconds * kSampleRate);
  while (e.samplesWritten < until) {
    // Whole frames, the last one cut so the sound ends with the picture.
    const int frameSize = static_cast<int>(std::min<std::int64_t>(e.audio->frame_size, until - e.samplesWritten));
    av_frame_unref(e.sound);
    e.sound->format = e.audio->sample_fmt;
    e.sound->nb_samples = frameSize;
    e.sound->sample_rate = kSampleRate;
    av_channel_layout_copy(&e.sound->ch_layout, &e.audio->ch_layout);
    if (int result = av_frame_get_buffer(e.sound, 0); result < 0) return result;
    // The samples can be written straight into data[0] because the sound is mono planar float.
    auto* samples = reinterpret_cast<float*>(e.sound->data[0]);
    for (int i = 0; i < frameSize; ++i) {
      const double t = static_cast<double>(e.samplesWritten + i) / kSampleRate;
      // Uses the pitch given for the sample's place within its second: 880 Hz in the first 0.1,
      // 330 Hz after.
      const double pitch = t - std::floor(t) < 0.1 ? 880 : 330;
      samples[i] = static_cast<float>(0.2 * std::sin(2 * kPi * pitch * t));
    }
    e.sound->pts = e.samplesWritten;
    e.samplesWritten += frameSize;
    if (int result = e.encode(e.audio, e.audioStream, e.sound); result < 0) return result;
  }
  return 0;
}

int writeFile(Encoding& e, const VideoPlan& plan, const std::string& path) {
  int result = avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str());
  if (result < 0) return result;
  if (plan.pictures && (result = addVideo(e, plan)) < 0) return result;
  // An audio track is added when the plan asks for sound, and also when there are no pictures, so
  // the file always has a stream.
  if ((plan.sound || !plan.pictures) && (result = addAudio(e)) < 0) return result;
  if ((result = avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return result;
  AVDictionary* options = nullptr;
  // faststart puts the index ahead of the media when the header is written, unless the plan wants
  // the index at the end.
  if (!plan.indexAtEnd) av_dict_set(&options, "movflags", "+faststart", 0);
  result = avformat_write_header(e.format, &options);
  av_dict_free(&options);
  if (result < 0) return result;

  e.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, plan.width, plan.height);
  e.cairo = cairo_create(e.surface);
  e.titleLayout = textLayout(e.cairo, plan.title, plan.height / 9, plan.width);
  e.clockLayout = textLayout(e.cairo, "", plan.height / 6, plan.width);
  // Reads the RGB24 surface as BGRA pixels and keeps the same size, converting only the pixel
  // format.
  e.scaler = sws_getContext(plan.width, plan.height, AV_PIX_FMT_BGRA, plan.width, plan.height, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
  e.picture = av_frame_alloc();
  e.sound = av_frame_alloc();
  e.packet = av_packet_alloc();
  e.picture->format = AV_PIX_FMT_YUV420P;
  e.picture->width = plan.width;
  e.picture->height = plan.height;
  if ((result = av_frame_get_buffer(e.picture, 0)) < 0) return result;

  // Example: 2.5 s at 30 fps gives 75 pictures. With no pictures, the loop is skipped and the
  // audio is written after it.
  const int frames = plan.pictures ? static_cast<int>(std::lround(plan.seconds * plan.framesPerSecond)) : 0;
  for (int index = 0; index < frames; ++index) {
    drawPicture(e, plan, index);
    if ((result = av_frame_make_writable(e.picture)) < 0) return result;
    const std::uint8_t* rows[1] = {cairo_image_surface_get_data(e.surface)};
    const int strides[1] = {cairo_image_surface_get_stride(e.surface)};
    sws_scale(e.scaler, rows, strides, 0, plan.height, e.picture->data, e.picture->linesize);
    e.picture->pts = index;
    if ((result = e.encode(e.video, e.videoStream, e.picture)) < 0) return result;
    // Sound in whole frames up to the picture's time; the rest at the end.
    const double soundUntil = static_cast<double>(index + 1) / plan.framesPerSecond;
    const int frameSize = e.audio ? e.audio->frame_size : 0;
    // Rounds down to whole frames. Example at 30 fps with 1024-sample frames: after picture 0, 735
    // samples are due, so nothing is written; after picture 1, 1470 are due, so one frame of 1024
    // is written.
    if (e.audio && (result = writeSoundUntil(e, std::floor(soundUntil * kSampleRate / frameSize) * frameSize / kSampleRate)) < 0)
      return result;
  }
  // Drains the video before the last sound. writeSoundUntil then finishes the tone to the exact
  // length, and a short final frame is allowed there.
  if (e.video && (result = e.encode(e.video, e.videoStream, nullptr)) < 0) return result;
  if (e.audio && (result = writeSoundUntil(e, plan.seconds)) < 0) return result;
  if (e.audio && (result = e.encode(e.audio, e.audioStream, nullptr)) < 0) return result;
  return av_write_trailer(e.format);
}

}  // namespace

bool DemoVideoWriter::write(const VideoPlan& plan, const std::string& path, std::string* error) {
  // The size must be even because YUV420P halves the chroma planes. The !(seconds > 0) test also
  // rejects NaN.
  if (plan.width <= 0 || plan.height <= 0 || plan.width % 2 || plan.height % 2 || plan.framesPerSecond <= 0 ||
      !(plan.seconds > 0)) {
    *error = "a video needs an even size, a frame rate and a length";
    return false;
  }
  // Only lowers FFmpeg's logging level and never raises it, so a caller's quieter setting is left
  // alone.
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
  Encoding encoding;
  const int result = writeFile(encoding, plan, path);
  if (result >= 0) return true;
  *error = "cannot write " + path + ": " + writerError(result);
  // Removes the partly written file so a failure leaves nothing at the path.
  std::remove(path.c_str());
  return false;
}

}  // namespace demovideo
