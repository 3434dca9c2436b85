#include "tools/devserver/open/StreamedBody.h"

#include "tools/devserver/open/JsonStringBuffer.h"

namespace devserver {

namespace {

// The structure between the texts, read a byte at a time: a body has a handful of members.
class StreamedBodyCursor {
 public:
  explicit StreamedBodyCursor(const BodyFile& file) : file_(file) {}

  // The next byte that is no white space, taken; -1 at the end.
  int nextToken() {
    char c;
    while (file_.readAt(offset_, &c, 1) == 1) {
      ++offset_;
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    }
    return -1;
  }
  std::uint64_t offset() const { return offset_; }
  void moveTo(std::uint64_t offset) { offset_ = offset; }

 private:
  const BodyFile& file_;
  std::uint64_t offset_ = 0;
};

// The string at the cursor, up to limit bytes decoded; the cursor moves past it. false when it is
// broken; *whole false when it is longer than limit.
bool readBodyText(const std::shared_ptr<const BodyFile>& file, StreamedBodyCursor& cursor, std::size_t limit,
                  std::string& text, bool* whole) {
  JsonStringBuffer buffer(file, cursor.offset());
  text.clear();
  for (int c = buffer.sgetc(); c != std::char_traits<char>::eof() && text.size() <= limit; c = buffer.snextc())
    text += static_cast<char>(c);
  *whole = text.size() <= limit;
  if (!*whole) buffer.skipRest();
  if (!buffer.ended()) return false;
  cursor.moveTo(buffer.endOffset());
  return true;
}

}  // namespace

std::shared_ptr<const StreamedBody> StreamedBody::read(std::shared_ptr<const BodyFile> file,
                                                       std::map<std::string, std::string>& parameters,
                                                       std::string* problem, std::size_t keptBytes) {
  auto body = std::shared_ptr<StreamedBody>(new StreamedBody(file));
  StreamedBodyCursor cursor(*file);
  const auto refuse = [problem](const char* why) -> std::shared_ptr<const StreamedBody> {
    *problem = why;
    return nullptr;
  };
  if (cursor.nextToken() != '{') return refuse("the body is no JSON object");
  int next = cursor.nextToken();
  while (next != '}') {
    std::string name;
    bool whole = false;
    if (next != '"' || !readBodyText(file, cursor, keptBytes, name, &whole) || !whole)
      return refuse("a member's name is broken");
    if (cursor.nextToken() != ':' || cursor.nextToken() != '"') return refuse("a member is no text");
    const std::uint64_t start = cursor.offset();
    std::string text;
    if (!readBodyText(file, cursor, keptBytes, text, &whole)) return refuse("a text is broken");
    if (!whole) {
      body->offsets_[name] = start;
      text.clear();
    }
    parameters[name] = std::move(text);
    next = cursor.nextToken();
    if (next == ',') next = cursor.nextToken();
    else if (next != '}') return refuse("the members are not separated");
  }
  if (cursor.nextToken() != -1) return refuse("text follows the body's object");
  return body;
}

std::unique_ptr<std::istream> StreamedBody::text(const std::string& name) const {
  const auto found = offsets_.find(name);
  if (found == offsets_.end()) return nullptr;
  return JsonStringBuffer::open(file_, found->second);
}

}  // namespace devserver
