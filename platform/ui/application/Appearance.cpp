/*
 * Recorded settings live in a process-wide map from class to an ordered list of entries. Each
 * entry is keyed by the setter's bytes, so recording the same setter again replaces its function
 * in place and keeps its position. applyTo walks the view's class chain and replays from the
 * outermost superclass down to the view's own class.
 */
#include "platform/ui/application/Appearance.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/ui/views/View.h"

namespace pf {

namespace {

struct RecordedSetting {
  std::string key;
  std::function<void(View&)> apply;
};

std::map<const Class*, std::vector<RecordedSetting>>& appearanceSettings() {
  static std::map<const Class*, std::vector<RecordedSetting>> settings;
  return settings;
}

}  // namespace

void Appearance::record(const Class& cls, const std::string& key, std::function<void(View&)> apply) {
  // operator[] creates an empty list the first time a class is recorded.
  auto& list = appearanceSettings()[&cls];
  for (auto& setting : list) {
    if (setting.key == key) {
      setting.apply = std::move(apply);
      return;
    }
  }
  list.push_back({key, std::move(apply)});
}

void Appearance::applyTo(View& view) {
  auto& settings = appearanceSettings();
  // With nothing recorded, the class chain is not walked.
  if (settings.empty()) return;
  std::vector<const Class*> chain;
  // The chain is collected from the view's own class outward, then walked in reverse.
  for (const Class* cls = &view.objectClass(); cls; cls = cls->superclass()) chain.push_back(cls);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto found = settings.find(*it);
    if (found == settings.end()) continue;
    // A copy: a setter may record settings of its own.
    const auto list = found->second;
    for (const auto& setting : list) setting.apply(view);
  }
}

void Appearance::reset() { appearanceSettings().clear(); }

}  // namespace pf
