/*
 * Loads the mapping file and builds an EntityMapperContext from its root element through
 * XmlElementReflection. loadFromFile must run first, because the context is read only from the
 * kept document.
 */
#include "core/db/VelkSerializer.h"

#include "core/db/XmlElementReflection.h"
#include "core/xml/XmlDocument.h"
#include "platform/foundation/FileContents.h"

namespace core {

void VelkSerializer::loadFromFile(const std::string& path) {
  // Reset before reading, so an unreadable file leaves no document instead of the previous one.
  document_.reset();
  const auto data = pf::fileData(path);
  if (!data) return;
  document_ = XmlDocument::initWithData(*data, 0, nullptr);
}

std::shared_ptr<EntityMapperContext> VelkSerializer::loadEntitiesMapperContext() const {
  if (!document_) return nullptr;
  XmlElementPtr root = document_->rootElement();
  if (!root) return nullptr;
  EntityMapperContext::registerClasses();
  return std::dynamic_pointer_cast<EntityMapperContext>(
      XmlElementReflection::readObjectWithClassName(*root, "EntityMapperContext"));
}

}  // namespace core
