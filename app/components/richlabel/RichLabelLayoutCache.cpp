/*
 * Builds string keys from everything that shapes styled text, and keeps styled entries in a
 * least-recently-used list. index_ maps a key to its place in order_; find and insert move it to
 * the front, and insert drops from the back past kEntries. Each entry also keeps measurements by
 * width, cleared when kWidthsPerEntry is reached. Labels hold entries by shared_ptr, so eviction
 * or clear never frees one in use.
 */
#include "app/components/richlabel/RichLabelLayoutCache.h"

#include <cfloat>
#include <optional>

#include "platform/text/Font.h"

namespace app {

namespace {

// Every field goes in with its length, so no two different inputs write the same key.
void richKeyAdd(std::string& key, std::string_view field) {
  // "ab" then "c" writes "2:ab1:c" and "a" then "bc" writes "1:a2:bc".
  key += std::to_string(field.size());
  key += ':';
  key += field;
}

void richKeyAdd(std::string& key, const std::optional<std::string>& field) {
  if (field) {
    richKeyAdd(key, std::string_view(*field));
  } else {
    // '-' keeps a missing field apart from an empty one, which writes "0:".
    key += '-';
  }
}

void richKeyAdd(std::string& key, double number) {
  // to_string writes six decimals: 15 gives "15.000000;".
  key += std::to_string(number);
  key += ';';
}

void richKeyAdd(std::string& key, const RichLabelComponent::Attributes& attributes) {
  // The count goes first, so the pairs that follow cannot run into the next field.
  richKeyAdd(key, static_cast<double>(attributes.size()));
  for (const auto& [name, value] : attributes) {
    richKeyAdd(key, std::string_view(name));
    richKeyAdd(key, std::string_view(value));
  }
}

void richKeyAdd(std::string& key, const std::optional<RichLabelComponent::Attributes>& attributes) {
  if (attributes) {
    richKeyAdd(key, *attributes);
  } else {
    key += '-';
  }
}

}  // namespace

RichLabelLayoutCache& RichLabelLayoutCache::shared() {
  static RichLabelLayoutCache cache;
  return cache;
}

std::optional<std::string> RichLabelLayoutCache::keyOf(const std::string& plainText,
                                                       const std::vector<RichLabelComponentPtr>& spans,
                                                       const RichLabelStyler::Base& base,
                                                       const RichLabelStyler::LinkSettings& links) {
  // A pattern colour is known only by its picture: such text is not shared.
  if (!base.font || base.textColor.patternImage()) return std::nullopt;
  std::string key;
  key.reserve(plainText.size() + 64 * (spans.size() + 2));
  richKeyAdd(key, std::string_view(plainText));
  const pf::Font& font = *base.font;
  richKeyAdd(key, std::string_view(font.familyName()));
  richKeyAdd(key, font.pointSize());
  // Bold adds 1 and italic 2: bold italic writes 3.
  richKeyAdd(key, (font.isBold() ? 1 : 0) + (font.isItalic() ? 2 : 0));
  const pf::Color& colour = base.textColor;
  // Colours with no RGBA form write -1 for each part, with their model keeping them apart.
  const pf::Rgba rgba = colour.rgba().value_or(pf::Rgba{-1, -1, -1, -1});
  for (double part : {static_cast<double>(colour.model()), rgba.red, rgba.green, rgba.blue, colour.alpha()})
    richKeyAdd(key, part);
  richKeyAdd(key, base.textAlignment);
  richKeyAdd(key, base.lineBreakMode);
  richKeyAdd(key, base.lineSpacing);
  // Pressed and unpressed styles are stored as separate entries.
  richKeyAdd(key, base.currentSelectedButtonComponentIndex);
  richKeyAdd(key, base.linkAttributes);
  richKeyAdd(key, base.selectedLinkAttributes);
  for (const auto* setting : {&links.linkBgNormal, &links.linkBgHighlight, &links.titleColor, &links.titleFont})
    richKeyAdd(key, *setting);
  richKeyAdd(key, static_cast<double>(spans.size()));
  for (const auto& span : spans) {
    richKeyAdd(key, span->tagLabel);
    richKeyAdd(key, span->position);
    // Only the span's length goes in; the text it covers is already in the key through plainText.
    richKeyAdd(key, span->length());
    richKeyAdd(key, span->attributes);
  }
  return key;
}

// A hit moves the entry to the front, the most recently used end.
std::shared_ptr<RichLabelLayoutCache::Entry> RichLabelLayoutCache::find(const std::string& key) {
  const auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, found->second);
  return found->second->second;
}

void RichLabelLayoutCache::insert(const std::string& key, std::shared_ptr<Entry> entry) {
  // An existing key takes the new entry and moves to the front without growing the list.
  if (const auto found = index_.find(key); found != index_.end()) {
    found->second->second = std::move(entry);
    order_.splice(order_.begin(), order_, found->second);
    return;
  }
  order_.emplace_front(key, std::move(entry));
  index_.emplace(key, order_.begin());
  // Evicts the least recently used entries until at most kEntries remain.
  while (order_.size() > kEntries) {
    index_.erase(order_.back().first);
    order_.pop_back();
  }
}

const pf::Framesetter::Measurement& RichLabelLayoutCache::measurement(Entry& entry, double width) {
  if (const auto found = entry.measured.find(width); found != entry.measured.end()) return found->second;
  // At kWidthsPerEntry widths all are dropped before the new one goes in; laidOut copies the
  // result, so the clear cannot reach it.
  if (entry.measured.size() >= kWidthsPerEntry) entry.measured.clear();
  return entry.measured.emplace(width, entry.framesetter->measure({0, 0}, {width, FLT_MAX})).first->second;
}

// Entries labels still hold stay alive; only sharing with later labels ends.
void RichLabelLayoutCache::clear() {
  index_.clear();
  order_.clear();
}

}  // namespace app
