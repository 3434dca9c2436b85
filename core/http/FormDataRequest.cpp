/*
 * Builds the body of a form POST. The add and set methods store fields and parts under formMutex_.
 * buildPostBody takes a one-time copy of them through takeFormToBuild and, outside that lock,
 * writes either a URL-encoded or a multipart body through appendPostString, appendPostData and
 * appendPostDataFromFile, then hands over to HttpRequest::buildPostBody. Text written here goes
 * from UTF-8 into the request's string encoding through iconv, and text that cannot be converted
 * fails the request with the building error rather than being sent altered.
 */
#include "core/http/FormDataRequest.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/Uuid.h"
#include "platform/net/HttpMessage.h"

namespace core {

namespace {

constexpr char kOctetStream[] = "application/octet-stream";
constexpr char kBoundaryPrefix[] = "0xKhTmLbOuNdArY-";

// Every form-building failure carries this one code in NetworkRequestErrorDomain, so callers can
// tell them apart only by the description.
pf::ErrorPtr buildingError(const std::string& description) {
  return pf::Error::make(NetworkRequestErrorDomain,
                         static_cast<long>(HttpRequestErrorCode::InternalErrorWhileBuildingRequest),
                         description);
}

// The UTF-8 text in another encoding; nullopt when a character has no form there.
std::optional<pf::Data> encodeText(const std::string& text, pf::StringEncoding encoding) {
  // UTF-8 input is already in the target form, so iconv is not used.
  if (encoding == pf::StringEncoding::UTF8) return pf::Data(text.begin(), text.end());
  iconv_t opened = iconv_open(pf::ianaCharsetNameOfStringEncoding(encoding).c_str(), "UTF-8");
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Owns the converter so that iconv_close runs on every return below, the failure returns
  // included.
  const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, iconv_close);
  // iconv advances a non-const char pointer, so it works on a copy of the text.
  std::string input = text;
  char* in = input.data();
  std::size_t inLeft = input.size();
  // Starting room is twice the input plus 16 bytes, so a 10-byte text starts with 36 bytes and
  // doubles to 72 on E2BIG. iconv moves in, inLeft and the output pointer past what it converted,
  // so each pass resumes where the last one stopped.
  pf::Data out(input.size() * 2 + 16);
  std::size_t used = 0;
  for (bool flushing = false;;) {
    char* outAt = reinterpret_cast<char*>(out.data()) + used;
    std::size_t outLeft = out.size() - used;
    // The second pass ends any shift state a stateful encoding is left in.
    const std::size_t result = flushing ? iconv(opened, nullptr, nullptr, &outAt, &outLeft)
                                        : iconv(opened, &in, &inLeft, &outAt, &outLeft);
    // used is recomputed from what iconv left unwritten, because a resize can move the buffer and
    // outAt is rebuilt from it on each pass.
    used = out.size() - outLeft;
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
    } else if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // Any other errno, such as EILSEQ or EINVAL, means a character with no form in the target
      // encoding or an incomplete sequence, and the whole text is refused.
      return std::nullopt;
    }
  }
  // Trims the buffer to the bytes actually written.
  out.resize(used);
  return out;
}

// Text inside the quotes of a part header: quotes and line breaks are escaped as browsers escape
// them, so a name can neither end its quotes nor start a header line of its own.
std::string quotedHeaderText(const std::string& text) {
  // For example, a name a"b becomes a%22b and a CRLF becomes %0D%0A; every other byte passes
  // unchanged.
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

std::string partContentType(const std::optional<std::string>& contentType) {
  // When no type is given, the part gets the generic binary type.
  if (!contentType) return kOctetStream;
  // A type that HttpMessage accepts as a header field value is used as given. Anything else is
  // logged and replaced, because it is written straight into the part's Content-Type line.
  if (pf::HttpMessage::isValidFieldValue(*contentType)) return *contentType;
  pf::logf("Refusing part content type %@: it may not break the line", *contentType);
  return kOctetStream;
}

}  // namespace

