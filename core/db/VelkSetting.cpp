/*
 * Builds a settings row from a key and a value, and declares both members as the class's
 * properties.
 */
#include "core/db/VelkSetting.h"

namespace core {

std::shared_ptr<VelkSetting> VelkSetting::settingWithKey(const std::optional<std::string>& key,
                                                         const std::optional<std::string>& value) {
  // Either argument may be nullopt; the row keeps it as given.
  auto setting = std::make_shared<VelkSetting>();
  setting->key = key;
  setting->value = value;
  return setting;
}

void VelkSetting::declareProperties(pf::ClassBuilder<VelkSetting>& b) {
  PF_PROPERTY(b, key);
  PF_PROPERTY(b, value);
}

}  // namespace core
