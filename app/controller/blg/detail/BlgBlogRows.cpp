/*
 * Row helpers the blog lists share: parsing a tapped link into a topic or a nick name and building
 * the screen it opens, turning a topic list into chips, naming the client a blog came from,
 * filling a picture view with its three sizes, and answering the zoom manager. showPicture stores
 * the small, normal and larger addresses on the view under size flags, which zoomUrl later reads
 * back from the same view.
 */
#include "app/controller/blg/detail/BlgBlogRows.h"

#include "app/components/photozoom/PhotoZoomManager.h"
#include "app/controller/blg/detail/TopicDetailViewController.h"
#include "app/controller/blg/feeds/BlgUserInfoViewController.h"
#include "app/model/blg/Blog.h"
#include "app/model/blg/Statistics.h"
#include "app/model/blg/Topic.h"
#include "app/service/blg/BlgUserService.h"
#include "app/service/cmn/CommonService.h"
#include "app/util/KivRichLabelExtension.h"
#include "app/util/ViewUtil.h"
#include "core/util/Resources.h"
#include "platform/graphics/Image.h"
#include "platform/net/Url.h"
#include "platform/ui/application/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "ui/base/BaseUIImageView.h"
#include "ui/webimage/ImageViewWebCache.h"

namespace app {

namespace {

// The resource dictionary in which client types are looked up.
constexpr char kBlgBlogRowsClientDictionary[] = "ClientType";

std::optional<pf::Url> blgBlogRowsUrl(const std::optional<std::string>& text) {
  // Empty text counts as no address, as does text pf::Url::parse rejects.
  if (!text || text->empty()) return std::nullopt;
  return pf::Url::parse(*text);
}

std::shared_ptr<pf::ViewController> blgBlogRowsTopicScreen(const BlgBlogRows::TopicLink& link,
                                                           const std::weak_ptr<pf::ViewController>& parent) {
  // When the topic screen class is not registered there is no screen, so the link does nothing.
  if (!ViewUtil::isScreenClassRegistered(TopicDetailViewController::kClassName)) return nullptr;
  auto screen = std::dynamic_pointer_cast<TopicDetailViewController>(
      ViewUtil::viewControllerFromNibOfClass(TopicDetailViewController::kClassName));
  if (!screen) return nullptr;
  screen->topicID = link.topicId;
  screen->topicName = link.topicName;
  screen->parentController = parent;
  return screen;
}

std::shared_ptr<pf::ViewController> blgBlogRowsProfile(const std::string& nickName, BlgUserService& users,
                                                       const std::weak_ptr<pf::ViewController>& parent) {
  // Blocks on the server look-up; an unknown nick name gives no screen.
  auto statistics = users.getUserDetailWithNickName(nickName);
  if (!statistics) return nullptr;
  auto profile = std::dynamic_pointer_cast<BlgUserInfoViewController>(
      ViewUtil::viewControllerFromNibOfClass(BlgUserInfoViewController::kClassName));
  if (!profile) return nullptr;
  profile->needBack = true;
  profile->userStatistics = statistics;
  profile->parentController = parent;
  return profile;
}

}  // namespace

std::optional<BlgBlogRows::TopicLink> BlgBlogRows::topicLinkOf(const std::string& content) {
  const std::string prefix = KivRichLabelExtension::kTopicLinkPrefix;
  // The content must be longer than the prefix and start with it. The rest is split at the first
  // ';', e.g. "12;Cats" gives "12" and "Cats"; with no ';' the whole rest is the first field and
  // the second is empty.
  if (content.size() <= prefix.size() || content.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rest = content.substr(prefix.size());
  const size_t separator = rest.find(';');
  if (separator == std::string::npos) return TopicLink{rest, ""};
  return TopicLink{rest.substr(0, separator), rest.substr(separator + 1)};
}

std::vector<KivRichLabelExtension::TopicChip> BlgBlogRows::topicChipsOf(const pf::ArrayPtr& list) {
  std::vector<KivRichLabelExtension::TopicChip> chips;
  if (!list) return chips;
  // Entries that are not Topic objects are skipped, and a null list gives no chips.
  for (const auto& value : *list)
    if (auto topic = value.objectAs<Topic>()) chips.push_back({topic->topicId, topic->title});
  return chips;
}

std::string BlgBlogRows::clientName(const std::shared_ptr<CommonService>& service,
                                    const std::optional<std::string>& clientType) {
  if (clientType && service) {
    if (auto resources = service->resources()) {
      // The client type is the key into the dictionary; no service, no resources, no type or an
      // empty name gives kDefaultClient.
      const pf::Value name = resources->valueForResourceKey(*clientType, kBlgBlogRowsClientDictionary);
      if (const std::string* text = name.string(); text && !text->empty()) return *text;
    }
  }
  return kDefaultClient;
}

void BlgBlogRows::showPicture(BaseUIImageView& view, const Blog* blog, double height, PhotoZoomManager* zoom,
                              Fill fill) {
  // The view is cleared first (its load cancelled, its addresses and image dropped), so a reused
  // view never keeps another blog's picture; without a small address it stays empty.
  ImageViewWebCache::cancelCurrentImageLoad(view);
  view.setImageUrlDic({});
  view.setImage(nullptr);
  const auto small = blog ? blgBlogRowsUrl(blog->smallPicture) : std::nullopt;
  if (!small) return;
  // A missing size falls back to the next smaller one: no normal uses small and no larger uses
  // normal, so all three flags get an address.
  const auto normal = blgBlogRowsUrl(blog->normalPicture).value_or(*small);
  const auto larger = blgBlogRowsUrl(blog->largerPicture).value_or(normal);
  view.setImageUrl(*small, kSmallSizeFlag);
  view.setImageUrl(normal, kNormalSizeFlag);
  view.setImageUrl(larger, kLargerSizeFlag);
  // Measuring only sets the small flag, without loading an image or installing zoom.
  if (fill == Fill::Measured) return view.setCurrentSizeFlag(kSmallSizeFlag);
  view.setImageWithCurrentSizeFlag(kSmallSizeFlag,
                                   pf::Image::named(kPicturePlaceholder, pf::Screen::mainScreen().scale()),
                                   static_cast<float>(height));
  // The manager installs once per view however often the row is filled.
  if (zoom) zoom->installOnView(view.sharedAs<pf::View>());
}

std::shared_ptr<pf::ViewController> BlgBlogRows::screenForLink(const std::string& content, BlgUserService& users,
                                                               const std::weak_ptr<pf::ViewController>& parent) {
  auto topic = topicLinkOf(content);
  // Content that is not a topic link is taken as a nick name.
  auto screen = topic ? blgBlogRowsTopicScreen(*topic, parent) : blgBlogRowsProfile(content, users, parent);
  if (screen) screen->setHidesBottomBarWhenPushed(true);
  return screen;
}

std::shared_ptr<const pf::Image> BlgBlogRows::zoomImage(pf::View& view) {
  auto image = dynamic_cast<pf::ImageView*>(&view);
  // Answers null when the tapped view is not an image view.
  return image ? image->image() : nullptr;
}

std::shared_ptr<pf::ViewController> BlgBlogRows::zoomParent(const std::weak_ptr<pf::ViewController>& parent,
                                                            pf::ViewController& list) {
  // Prefers the module root, then the list's navigation controller, then the list itself.
  if (auto root = parent.lock()) return root;
  if (auto navigation = list.navigationController()) return navigation;
  return list.sharedAs<pf::ViewController>();
}

std::optional<std::string> BlgBlogRows::zoomUrl(pf::View& view, int sizeFlag) {
  auto picture = dynamic_cast<BaseUIImageView*>(&view);
  // Answers null when the view is not a BaseUIImageView or has no address for the flag.
  if (!picture) return std::nullopt;
  auto url = picture->imageUrlForImageSizeFlag(sizeFlag);
  if (!url) return std::nullopt;
  return url->absoluteString();
}

}  // namespace app
