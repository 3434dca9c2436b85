#pragma once
// One running program per data folder: the first launch owns a name on the session bus made from
// its data folder and answers there; a later launch on the same folder finds the name owned, asks
// the owner to raise its window and ends, instead of opening the same database and downloads twice.
// However the folder is spelled (a trailing "/", "..", a link), the name is its canonical path's.
// The first launch also locks a file in the folder, so launches that share no bus (none running, or
// another session's) still find each other; the later one learns which process holds the folder.
//
// Thread rules: construct, claim and destroy on one thread; raise runs on the main queue.

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop/FolderLock.h"

namespace pf {

class SingleInstance {
 public:
  enum class Claim {
    First,          // this launch owns the folder now
    AnotherRaised,  // another launch owns it and was asked to come to the front
    NoBus,          // no session bus: nothing can tell, the launch goes on alone
    Failed,         // another launch owns it but did not answer (error says why)
    HeldElsewhere,  // another launch holds the folder and cannot be asked over the bus (see holder)
  };

  SingleInstance(std::string dataFolder, std::function<void()> raise);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Claim claim(std::string* error);
  // After HeldElsewhere: the process holding the folder, 0 when unknown.
  long holder() const { return holder_; }
  // The folder, canonical.
  const std::string& folder() const { return folder_; }
  // The bus name of the folder: the same folder, the same name.
  static std::string busNameFor(const std::string& dataFolder);

 private:
  class Answering;

  Claim askOwnerToRaise(std::string* error);
  Claim claimName(std::string* error);
  void releaseName();

  const std::string folder_;
  const std::string name_;
  const std::function<void()> raise_;
  std::unique_ptr<Answering> answering_;
  bool owned_ = false;
  FolderLock lock_;
  long holder_ = 0;
};

}  // namespace pf
