#pragma once
// The styled text of rich-text labels and its measurements by width, kept across labels: a list cell
// reused for a row it showed before, or a sizing cell asked the height of every row on a reload, takes
// the text laid out the last time instead of styling and laying it out again. An entry is found by
// everything the styling reads (plain text, spans, the label's settings and link settings); the least
// recently used entries go first. Main thread only, like the labels.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/Namespace.h"
#include "app/components/richlabel/RichLabelStyler.h"
#include "platform/text/Framesetter.h"

namespace app {

class RichLabelLayoutCache {
 public:
  struct Entry {
    std::shared_ptr<const pf::Framesetter> framesetter;
    // The link settings the styling left (font tags may set them).
    RichLabelStyler::LinkSettings linksAfter;
    // Measurements with no height limit, by width.
    std::map<double, pf::Framesetter::Measurement> measured;
  };

  static constexpr std::size_t kEntries = 2048;
  static constexpr std::size_t kWidthsPerEntry = 4;

  static RichLabelLayoutCache& shared();

  // The key of what the styling of these spans over this text would read; none for text not to share.
  static std::optional<std::string> keyOf(const std::string& plainText, const std::vector<RichLabelComponentPtr>& spans,
                           const RichLabelStyler::Base& base, const RichLabelStyler::LinkSettings& links);

  // The entry of the key, now the most recently used; null when there is none.
  std::shared_ptr<Entry> find(const std::string& key);
  void insert(const std::string& key, std::shared_ptr<Entry> entry);
  // The measurement of the entry at the width, laid out once.
  static const pf::Framesetter::Measurement& measurement(Entry& entry, double width);
  std::size_t size() const { return order_.size(); }
  void clear();

 private:
  using Order = std::list<std::pair<std::string, std::shared_ptr<Entry>>>;
  Order order_;  // most recently used first
  std::unordered_map<std::string, Order::iterator> index_;
};

}  // namespace app
