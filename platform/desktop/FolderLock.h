#pragma once
// An advisory lock on a file in a data folder, held while the object lives, with the holder's process
// id written in it: a launch that cannot reach another over the session bus still learns that one
// runs there, and which. The lock goes with the process however it ends; the file stays.
//
// Thread rules: one thread uses an object.

#include <string>

namespace pf {

class FolderLock {
 public:
  // The lock file's name in a folder.
  static constexpr const char* kFileName = "instance.lock";

  explicit FolderLock(std::string folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  enum class Result {
    Held,       // this object holds the lock now
    HeldByOther,  // another process holds it (holder says which, 0 when it wrote none)
    Failed,     // the file cannot be made or locked (error says why)
  };
  Result acquire(long* holder, std::string* error);

 private:
  const std::string path_;
  int fd_ = -1;
};

}  // namespace pf
