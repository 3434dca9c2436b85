#pragma once
// A movie in a local file, read with positioned reads.

#include "platform/media/MediaSource.h"

namespace pf {

class FileSource : public MediaSource {
 public:
  explicit FileSource(std::string path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  long long readAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size) override;
  std::optional<std::int64_t> size() const override { return size_; }
  bool isStream() const override { return false; }

 private:
  std::string path_;
  int fd_ = -1;
  std::optional<std::int64_t> size_;
};

}  // namespace pf
