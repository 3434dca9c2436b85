#pragma once
// One running program per data folder: the first launch owns a name on the session bus made from
// its data folder and answers there; a later launch on the same folder finds the name owned, asks
// the owner to raise its window and ends, instead of opening the same database and downloads twice.
//
// Thread rules: construct, claim and destroy on one thread; raise runs on the main queue.

#include <functional>
#include <memory>
#include <string>

namespace pf {

class SingleInstance {
 public:
  enum class Claim {
    First,          // this launch owns the folder now
    AnotherRaised,  // another launch owns it and was asked to come to the front
    NoBus,          // no session bus: nothing can tell, the launch goes on alone
    Failed,         // another launch owns it but did not answer (error says why)
  };

  SingleInstance(std::string dataFolder, std::function<void()> raise);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Claim claim(std::string* error);
  // The bus name of the folder: the same folder, the same name.
  static std::string busNameFor(const std::string& dataFolder);

 private:
  class Answering;

  Claim askOwnerToRaise(std::string* error);

  const std::string name_;
  const std::function<void()> raise_;
  std::unique_ptr<Answering> answering_;
  bool owned_ = false;
};

}  // namespace pf
