/*
 * Keeps a map from size flag to address and loads one address through the web image cache. Both
 * loading calls end in the three-argument form, which starts the load and then records the address
 * and the current flag.
 */
#include "ui/base/BaseUIImageView.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/ui/nib/NibRegistry.h"
#include "ui/webimage/ImageViewWebCache.h"
#include "ui/webimage/WebImageOptions.h"

namespace ui {

BaseUIImageView::BaseUIImageView() : BaseUIImageView(pf::Rect()) {}

BaseUIImageView::BaseUIImageView(const pf::Rect& frame) : pf::ImageView(frame) {}

void BaseUIImageView::registerForInterfaceFiles() {
  pf::NibRegistry::define<BaseUIImageView>();
}

void BaseUIImageView::setImageUrl(const pf::Url& url, int forImageSizeFlag) {
  // A later address under the same flag overwrites the earlier one.
  imageUrlDic_.insert_or_assign(forImageSizeFlag, url);
}

// nullopt when nothing was kept under the flag.
std::optional<pf::Url> BaseUIImageView::imageUrlForImageSizeFlag(int flag) const {
  const auto found = imageUrlDic_.find(flag);
  if (found == imageUrlDic_.end()) return std::nullopt;
  return found->second;
}

std::optional<pf::Url> BaseUIImageView::currentImageUrl() const {
  return imageUrlForImageSizeFlag(currentSizeFlag_);
}

void BaseUIImageView::setImageWithCurrentSizeFlag(int flag, const std::optional<pf::Url>& imageUrl,
                                                  const ImagePtr& placeholderImage, float height) {
  // The check comes before anything changes, so a thrown ContractViolation leaves the stored
  // addresses and the current flag as they were.
  if (!imageUrl) throw pf::ContractViolation("Image url can not be nil");
  ImageViewWebCache::setImageWithURL(sharedAs<pf::ImageView>(), imageUrl, placeholderImage, height,
                                     WebImageRefreshCached, nullptr, nullptr);
  // The address is recorded after the load starts; when it came from the map, the same value is
  // stored again.
  setImageUrl(*imageUrl, flag);
  currentSizeFlag_ = flag;
}

void BaseUIImageView::setImageWithCurrentSizeFlag(int flag, const ImagePtr& placeholderImage, float height) {
  const std::optional<pf::Url> url = imageUrlForImageSizeFlag(flag);
  if (!url) throw pf::ContractViolation(pf::format("Please set imageUrl for sizeFlag %d first!", flag));
  setImageWithCurrentSizeFlag(flag, url, placeholderImage, height);
}

void BaseUIImageView::setImageWithDefaultSizeUrl(const std::optional<pf::Url>& url, const ImagePtr& placeholderImage,
                                                 float height) {
  // Flag 0 is also the starting value of currentSizeFlag_.
  setImageWithCurrentSizeFlag(0, url, placeholderImage, height);
}

}  // namespace ui
