/*
 * Reads each module's document from its fixed path under the data folder into one shared,
 * read-only DemoData. The course catalogue goes through readDemoCms instead, which leaves courses
 * null and says why in coursesProblem.
 */
#include "tools/devserver/demo/DemoData.h"

namespace devserver {

std::shared_ptr<const DemoData> DemoData::read(const std::string& dataFolder) {
  auto data = std::make_shared<DemoData>();
  data->folder = dataFolder;
  data->open = demo_json::readFile(dataFolder + "/open.json");
  data->users = demo_json::readFile(dataFolder + "/lgn/users.json");
  data->exams = demo_json::readFile(dataFolder + "/ems/exams.json");
  data->surveys = demo_json::readFile(dataFolder + "/qsm/surveys.json");
  data->qa = demo_json::readFile(dataFolder + "/ans/qa.json");
  data->blogs = demo_json::readFile(dataFolder + "/blg/blogs.json");
  data->courses = readDemoCms(dataFolder, &data->coursesProblem);
  return data;
}

}  // namespace devserver