FormDataRequest::FormDataRequest(std::optional<pf::Url> url) : HttpRequest(std::move(url)) {
  // Only the method is set here; the format and the encoding keep their field defaults.
  setRequestMethod("POST");
}

FormDataRequest::Ptr FormDataRequest::requestWithURL(std::optional<pf::Url> url) {
  return std::make_shared<FormDataRequest>(std::move(url));
}

HttpRequest::Ptr FormDataRequest::makeRequestOfSameClass(const std::optional<pf::Url>& url) const {
  return std::make_shared<FormDataRequest>(url);
}

HttpRequest::Ptr FormDataRequest::copy() const {
  // The base copy is made through makeRequestOfSameClass, which makes a FormDataRequest, so the
  // static cast holds.
  const auto form = std::static_pointer_cast<FormDataRequest>(HttpRequest::copy());
  bool built = false;
  {
    // Both locks are held so the copied form is one consistent snapshot; the source's lock is
    // taken before the copy's.
    pf::MutexLock lock(formMutex_);
    pf::MutexLock copyLock(form->formMutex_);
    form->postData_ = postData_;
    form->fileData_ = fileData_;
    form->postFormat_ = postFormat_;
    form->stringEncoding_ = stringEncoding_;
    form->uuidSource_ = uuidSource_;
    // didBuildForm_ itself is not copied, so the copy builds the form again into its own body.
    built = didBuildForm_;
  }
  // The body built here may live in a temporary file this request deletes: the copy builds its own.
  if (built) form->forgetBuiltPostBody();
  return form;
}

void FormDataRequest::addPostValue(const pf::Value& value, const std::optional<std::string>& forKey) {
  // A nil key or a nil value adds nothing. Repeated keys stay as separate fields, in the order
  // they were added.
  if (!forKey || value.isNil()) return;
  pf::MutexLock lock(formMutex_);
  postData_.push_back(PostField{*forKey, value.description()});
}

void FormDataRequest::setPostValue(const pf::Value& value, const std::optional<std::string>& forKey) {
  if (!forKey) return;
  pf::MutexLock lock(formMutex_);
  // Every earlier field of the key is removed first, so a nil value simply clears the key.
  std::erase_if(postData_, [&](const PostField& field) { return field.key == *forKey; });
  if (!value.isNil()) postData_.push_back(PostField{*forKey, value.description()});
}

void FormDataRequest::addFile(const std::string& filePath, const std::string& forKey) {
  addFile(filePath, std::nullopt, std::nullopt, forKey);
}

void FormDataRequest::addFile(const std::string& filePath, const std::optional<std::string>& withFileName,
                              const std::optional<std::string>& andContentType, const std::string& forKey) {
  // The part is made before the lock is taken, so the file checks, the type lookup and any failure
  // run outside formMutex_.
  FilePart part = filePart(filePath, withFileName, andContentType, forKey);
  pf::MutexLock lock(formMutex_);
  fileData_.push_back(std::move(part));
}

void FormDataRequest::setFile(const std::string& filePath, const std::string& forKey) {
  setFile(filePath, std::nullopt, std::nullopt, forKey);
}

void FormDataRequest::setFile(const std::string& filePath, const std::optional<std::string>& withFileName,
                              const std::optional<std::string>& andContentType, const std::string& forKey) {
  FilePart part = filePart(filePath, withFileName, andContentType, forKey);
  pf::MutexLock lock(formMutex_);
  // Drops every part of the key, in-memory data parts as well as file parts, because both live in
  // fileData_.
  removeFilePartsLocked(forKey);
  fileData_.push_back(std::move(part));
}

FormDataRequest::FilePart FormDataRequest::filePart(const std::string& filePath,
                                                    const std::optional<std::string>& withFileName,
                                                    const std::optional<std::string>& andContentType,
                                                    const std::string& forKey) {
  // The error code keeps filesystem failures from throwing; a path that cannot be checked counts
  // as no regular file.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(filePath, ignored))
    failWithError(buildingError(pf::format("No file exists at %@", filePath)));
  // For /tmp/a.txt with no name given, the file name is a.txt.
  const std::string fileName = withFileName.value_or(pf::path::lastPathComponent(filePath));
  const std::optional<std::string> contentType =
      andContentType ? andContentType : mimeTypeForFileAtPath(filePath);
  return FilePart{forKey, fileName, partContentType(contentType), filePath};
}

