/*
 * Builds the rich label's markup strings with format calls. Mention scanning walks the text as
 * UTF-8 code points. Every shown piece goes through escapedText, and every link target goes
 * through hrefText. Font sizes depend on whether the device idiom is a tablet.
 */
#include "app/util/KivRichLabelExtension.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/application/Device.h"

namespace app {

namespace {

bool kivIsTablet() { return pf::Device::currentDevice().userInterfaceIdiom() == pf::Device::Idiom::Pad; }

// The characters a name after "@" may hold: CJK unified ideographs U+4E00-U+9FA5, ASCII letters and
// digits, "-", "_" and ".".
bool isMentionNameCharacter(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

struct KivMention {
  std::size_t begin = 0;  // byte offset of the "@"
  std::size_t end = 0;    // byte offset after the name
};

// Scans left to right, and a "@" starts a mention only when at least one name character follows
// it. For example, "hi @li." yields one mention from byte 3 to 7, covering "@li.", while "@ "
// yields none.
std::vector<KivMention> findKivMentions(const std::string& text) {
  std::vector<KivMention> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto at = pf::utf8::decode(text, pos);
    if (at.codePoint != '@') {
      pos += at.size;
      continue;
    }
    std::size_t end = pos + at.size;
    while (end < text.size()) {
      const auto c = pf::utf8::decode(text, end);
      if (!isMentionNameCharacter(c.codePoint)) break;
      end += c.size;
    }
    // When no name follows, end is still pos + at.size, so the scan moves past the lone "@" and
    // does not loop.
    if (end > pos + at.size) found.push_back({pos, end});
    pos = end;
  }
  return found;
}

// Works byte by byte. UTF-8 continuation bytes are never "<" or ">", so multi-byte characters pass
// through whole.
std::string kivDropTagCharacters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '<' && c != '>') out += c;
  return out;
}

}  // namespace

// The substitution is byte-wise, so multi-byte characters are copied unchanged, and a null text
// gives an empty string.
std::string KivRichLabelExtension::escapedText(const std::optional<std::string>& text) {
  std::string out;
  for (char c : text.value_or("")) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string KivRichLabelExtension::hrefText(const std::optional<std::string>& text) {
  return kivDropTagCharacters(text.value_or(""));
}

// Text between mentions becomes plain font spans in the colour chosen by isContent. Each mention
// becomes a link whose target is the name without "@", and whose shown text keeps the "@" after a
// leading space. The tail after the last mention is always appended, so an empty text still yields
// one empty span.
std::string KivRichLabelExtension::updateBlgContentStringWithString(const std::optional<std::string>& text,
                                                                    bool isContent) {
  const std::string source = text.value_or("");
  const double size = kivIsTablet() ? 30.0 : 18.0;
  const std::string color = isContent ? kContentColor : kOtherTextColor;
  std::string result;
  std::size_t cursor = 0;
  // Writes source from cursor up to end. cursor moves only after a mention has been written.
  auto appendSpan = [&](std::size_t end) {
    result += pf::format("<font size=%f color='%@'>%@</font>", size, color,
                         escapedText(source.substr(cursor, end - cursor)));
  };
  for (const auto& mention : findKivMentions(source)) {
    appendSpan(mention.begin);
    const std::string whole = source.substr(mention.begin, mention.end - mention.begin);
    result += pf::format("<a href='%@'><font size=%f color='%@'> %@</font></a>", hrefText(whole.substr(1)), size,
                         std::string(kMentionColor), escapedText(whole));
    cursor = mention.end;
  }
  appendSpan(source.size());
  return result;
}

// Each chip links to "topicID:" followed by the id, ";" and the title. Its font colour is clear,
// the chip colours are given as attributes, and its shown title starts with a space.
std::string KivRichLabelExtension::blogContentAddTopics(const std::vector<TopicChip>& topics) {
  const double size = kivIsTablet() ? 28.0 : 16.0;
  std::string result;
  for (const auto& topic : topics) {
    result += pf::format(
        "<a href='topicID:%@;%@'><font size=%f color='clear' title_color='%@' background_normal='%@' "
        "background_highlight='%@'> %@</font></a>",
        hrefText(topic.topicId), hrefText(topic.title), size, std::string(kTopicTitleColor),
        std::string(kTopicBackgroundColor), std::string(kTopicPressedColor), escapedText(topic.title));
    result += " ";
  }
  return result;
}

// This format adds the "#" to the title colour and the normal background but not to the
// highlighted one, and the size is an integer.
std::string KivRichLabelExtension::rtHrefStrForTittle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& href, int titleSize,
                                                      const std::string& titleColorStr,
                                                      const std::string& backGroundColorNormal,
                                                      const std::string& backGroundColorHighlighted) {
  return pf::format(
      "<a href='%@'><font size=%d color='clear' title_color='#%@' background_normal='#%@' "
      "background_highlight='%@'>%@</font></a>",
      hrefText(href), titleSize, titleColorStr, backGroundColorNormal, backGroundColorHighlighted,
      escapedText(title));
}

std::string KivRichLabelExtension::rtNormalStrForTitle(const std::optional<std::string>& title, int titleFontSize,
                                                       const std::string& titleColorHexStr) {
  return pf::format("<font size=%d color='%@' linebreakmode='wordwrap'>%@</font>", titleFontSize, titleColorHexStr,
                    escapedText(title));
}

}  // namespace app
