#pragma once
// The demo folder read once for the whole test program: every case's stand-in is installed from it
// and starts from the same state, its own copy, as one read from the folder afresh would.

#include <memory>
#include <optional>
#include <string>

#include "tests/support/TestPaths.h"
#include "tools/devserver/demo/DemoData.h"
#include "tools/devserver/open/OpenDataFolder.h"

namespace app::app_test {

inline const devserver::DemoData& demoData() {
  static const std::shared_ptr<const devserver::DemoData> data = devserver::DemoData::read(MARLUNE_DEMO_DATA);
  return *data;
}

// The settings and users of open.json; nullopt, with the problem, when it cannot be read.
struct DemoFolder {
  std::optional<devserver::OpenDataFolder> folder;
  std::string problem;
};

inline const DemoFolder& demoFolder() {
  static const DemoFolder read = [] {
    DemoFolder once;
    once.folder = devserver::OpenDataFolder::read(MARLUNE_DEMO_DATA, &once.problem);
    return once;
  }();
  return read;
}

}  // namespace app::app_test
