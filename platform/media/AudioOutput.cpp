/*
 * Keeps one process-wide factory behind a mutex. make() copies it under the lock and calls it
 * outside, so opening a device never holds the lock that setFactory waits on.
 */
#include "platform/media/AudioOutput.h"

#include <mutex>

namespace pf {

namespace {

std::mutex& audioFactoryMutex() {
  static std::mutex mutex;
  return mutex;
}

AudioOutput::Factory& audioFactory() {
  static AudioOutput::Factory factory;
  return factory;
}

}  // namespace

void AudioOutput::setFactory(Factory factory) {
  std::lock_guard lock(audioFactoryMutex());
  audioFactory() = std::move(factory);
}

std::unique_ptr<AudioOutput> AudioOutput::make() {
  Factory factory;
  {
    std::lock_guard lock(audioFactoryMutex());
    factory = audioFactory();
  }
  return factory ? factory() : nullptr;
}

}  // namespace pf
