#include "tools/devserver/demo/DemoData.h"

namespace devserver {

std::shared_ptr<const DemoData> DemoData::read(const std::string& dataFolder) {
  auto data = std::make_shared<DemoData>();
  data->folder = dataFolder;
  data->courses = readDemoCms(dataFolder, &data->coursesProblem);
  return data;
}

}  // namespace devserver
