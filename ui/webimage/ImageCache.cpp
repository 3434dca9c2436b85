/*
 * Implements the two-level picture cache. storeImage puts each picture into a cost-bounded memory
 * cache and can queue a write of its bytes to a per-key file on the serial ioQueue. Lookups try
 * memory first, then read and decode the file, and a disk hit is copied into memory. Deletion,
 * clearing and age or size cleaning are also queued on ioQueue, behind any pending writes.
 * Application observers hold weak references: a memory warning empties the memory level, and
 * termination starts a disk clean.
 */
#include "ui/webimage/ImageCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/util/FileTool.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/WorkHop.h"
#include "platform/ui/application/Application.h"
#include "ui/webimage/DataGif.h"
#include "ui/webimage/ImageForceDecode.h"
#include "ui/webimage/ImageGif.h"
#include "ui/webimage/ScaledImageForKey.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// One read of the size found at opening; a file cut short meanwhile answers what it holds.
std::optional<pf::Data> readWholeFile(const std::string& path) {
  // The file is opened at its end (ios::ate), so tellg reports the size without a second open.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  // tellg returns -1 when the position cannot be read.
  if (size < 0) return std::nullopt;
  pf::Data bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Trims the buffer to what was actually read; a file that shrinks from 1000 to 600 bytes after
  // opening yields 600 bytes.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// A file that survived the age pass in cleanDiskNow; its time and size decide the order of
// eviction and how far the running total drops.
struct CachedFile {
  fs::path path;
  fs::file_time_type modified;
  std::uint64_t size;
};

// Names that start with a dot count as hidden; cleanDiskNow neither deletes such files nor
// descends into such folders.
bool isHiddenEntry(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

}  // namespace

std::string ImageCache::defaultDiskCachePath() {
  return FileTool::getCachesPath() + "/" + kDefaultNamespaceFolder;
}

std::shared_ptr<ImageCache> ImageCache::sharedImageCache() {
  // call_once runs create only once, even if the first calls race; every later call returns that
  // same cache.
  static std::once_flag once;
  static std::shared_ptr<ImageCache> shared;
  std::call_once(once, [] { shared = create(); });
  return shared;
}

std::shared_ptr<ImageCache> ImageCache::create(const std::string& nameSpace) {
  const std::string fullNamespace = kNamespacePrefix + nameSpace;
  // The constructor is private, so make_shared cannot be used. Observers are registered only after
  // a shared_ptr owns the cache, because weak_from_this needs that owner.
  std::shared_ptr<ImageCache> cache(
      new ImageCache(fullNamespace, pf::path::appendingPathComponent(pf::Sandbox::cachesPath(), fullNamespace)));
  cache->observeApplication();
  return cache;
}

ImageCache::ImageCache(const std::string& fullNamespace, std::string diskCachePath)
    : memCache_(std::make_unique<MemCache>(fullNamespace)),
      diskCachePath_(std::move(diskCachePath)),
      ioQueue_(pf::DispatchQueue::makeSerial(kIoQueueLabel)) {
  memCache_->setTotalCostLimit(kDefaultMemoryCostLimit);
}

ImageCache::~ImageCache() = default;

void ImageCache::observeApplication() {
  auto& center = pf::NotificationCenter::defaultCenter();
  // The observers capture only a weak pointer, so they do not keep the cache alive; once it is
  // destroyed they do nothing.
  const std::weak_ptr<ImageCache> weakSelf = weak_from_this();
  memoryWarning_ = center.addObserver(pf::Application::kDidReceiveMemoryWarningNotification, nullptr,
                                      [weakSelf](const pf::Notification&) {
                                        if (auto self = weakSelf.lock()) self->clearMemory();
                                      });
  willTerminate_ = center.addObserver(pf::Application::kWillTerminateNotification, nullptr,
                                      [weakSelf](const pf::Notification&) {
                                        if (auto self = weakSelf.lock()) self->cleanDisk();
                                      });
}

std::size_t ImageCache::costOf(const pf::Image& image) {
  const pf::Size size = image.size();
  // For example, a 100×50 picture at scale 2 costs 10000; any fraction is truncated.
  return static_cast<std::size_t>(size.width * size.height * image.scale());
}

std::string ImageCache::cachePathForKey(const std::string& key) const {
  // Hashing gives any key, whatever its characters, a fixed-length hex file name.
  return pf::path::appendingPathComponent(diskCachePath_, pf::md5::hex(key));
}

void ImageCache::storeImage(const ImagePtr& image, const std::optional<pf::Data>& imageData,
                            const std::string& key, bool toDisk) {
  if (!image || key.empty()) return;
  // The memory entry is made on the caller's thread, so a lookup made right after the store hits.
  memCache_->setObject(key, image, costOf(*image));
  if (!toDisk) return;
  // shared_from_this keeps the cache alive until the queued write has run.
  ioQueue_->async([self = shared_from_this(), image, imageData, key] { self->writeFile(image, imageData, key); });
}

void ImageCache::storeImage(const ImagePtr& image, const std::string& key, bool toDisk) {
  storeImage(image, std::nullopt, key, toDisk);
}

void ImageCache::writeFile(const ImagePtr& image, const std::optional<pf::Data>& imageData,
                           const std::string& key) {
  // The downloaded bytes are preferred; otherwise a JPEG is encoded at quality 1.0. If encoding
  // yields nothing, no file is written.
  const std::optional<pf::Data> bytes = imageData ? imageData : image->jpegData(1.0);
  if (!bytes) return;
  std::error_code ignored;
  // The folder is recreated on every write, since clearDisk or an outside deletion may have
  // removed it.
  fs::create_directories(diskCachePath_, ignored);
  // Written aside and renamed, so a reader never meets half a file.
  const std::string path = cachePathForKey(key);
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!out) {
      fs::remove(partial, ignored);
      return;
    }
  }
  // The rename replaces any existing file for the key with the finished one.
  fs::rename(partial, path, ignored);
}

