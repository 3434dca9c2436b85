/*
 * Each method hands its arguments to the owned OpenBlogUserService and returns its result, so any
 * null or false comes from that service.
 */
#pragma once
// What the micro-blog screens call for people: search by nick name, follow lists, profiles, following.

#include <memory>
#include <optional>
#include <string>

#include "app/Namespace.h"
#include "app/model/blg/Statistics.h"
#include "app/model/cmn/Page.h"
#include "app/service/blg/OpenBlogUserService.h"
#include "app/service/cmn/BaseService.h"

namespace app {

class BlgUserService : public BaseService {
 public:
  using Text = std::optional<std::string>;

  // The delegate defaults to empty and is passed on to the inner service.
  explicit BlgUserService(std::weak_ptr<ServiceDelegate> delegate = {});

  std::shared_ptr<Page> getBlogUsersWithNickName(const Text& nickName, const std::shared_ptr<Page>& page);
  std::shared_ptr<Page> getAttentionUsersWithUserID(const Text& userId, const std::shared_ptr<Page>& page);
  std::shared_ptr<Page> getFansWithUserID(const Text& userId, const std::shared_ptr<Page>& page);
  std::shared_ptr<Statistics> getUserDetailWithUserID(const Text& userId);
  std::shared_ptr<Statistics> getUserDetailWithNickName(const Text& nickName);
  bool followUserWithID(const Text& userId);
  bool cancelFollowWithID(const Text& userId);

 private:
  // Created in the constructor and never reset, so the forwarding methods can dereference it.
  std::unique_ptr<OpenBlogUserService> openBlogUserService_;
};

}  // namespace app