void FormDataRequest::addData(const pf::Data& data, const std::string& forKey) {
  addData(data, std::nullopt, std::nullopt, forKey);
}

void FormDataRequest::addData(const pf::Data& data, const std::optional<std::string>& withFileName,
                              const std::optional<std::string>& andContentType, const std::string& forKey) {
  pf::MutexLock lock(formMutex_);
  // Data parts are kept by value and sent as their raw bytes, without conversion to the string
  // encoding.
  fileData_.push_back(FilePart{forKey, withFileName.value_or("file"), partContentType(andContentType), data});
}

void FormDataRequest::setData(const pf::Data& data, const std::string& forKey) {
  setData(data, std::nullopt, std::nullopt, forKey);
}

void FormDataRequest::setData(const pf::Data& data, const std::optional<std::string>& withFileName,
                              const std::optional<std::string>& andContentType, const std::string& forKey) {
  pf::MutexLock lock(formMutex_);
  removeFilePartsLocked(forKey);
  fileData_.push_back(FilePart{forKey, withFileName.value_or("file"), partContentType(andContentType), data});
}

void FormDataRequest::removeFilePartsLocked(const std::string& key) {
  std::erase_if(fileData_, [&](const FilePart& part) { return part.key == key; });
}

std::vector<FormDataRequest::PostField> FormDataRequest::postData() const {
  pf::MutexLock lock(formMutex_);
  return postData_;
}

std::vector<FormDataRequest::FilePart> FormDataRequest::fileData() const {
  pf::MutexLock lock(formMutex_);
  return fileData_;
}

FormDataRequest::PostFormat FormDataRequest::postFormat() const {
  pf::MutexLock lock(formMutex_);
  return postFormat_;
}

void FormDataRequest::setPostFormat(PostFormat format) {
  pf::MutexLock lock(formMutex_);
  postFormat_ = format;
}

pf::StringEncoding FormDataRequest::stringEncoding() const {
  pf::MutexLock lock(formMutex_);
  return stringEncoding_;
}

void FormDataRequest::setStringEncoding(pf::StringEncoding encoding) {
  pf::MutexLock lock(formMutex_);
  stringEncoding_ = encoding;
}

void FormDataRequest::setUuidSource(UuidSource source) {
  pf::MutexLock lock(formMutex_);
  uuidSource_ = std::move(source);
}

std::optional<FormDataRequest::Form> FormDataRequest::takeFormToBuild() {
  // When the base request already holds a built body, the form is not added to it.
  if (hasBuiltPostBody()) return std::nullopt;
  pf::MutexLock lock(formMutex_);
  // didBuildForm_ lets the form go into the body only once; an empty form leaves the whole body to
  // the base class.
  if (didBuildForm_ || (postData_.empty() && fileData_.empty())) return std::nullopt;
  didBuildForm_ = true;
  // Any part forces multipart, and the choice stays in postFormat_, so postFormat() reports it
  // afterwards.
  if (!fileData_.empty()) postFormat_ = PostFormat::MultipartFormData;
  // Returns copies so that building can run after the lock is released.
  return Form{postData_, fileData_, postFormat_, uuidSource_};
}

void FormDataRequest::buildPostBody() {
  // Built from a copy of the form: the request's building takes its own lock, never inside this one.
  if (const std::optional<Form> form = takeFormToBuild()) {
    // Any part, whether backed by a file or held in memory, turns on streaming the body from disk.
    if (!form->files.empty()) shouldStreamPostDataFromDisk = true;
    if (form->format == PostFormat::URLEncoded) {
      buildURLEncodedPostBody(*form);
    } else {
      buildMultipartFormDataPostBody(*form);
    }
  }
  // Runs even when no form was taken, so a second call or an empty form still gets the base
  // building.
  HttpRequest::buildPostBody();
}