ImageCache::ImagePtr ImageCache::imageFromMemoryCacheForKey(const std::string& key) {
  return memCache_->objectForKey(key);
}

ImageCache::ImagePtr ImageCache::imageFromDiskCacheForKey(const std::string& key) {
  if (ImagePtr image = imageFromMemoryCacheForKey(key)) return image;
  ImagePtr image = diskImageForKey(key);
  // A disk hit is copied into memory, so the next lookup skips the file.
  if (image) memCache_->setObject(key, image, costOf(*image));
  return image;
}

ImageCache::ImagePtr ImageCache::diskImageForKey(const std::string& key) const {
  const std::optional<pf::Data> bytes = readWholeFile(cachePathForKey(key));
  if (!bytes) return nullptr;
  // GIF bytes become an animation and skip the forced decode, which leaves animations unchanged
  // anyway.
  if (DataGif::sd_isGIF(*bytes)) return scaledImageForKey(key, ImageGif::sd_animatedGIFWithData(*bytes));
  const ImagePtr image = scaledImageForKey(key, pf::Image::withData(*bytes));
  // A still picture is decoded here, off the main thread, so drawing it later does not decode it
  // again.
  return ImageForceDecode::decodedImageWithImage(image);
}

ImageCache::ImagePtr ImageCache::scaledImageForKey(const std::string& key, const ImagePtr& image) const {
  return ScaledImageForKey(key, image);
}

void ImageCache::queryDiskCacheForKey(const std::string& key, QueryCompletion done) {
  if (!done) return;
  // An empty key is answered at once on the caller's thread.
  if (key.empty()) return done(nullptr, ImageCacheType::None);
  if (ImagePtr image = imageFromMemoryCacheForKey(key)) return done(image, ImageCacheType::Memory);
  // The answers hold the cache, so the caller always hears back; a read that throws is a miss.
  auto self = shared_from_this();
  // The read is queued on the serial ioQueue behind any writes already there, so a store followed
  // by a query finds the written file.
  pf::WorkHop<ImageCache>(self)
      .workingOn(ioQueue_)
      .run(
          [self, key] {
            ImagePtr image = self->diskImageForKey(key);
            // A disk hit is copied into memory from the ioQueue thread.
            if (image) self->memCache_->setObject(key, image, costOf(*image));
            return image;
          },
          [self, done](ImageCache&, const ImagePtr& image) { done(image, ImageCacheType::Disk); },
          [self, done](ImageCache&, const pf::HopFailure&) { done(nullptr, ImageCacheType::None); });
}

void ImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
  if (key.empty()) return;
  // Memory is cleared at once. The file deletion is queued behind earlier writes, so a pending
  // write for this key cannot bring the file back afterwards.
  memCache_->removeObjectForKey(key);
  if (!fromDisk) return;
  // Only the path is captured, so the deletion still runs if the cache is gone by then.
  ioQueue_->async([path = cachePathForKey(key)] {
    std::error_code ignored;
    fs::remove(path, ignored);
  });
}

void ImageCache::clearMemory() {
  memCache_->removeAllObjects();
}

void ImageCache::clearDisk() {
  ioQueue_->async([path = diskCachePath_] {
    std::error_code ignored;
    fs::remove_all(path, ignored);
    // The empty folder is made again right away.
    fs::create_directories(path, ignored);
  });
}

void ImageCache::cleanDisk() {
  ioQueue_->async([self = shared_from_this()] { self->cleanDiskNow(); });
}

void ImageCache::cleanDiskNow() {
  // Any file last written at or before now minus maxCacheAge is deleted; with the default 604800
  // seconds, that is a week or more ago.
  const fs::file_time_type expiry = fs::file_time_type::clock::now() - std::chrono::seconds(maxCacheAge_.load());
  std::vector<CachedFile> kept;
  std::uint64_t total = 0;
  std::error_code error;
  fs::recursive_directory_iterator entry(diskCachePath_, error);
  // Iteration stops at the first directory error, and files not yet reached are left alone.
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    if (isHiddenEntry(entry->path())) {
      // Hidden folders are skipped whole, with their contents.
      if (entry->is_directory(error)) entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_directory(error)) continue;
    std::error_code ignored;
    const fs::file_time_type modified = entry->last_write_time(ignored);
    // A file whose time cannot be read is neither deleted nor counted.
    if (ignored) continue;
    if (modified <= expiry) {
      fs::remove(entry->path(), ignored);
      continue;
    }
    const std::uint64_t size = entry->file_size(ignored);
    // A size that cannot be read counts as 0, both in the total and in the file's record.
    total += ignored ? 0 : size;
    kept.push_back({entry->path(), modified, ignored ? 0 : size});
  }
  const std::uint64_t limit = maxCacheSize_;
  // A limit of 0 turns the size pass off.
  if (limit == 0 || total <= limit) return;
  // For example, with a limit of 100 MB and 130 MB left, the oldest files are deleted until less
  // than 50 MB remains.
  const std::uint64_t target = limit / 2;
  // Sorted oldest first by modification time.
  std::sort(kept.begin(), kept.end(), [](const CachedFile& a, const CachedFile& b) { return a.modified < b.modified; });
  for (const CachedFile& file : kept) {
    std::error_code failed;
    // A file that could not be removed leaves the total unchanged.
    if (!fs::remove(file.path, failed) || failed) continue;
    total -= file.size;
    if (total < target) break;
  }
}

std::uint64_t ImageCache::getSize() const {
  std::uint64_t size = 0;
  std::error_code error;
  fs::recursive_directory_iterator entry(diskCachePath_, error);
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    std::error_code ignored;
    // Only regular files add to the size; folders and other entries do not.
    if (entry->is_regular_file(ignored)) size += entry->file_size(ignored);
  }
  return size;
}

int ImageCache::getDiskCount() const {
  int count = 0;
  std::error_code error;
  fs::recursive_directory_iterator entry(diskCachePath_, error);
  // Counts every entry, including folders and hidden entries.
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) ++count;
  return count;
}

}  // namespace ui
