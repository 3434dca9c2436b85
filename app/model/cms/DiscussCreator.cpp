/*
 * Registers a comment author's three members as runtime properties.
 */
#include "app/model/cms/DiscussCreator.h"

namespace app {

void DiscussCreator::declareProperties(pf::ClassBuilder<DiscussCreator>& b) {
  PF_PROPERTY(b, userId);
  PF_PROPERTY(b, userName);
  PF_PROPERTY(b, faceUrl);
}

}  // namespace app