void FormDataRequest::buildMultipartFormDataPostBody(const Form& form) {
  // Each body gets its own boundary: the fixed prefix followed by the text from the UUID source
  // set for tests, or else a new random UUID.
  const std::string boundary = kBoundaryPrefix + (form.uuidSource ? form.uuidSource() : pf::Uuid::random().text());
  addRequestHeader("Content-Type",
                   pf::format("multipart/form-data; charset=%@; boundary=%@",
                              pf::ianaCharsetNameOfStringEncoding(stringEncoding()), boundary));
  // With fields a=1 and one file, the body reads: --B CRLF, the headers for a, 1, this separator,
  // the file part, then CRLF--B--CRLF.
  const std::string separator = pf::format("\r\n--%@\r\n", boundary);
  appendPostString(pf::format("--%@\r\n", boundary));
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    appendPostString("Content-Disposition: form-data; name=\"" + quotedHeaderText(form.fields[i].key) +
                     "\"\r\n\r\n");
    appendPostString(form.fields[i].value);
    // A separator follows a field only when another field or a part comes after it, so no empty
    // part appears before the closing line.
    if (i + 1 < form.fields.size() || !form.files.empty()) appendPostString(separator);
  }
  for (std::size_t i = 0; i < form.files.size(); ++i) {
    appendFilePart(form.files[i]);
    if (i + 1 < form.files.size()) appendPostString(separator);
  }
  appendPostString(pf::format("\r\n--%@--\r\n", boundary));
}

void FormDataRequest::appendFilePart(const FilePart& part) {
  appendPostString("Content-Disposition: form-data; name=\"" + quotedHeaderText(part.key) +
                   "\"; filename=\"" + quotedHeaderText(part.fileName) + "\"\r\n");
  // contentType was checked by partContentType when the part was added, so it cannot start a
  // header line of its own.
  appendPostString("Content-Type: " + part.contentType + "\r\n\r\n");
  // File parts go in through appendPostDataFromFile and data parts as raw bytes. Only the header
  // lines pass through the string encoding.
  if (const auto* path = std::get_if<std::string>(&part.data)) {
    appendPostDataFromFile(*path);
  } else {
    appendPostData(std::get<pf::Data>(part.data));
  }
}

void FormDataRequest::buildURLEncodedPostBody(const Form& form) {
  // The header names the request's encoding, and encodeURL uses that same encoding for every key
  // and value.
  addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" +
                                       pf::ianaCharsetNameOfStringEncoding(stringEncoding()));
  std::string body;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const PostField& field = form.fields[i];
    // For example, key name and value a.b&c give name=a.b%26c.
    const std::string key = encodeURL(field.key);
    const std::string value = encodeURL(field.value);
    // An empty encoding of a non-empty text is a field the server would get wrong: fail instead.
    if ((key.empty() && !field.key.empty()) || (value.empty() && !field.value.empty())) {
      failWithError(buildingError(pf::format("Unable to encode form field %@ as %@", field.key,
                                             pf::ianaCharsetNameOfStringEncoding(stringEncoding()))));
      // Returns before appendPostString, so none of the fields encoded so far reach the body.
      return;
    }
    // Fields are joined by & with none after the last one.
    body += key + "=" + value + (i + 1 < form.fields.size() ? "&" : "");
  }
  appendPostString(body);
}

std::string FormDataRequest::encodeURL(const std::string& string) const {
  const std::optional<pf::Data> bytes = encodeText(string, stringEncoding());
  // Failure yields an empty string, which callers tell apart from empty input by looking at the
  // original text.
  if (!bytes) return {};
  return pf::Url::percentEncode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                "-._");
}

void FormDataRequest::appendPostString(const std::string& string) {
  const pf::StringEncoding encoding = stringEncoding();
  const std::optional<pf::Data> bytes = encodeText(string, encoding);
  if (!bytes) {
    // The text is not appended, and the request fails with the building error.
    failWithError(buildingError(
        pf::format("Unable to encode form text as %@", pf::ianaCharsetNameOfStringEncoding(encoding))));
    return;
  }
  appendPostData(*bytes);
}

}  // namespace core
