// The files of an HttpRequest: the temporary file a download is written to (appended to when a range
// resumes it), the inflated copy, moving the finished file to its destination, and removing temporary
// files. A download becomes the destination file only when the server answered with success.

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "core/http/GzipDecompressor.h"
#include "core/http/HeaderField.h"
#include "core/http/HttpFileError.h"
#include "core/http/HttpRequest.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextHelpers.h"

namespace core {

namespace {

// The largest error page kept in memory when a download is refused.
constexpr std::size_t kMaxErrorBody = 65536;


// Falls back to EIO when errno is 0, so a stream that failed without setting errno still gives a
// nonzero cause; callers clear errno just before the operation so an older value is not reported.
std::error_code lastSystemError() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// Tries rename first; when source and destination lie on different file systems rename reports
// cross_device_link, so the file is copied over any existing destination and the source removed.
// Any other rename error goes straight into the returned error.
pf::ErrorPtr moveFile(const std::string& from, const std::string& to) {
  std::error_code cause;
  std::filesystem::rename(from, to, cause);
  if (cause == std::errc::cross_device_link) {
    cause.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, cause);
    if (!cause) std::filesystem::remove(from, cause);
  }
  if (!cause) return nullptr;
  return HttpFileError::make(pf::format("Failed to move file from '%@' to '%@'", from, to), cause);
}

// The old destination goes first; a folder in its place is never deleted.
pf::ErrorPtr replaceFile(const std::string& from, const std::string& to) {
  pf::ErrorPtr failure;
  // A missing destination counts as removed. A directory there gives is_a_directory, and the move
  // is never tried.
  if (!HttpRequest::removeFileAtPath(to, &failure)) return failure;
  return moveFile(from, to);
}

// Append continues a resumed download. Truncate makes a restarted one begin from an empty file
// rather than behind old bytes.
std::shared_ptr<std::ofstream> openOutput(const std::string& path, bool append) {
  return std::make_shared<std::ofstream>(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
}

// The first byte position of "bytes 1000-1999/2000"; nullopt for anything else.
std::optional<std::uint64_t> rangeStart(const std::string& contentRange) {
  const std::string text = pf::text::trimWhitespace(contentRange);
  if (pf::text::findIgnoringCase(text, "bytes ") != 0) return std::nullopt;
  const std::size_t dash = text.find('-', 6);
  if (dash == std::string::npos) return std::nullopt;
  const std::string digits = pf::text::trimWhitespace(text.substr(6, dash - 6));
  // At most 19 digits always fit in 64 bits, so stoull cannot throw out_of_range here.
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(digits);
}

}  // namespace

void HttpRequest::writeDownloadChunkLocked(const std::uint8_t* bytes, std::size_t length,
                                     const std::optional<pf::Data>& inflated) {
  // Chunks of an unsuccessful answer are capped in memory. With 65000 bytes kept, room is 536, so
  // a 1000-byte chunk adds 536 and later chunks add nothing. The inner min keeps room from
  // wrapping below zero.
  if (!isSuccessfulStatus()) {
    // Neither the partial file nor the destination hears of an error page; a little of it is kept to read.
    rawResponseData.update([&](std::optional<pf::Data>& data) {
      if (!data) data.emplace();
      const std::size_t room = kMaxErrorBody - std::min(kMaxErrorBody, data->size());
      data->insert(data->end(), bytes, bytes + std::min(room, length));
    });
    return;
  }
  // Files open lazily on the first successful chunk, when the response headers (and any
  // Content-Range) are already known.
  if (!fileDownloadOutputStream_ && !openDownloadFilesLocked()) return;
  fileDownloadOutputStream_->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
  if (!*fileDownloadOutputStream_) return failWithWriteErrorLocked(temporaryFileDownloadPath.get().value_or(""));
  // The inflated copy is written only when inflated bytes were passed and the inflated stream was
  // opened, that is, for a compressed answer not left to inflate at the end.
  if (!inflated || !inflatedFileDownloadOutputStream_) return;
  inflatedFileDownloadOutputStream_->write(reinterpret_cast<const char*>(inflated->data()),
                                          static_cast<std::streamsize>(inflated->size()));
  if (!*inflatedFileDownloadOutputStream_) {
    failWithWriteErrorLocked(temporaryUncompressedDataDownloadPath.get().value_or(""));
  }
}

bool HttpRequest::openDownloadFilesLocked() {
  // A first attempt gets a new temporary path. An existing path is appended to only when resuming
  // is allowed and this attempt sent a Range header; otherwise the old file is truncated.
  bool append = false;
  std::optional<std::string> temporary = temporaryFileDownloadPath.get();
  if (!temporary) {
    temporary = HttpFileError::temporaryFilePath();
    temporaryFileDownloadPath.set(temporary);
  } else if (allowResumeForFileDownloads &&
             requestHeaders.get().value_or(pf::Dictionary{}).contains("Range")) {
    append = true;
    const std::optional<std::string> contentRange = headerField(responseHeaders.get(), "Content-Range");
    if (!contentRange) {
      // The server ignored the range: the whole body comes again.
      incrementDownloadSizeBy(-static_cast<long long>(partialDownloadSize.load()));
      partialDownloadSize = 0;
      append = false;
    } else if (rangeStart(*contentRange) != partialDownloadSize.load()) {
      failWithErrorLocked(HttpFileError::make(pf::format("The answer's range '%@' does not continue the %llu bytes of '%@'",
                                         *contentRange, partialDownloadSize.load(), *temporary),
                              std::make_error_code(std::errc::invalid_argument)));
      return false;
    }
  }
  errno = 0;
  fileDownloadOutputStream_ = openOutput(*temporary, append);
  if (!*fileDownloadOutputStream_) {
    failWithWriteErrorLocked(*temporary);
    return false;
  }
  // When inflation waits for the end, the compressed file alone is written;
  // finishDownloadFileLocked inflates it later.
  if (!isResponseCompressed() || shouldWaitToInflateCompressedResponses) return true;
  std::optional<std::string> uncompressed = temporaryUncompressedDataDownloadPath.get();
  if (!uncompressed) {
    uncompressed = HttpFileError::temporaryFilePath();
    temporaryUncompressedDataDownloadPath.set(uncompressed);
  }
  inflatedFileDownloadOutputStream_ = openOutput(*uncompressed, append);
  if (!*inflatedFileDownloadOutputStream_) {
    failWithWriteErrorLocked(*uncompressed);
    return false;
  }
  return true;
}

void HttpRequest::failWithWriteErrorLocked(const std::string& path) {
  // The cause is read before closing, since closing the streams can change errno.
  const std::error_code cause = lastSystemError();
  closeDownloadStreamsLocked();
  failWithErrorLocked(HttpFileError::make(pf::format("Failed to write to file at path '%@'", path), cause));
}

// Closes both streams and keeps only the first failure. A close can fail when buffered bytes do
// not flush. Resetting the pointers makes a second call do nothing.
pf::ErrorPtr HttpRequest::closeDownloadStreamsLocked() {
  pf::ErrorPtr failure;
  const auto close = [&](std::shared_ptr<std::ofstream>& stream, const std::optional<std::string>& path) {
    if (!stream) return;
    errno = 0;
    stream->close();
    if (stream->fail() && !failure) {
      failure =
          HttpFileError::make(pf::format("Failed to write to file at path '%@'", path.value_or("")), lastSystemError());
    }
    stream.reset();
  };
  close(fileDownloadOutputStream_, temporaryFileDownloadPath.get());
  close(inflatedFileDownloadOutputStream_, temporaryUncompressedDataDownloadPath.get());
  return failure;
}

pf::ErrorPtr HttpRequest::finishDownloadFileLocked(bool dataHandler) {
  // Read before closing, because closing resets the stream pointer.
  const bool wroteThisAttempt = fileDownloadOutputStream_ != nullptr;
  pf::ErrorPtr closing = closeDownloadStreamsLocked();
  // The temporary file stays for the attempt that follows a redirect or a challenge.
  if (needsRedirect_ || authenticationNeeded != 0 || error.get()) return nullptr;
  if (!isSuccessfulStatus()) return statusError();
  if (closing) return closing;
  // A delegate that took the data took the file's place.
  if (!wroteThisAttempt && dataHandler) return nullptr;
  if (!wroteThisAttempt) {
    // An empty body still makes a file (or keeps the resumed one as it is).
    if (!openDownloadFilesLocked()) return nullptr;
    if ((closing = closeDownloadStreamsLocked())) return closing;
  }
  const std::string temporary = temporaryFileDownloadPath.get().value_or("");
  const std::string destination = downloadDestinationPath.get().value_or("");
  if (!isResponseCompressed()) {
    pf::ErrorPtr failure = replaceFile(temporary, destination);
    // The path is cleared once moved, so the request stops tracking it as a temporary file.
    if (!failure) temporaryFileDownloadPath.set(std::nullopt);
    return failure;
  }
  pf::ErrorPtr failure;
  if (shouldWaitToInflateCompressedResponses) {
    // Inflated beside the destination first, so a corrupt body never replaces a good file.
    const std::string inflated = HttpFileError::temporaryFilePath();
    if (GzipDecompressor::uncompressDataFromFile(temporary, inflated, &failure)) {
      failure = replaceFile(inflated, destination);
    }
    // Removed whether or not inflation or the move succeeded; after a successful move nothing is
    // left there and removal succeeds at once.
    removeFileAtPath(inflated, nullptr);
  } else {
    failure = replaceFile(temporaryUncompressedDataDownloadPath.get().value_or(""), destination);
    if (!failure) temporaryUncompressedDataDownloadPath.set(std::nullopt);
  }
  // The raw compressed file goes in both branches; what matters now sits at the destination.
  removeTemporaryFileLocked(TemporaryFile::Download);
  return failure;
}

// The status code travels both in the description and under "HttpResponseStatusCode", with the
// FileManagement code.
pf::ErrorPtr HttpRequest::statusError() const {
  const std::string description =
      pf::format("The server answered %d: nothing was written to '%@'", responseStatusCode.load(),
                 downloadDestinationPath.get().value_or(""));
  return std::make_shared<pf::Error>(
      NetworkRequestErrorDomain, static_cast<long>(HttpRequestErrorCode::FileManagement),
      pf::Dictionary{{pf::kLocalizedDescriptionKey, description},
                     {"HttpResponseStatusCode", pf::Value(pf::Number(responseStatusCode.load()))}});
}

// ---- removing files ----

bool HttpRequest::removeFileAtPath(const std::string& path, pf::ErrorPtr* err) {
  std::error_code cause;
  // symlink_status makes a link itself be removed, never its target. A path that does not exist
  // counts as success.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, cause);
  if (!std::filesystem::exists(status)) return true;
  if (std::filesystem::is_directory(status)) {
    cause = std::make_error_code(std::errc::is_a_directory);
  } else {
    std::filesystem::remove(path, cause);
  }
  if (!cause) return true;
  if (err) *err = HttpFileError::make(pf::format("Failed to delete file at path '%@'", path), cause);
  return false;
}

// Nothing recorded means nothing to do. A failed removal fails the request and keeps the recorded
// path; a successful one clears it, so a repeated call returns true at once.
bool HttpRequest::removeTemporaryFileLocked(TemporaryFile which) {
  std::optional<std::string> path;
  switch (which) {
    case TemporaryFile::Download:
      path = temporaryFileDownloadPath.get();
      break;
    case TemporaryFile::UncompressedDownload:
      path = temporaryUncompressedDataDownloadPath.get();
      break;
    case TemporaryFile::Upload:
      path = postBodyFilePath.get();
      break;
    case TemporaryFile::CompressedUpload:
      path = compressedPostBodyFilePath_;
      break;
  }
  if (!path) return true;
  pf::ErrorPtr failure;
  if (!removeFileAtPath(*path, &failure)) {
    failWithErrorLocked(failure);
    return false;
  }
  switch (which) {
    case TemporaryFile::Download:
      temporaryFileDownloadPath.set(std::nullopt);
      break;
    case TemporaryFile::UncompressedDownload:
      temporaryUncompressedDataDownloadPath.set(std::nullopt);
      break;
    case TemporaryFile::Upload:
      postBodyFilePath.set(std::nullopt);
      break;
    case TemporaryFile::CompressedUpload:
      compressedPostBodyFilePath_.reset();
      break;
  }
  return true;
}

bool HttpRequest::removeTemporaryDownloadFile() {
  // The public removals take the step lock themselves; the Locked variant expects its caller to
  // hold it.
  StepLock lock(*this);
  return removeTemporaryFileLocked(TemporaryFile::Download);
}

bool HttpRequest::removeTemporaryUncompressedDownloadFile() {
  StepLock lock(*this);
  return removeTemporaryFileLocked(TemporaryFile::UncompressedDownload);
}

bool HttpRequest::removeTemporaryUploadFile() {
  StepLock lock(*this);
  return removeTemporaryFileLocked(TemporaryFile::Upload);
}

bool HttpRequest::removeTemporaryCompressedUploadFile() {
  StepLock lock(*this);
  return removeTemporaryFileLocked(TemporaryFile::CompressedUpload);
}

}  // namespace core
