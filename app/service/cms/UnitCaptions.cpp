/*
 * Finds a video's captions by putting each of kExtensions in place of the video's extension
 * through beside. fetch tries the address over the network and takes the first response that
 * parses as captions. keepBeside writes that text next to a downloaded file, readBeside and load
 * read it back, and removeBeside deletes every candidate. The same name rule serves all of them,
 * so a kept file is found again under the name it was written with.
 */
#include "app/service/cms/UnitCaptions.h"

#include <filesystem>
#include <fstream>

#include "core/http/HttpRequest.h"
#include "core/util/FileTool.h"
#include "platform/foundation/FileContents.h"
#include "platform/foundation/Log.h"
#include "platform/media/Captions.h"
#include "platform/net/Url.h"

namespace app {

namespace {

// Captions are small; anything larger is not one.
constexpr std::uintmax_t kMostCaptionBytes = 4u << 20;
// Seconds, as set on each request's timeOutSeconds.
constexpr double kCaptionsTimeout = 15;

}  // namespace

std::string UnitCaptions::beside(const std::string& addressOrPath, const std::string& extension) {
  const std::size_t end = addressOrPath.find_first_of("?#");
  const std::string path = addressOrPath.substr(0, end);
  const std::string rest = end == std::string::npos ? "" : addressOrPath.substr(end);
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash is not an extension: "a/v.mp4?x=1" with ".vtt" gives
  // "a/v.vtt?x=1", while "dir.d/file" gives "dir.d/file.vtt".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension + rest;
}

std::optional<UnitCaptions::Found> UnitCaptions::fetch(const std::string& videoUrl) {
  // ".vtt" is tried before ".srt", and the first that passes every check wins.
  for (const char* extension : kExtensions) {
    auto request = HttpRequest::requestWithURL(pf::Url::parse(beside(videoUrl, extension)));
    if (!request) continue;
    request->timeOutSeconds = kCaptionsTimeout;
    request->startSynchronous();
    if (request->responseStatusCode != 200) continue;
    const auto bytes = request->responseData();
    // A missing body or one over kMostCaptionBytes moves on to the next extension instead of
    // failing.
    if (!bytes || bytes->size() > kMostCaptionBytes) continue;
    std::string text(bytes->begin(), bytes->end());
    // A 200 whose text parses to no captions does not count, so a server answering every address
    // still falls through to nullopt.
    if (!pf::Captions::read(text).empty()) return Found{extension, std::move(text)};
  }
  return std::nullopt;
}

void UnitCaptions::keepBeside(const std::string& videoUrl, const std::string& filePath) {
  const auto found = fetch(videoUrl);
  if (!found) return;
  // Written whole under another name first: a captions file is never seen half written.
  const std::string path = beside(filePath, found->extension);
  const std::string partial = path + ".part";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the rename.
  std::ofstream(partial, std::ios::binary | std::ios::trunc) << found->text;
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    pf::Log::write("captions of " + filePath + " not kept: " + error.message());
    // The partial file is removed on a failed rename; a failure to remove it is not reported.
    std::filesystem::remove(partial, error);
  }
}

std::optional<std::string> UnitCaptions::readBeside(const std::string& filePath) {
  for (const char* extension : kExtensions) {
    const std::string path = beside(filePath, extension);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A missing file sets error and is skipped. The text is not parsed here, only checked to be
    // non-empty.
    if (error || size > kMostCaptionBytes) continue;
    auto text = pf::fileText(path);
    if (text && !text->empty()) return text;
  }
  return std::nullopt;
}

pf::Captions UnitCaptions::load(const std::string& videoUrl, const std::string& localPath) {
  // With a localPath, nothing is fetched even when no captions were kept beside it.
  if (!localPath.empty()) {
    const auto kept = readBeside(localPath);
    return kept ? pf::Captions::read(*kept) : pf::Captions();
  }
  const auto found = videoUrl.empty() ? std::nullopt : fetch(videoUrl);
  return found ? pf::Captions::read(found->text) : pf::Captions();
}

void UnitCaptions::removeBeside(const std::string& filePath) {
  // Both candidates are deleted whichever one was kept; a missing one is not an error.
  for (const char* extension : kExtensions) FileTool::deleteFile(beside(filePath, extension));
}

}  // namespace app
