#pragma once
// What the demo's methods start from that is costly to make, read from the data folder once: a
// process that installs the demo on many servers (a test program starts one per case) reads and
// builds it a single time. Read-only: each server installed from it starts from its own copy of the
// demo's state, so what one server's callers change never reaches another.

#include <memory>
#include <string>

#include "tools/devserver/demo/DemoCms.h"
#include "tools/devserver/demo/DemoJson.h"

namespace devserver {

struct DemoData {
  // Never fails: a module whose data cannot be read is left out at install, saying why.
  static std::shared_ptr<const DemoData> read(const std::string& dataFolder);

  std::string folder;
  // The modules' documents, each discarded when missing or no JSON.
  demo_json::Json open, users, exams, surveys, qa, blogs;
  // nullptr, with coursesProblem, when the catalogue cannot be read.
  std::shared_ptr<const CourseDemo> courses;
  std::string coursesProblem;
};

}  // namespace devserver
