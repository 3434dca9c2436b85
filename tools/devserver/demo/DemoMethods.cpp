#include "tools/devserver/demo/DemoMethods.h"

#include <cstdio>

#include "tools/devserver/demo/DemoAns.h"
#include "tools/devserver/demo/DemoBlg.h"
#include "tools/devserver/demo/DemoCms.h"
#include "tools/devserver/demo/DemoEms.h"
#include "tools/devserver/demo/DemoFiles.h"
#include "tools/devserver/demo/DemoLgn.h"
#include "tools/devserver/demo/DemoQsm.h"
#include "tools/devserver/demo/DemoStore.h"

namespace devserver {

// How a module adds its part of the demo, without touching another module's files:
//   - fixed answers: one file per method path, tools/devserver/open/demo/answers/<path>.json;
//   - data its methods read: files under tools/devserver/open/demo/<module>/;
//   - methods that compute their answers: tools/devserver/demo/Demo<Module>.{h,cpp} with
//     installDemo<Module>(OpenServer&, const std::string& dataFolder) and, for data DemoData reads
//     once, installDemo<Module>From(OpenServer&, the parsed data), called once below.
void installDemoMethods(OpenServer& server, const std::string& dataFolder) {
  installDemoMethods(server, *DemoData::read(dataFolder));
}

void installDemoMethods(OpenServer& server, const DemoData& demo) {
  installDemoFiles(server, demo.folder);
  installDemoLgnFrom(server, demo.users);
  installDemoEmsFrom(server, demo.exams, demo.folder + "/ems/exams.json");
  if (demo.courses) installDemoCms(server, *demo.courses);
  else std::fprintf(stderr, "no course demo: %s\n", demo.coursesProblem.c_str());
  installDemoQsmFrom(server, demo.surveys, demo.open);
  installDemoAnsFrom(server, demo.qa);
  installDemoBlgFrom(server, demo.blogs);
  DemoStore::install(server);
}

}  // namespace devserver
