/*
 * Makes the course module's classes known to the runtime, one pf::registerClass call per included
 * header. These cover catalogue entities, study and view records, downloads, discussions and
 * remembered searches.
 */
#include "app/model/cms/CmsClasses.h"

#include "app/model/cms/Category.h"
#include "app/model/cms/CmsSearchInfo.h"
#include "app/model/cms/CourseDownloadInfo.h"
#include "app/model/cms/CourseInfo.h"
#include "app/model/cms/CourseSco.h"
#include "app/model/cms/CourseStudyRecord.h"
#include "app/model/cms/CourseViewInfo.h"
#include "app/model/cms/Discuss.h"
#include "app/model/cms/DownloadInfo.h"
#include "app/model/cms/DiscussCreator.h"
#include "app/model/cms/PopularizeResource.h"
#include "app/model/cms/ScoDownloadInfo.h"
#include "app/model/cms/ScoStudyRecord.h"
#include "app/model/cms/ScoViewInfo.h"
#include "app/model/cms/Teacher.h"

namespace app {

// Classes held as members are registered before their holders: Teacher before CourseInfo,
// ScoStudyRecord before CourseStudyRecord, and both CourseInfo and CourseStudyRecord before
// CourseDownloadInfo. A new course class needs both an include and a line here.
void registerCmsClasses() {
  pf::registerClass<Teacher>();
  pf::registerClass<CourseInfo>();
  pf::registerClass<CourseSco>();
  pf::registerClass<ScoStudyRecord>();
  pf::registerClass<CourseStudyRecord>();
  pf::registerClass<ScoViewInfo>();
  pf::registerClass<CourseViewInfo>();
  pf::registerClass<Category>();
  pf::registerClass<CmsSearchInfo>();
  pf::registerClass<PopularizeResource>();
  pf::registerClass<DiscussCreator>();
  pf::registerClass<Discuss>();
  pf::registerClass<DownloadInfo>();
  pf::registerClass<ScoDownloadInfo>();
  pf::registerClass<CourseDownloadInfo>();
}

}  // namespace app
