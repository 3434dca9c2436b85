#pragma once
// Where a movie's sound goes: a device that plays interleaved float samples at its rate. The host that
// has a sound device installs a factory (the window host's plays through SDL); without one, movies play
// silent. write() and room() are called on the decoding thread, the rest on the main thread; an
// implementation locks what they share.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace pf {

class AudioOutput {
 public:
  using Factory = std::function<std::unique_ptr<AudioOutput>()>;
  static void setFactory(Factory factory);
  // nullptr when no host installed one, or its device cannot open.
  static std::unique_ptr<AudioOutput> make();

  virtual ~AudioOutput() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  // Sample frames that fit before write() would overfill its buffer.
  virtual std::size_t room() const = 0;
  // Takes up to frames × channels samples whose first is heard at movie time startSeconds, as many
  // frames as there is room for: their count (the caller keeps the rest for later).
  virtual std::size_t write(const float* samples, std::size_t frames, double startSeconds) = 0;
  // The movie time being heard now; nullopt while nothing plays.
  virtual std::optional<double> heardSeconds() const = 0;
  virtual void setPaused(bool paused) = 0;
  // Drops what waits to be heard (a seek). Called with the decoding's lock held: it must not call
  // the room listener.
  virtual void clear() = 0;
  // 0 silent to 1 full.
  virtual void setGain(float gain) = 0;
  // Seconds of movie each second of what is written from now on carries (the playback speed: its
  // sound comes stretched to it). Set with the buffer just cleared, under the decoding's lock.
  virtual void setTempo(double tempo) { (void)tempo; }
  // Called from the device's thread when room has grown.
  void setRoomListener(std::function<void()> listener) { roomListener_ = std::move(listener); }

 protected:
  void roomGrew() const {
    if (roomListener_) roomListener_();
  }

 private:
  std::function<void()> roomListener_;
};

}  // namespace pf
