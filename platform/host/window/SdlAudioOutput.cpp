/*
 * Plays interleaved stereo float samples on an SDL audio device from a ring that write() fills and
 * fill() drains on SDL's audio thread, both under mutex_. open() must run first, since it sizes
 * the ring for the rate the device grants. headSeconds_ follows the movie time at head_: write()
 * sets it on an empty ring, and fill() advances it, scaled by tempo_.
 */
#include "platform/host/window/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/foundation/MutexLock.h"

namespace pf {

namespace {

constexpr double kBufferSeconds = 0.5;

}  // namespace

std::unique_ptr<AudioOutput> SdlAudioOutput::open() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = 1024;
  wanted.callback = &SdlAudioOutput::fill;
  wanted.userdata = output.get();
  SDL_AudioSpec got{};
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->device_ == 0) return nullptr;
  output->rate_ = got.freq;
  output->deviceFrames_ = got.samples;
  {
    MutexLock lock(output->mutex_);
    // Half a second of frames at the granted rate, times two channels: 48000 Hz gives 24000
    // frames, or 48000 floats.
    output->ring_.assign(static_cast<std::size_t>(got.freq * kBufferSeconds) * kChannels, 0.0f);
  }
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

std::size_t SdlAudioOutput::room() const {
  MutexLock lock(mutex_);
  return (ring_.size() - count_) / kChannels;
}

std::size_t SdlAudioOutput::write(const float* samples, std::size_t frames, double startSeconds) {
  MutexLock lock(mutex_);
  const std::size_t taken = std::min(frames, (ring_.size() - count_) / kChannels);
  if (taken == 0) return 0;
  // An empty ring restarts the clock at this batch's time, so the time follows the new samples
  // rather than the old count.
  if (!headSeconds_ || count_ == 0) headSeconds_ = startSeconds;
  for (std::size_t i = 0; i < taken * kChannels; ++i) ring_[(head_ + count_ + i) % ring_.size()] = samples[i];
  count_ += taken * kChannels;
  return taken;
}

void SdlAudioOutput::fill(void* self, std::uint8_t* stream, int length) {
  auto& output = *static_cast<SdlAudioOutput*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const auto wanted = static_cast<std::size_t>(length) / sizeof(float);
  std::size_t given = 0;
  {
    MutexLock lock(output.mutex_);
    given = std::min(wanted, output.count_);
    for (std::size_t i = 0; i < given; ++i) out[i] = output.ring_[(output.head_ + i) % output.ring_.size()] * output.gain_;
    output.head_ = (output.head_ + given) % output.ring_.size();
    output.count_ -= given;
    // Whole frames handed out, times tempo_, over the rate: 2048 floats at 48000 Hz and tempo 1
    // add 1024/48000, about 0.021 s.
    if (output.headSeconds_) *output.headSeconds_ += static_cast<double>(given / kChannels) * output.tempo_ / output.rate_;
  }
  // What the ring lacks is played as silence, and roomGrew() is called only after the lock is
  // released.
  std::fill(out + given, out + wanted, 0.0f);
  if (given > 0) output.roomGrew();
}

std::optional<double> SdlAudioOutput::heardSeconds() const {
  MutexLock lock(mutex_);
  if (paused_ || !headSeconds_ || count_ == 0) return std::nullopt;  // nothing sounding: the run-loop clock leads
  // The device still holds deviceFrames_ frames that have not been heard yet, so their time is
  // taken off, floored at zero.
  return std::max(0.0, *headSeconds_ - static_cast<double>(deviceFrames_) * tempo_ / rate_);
}

void SdlAudioOutput::setPaused(bool paused) {
  {
    MutexLock lock(mutex_);
    paused_ = paused;
  }
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::clear() {
  MutexLock lock(mutex_);
  // The samples stay in place, but a zero count empties the ring, and the next write sets the time
  // afresh.
  head_ = 0;
  count_ = 0;
  headSeconds_.reset();
}

void SdlAudioOutput::setTempo(double tempo) {
  MutexLock lock(mutex_);
  tempo_ = tempo;
}

void SdlAudioOutput::setGain(float gain) {
  MutexLock lock(mutex_);
  gain_ = std::clamp(gain, 0.0f, 1.0f);
}

}  // namespace pf
