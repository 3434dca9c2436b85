/*
 * Makes the five micro-blog entity classes known to the runtime, with one pf::registerClass call
 * for each class whose header is included.
 */
#include "app/model/blg/BlgClasses.h"

#include "app/model/blg/Blog.h"
#include "app/model/blg/BlogUser.h"
#include "app/model/blg/Comment.h"
#include "app/model/blg/Statistics.h"
#include "app/model/blg/Topic.h"

namespace app {

void registerBlgClasses() {
  pf::registerClass<Topic>();
  pf::registerClass<Blog>();
  pf::registerClass<Comment>();
  pf::registerClass<BlogUser>();
  pf::registerClass<Statistics>();
}

}  // namespace app
