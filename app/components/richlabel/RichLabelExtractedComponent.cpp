/*
 * Bundles spans and plain text from one parse into a shared object.
 */
#include "app/components/richlabel/RichLabelExtractedComponent.h"

namespace app {

std::shared_ptr<RichLabelExtractedComponent> RichLabelExtractedComponent::richLabelExtractComponentsWithTextComponent(
    std::vector<RichLabelComponentPtr> textComponents, std::string plainText) {
  auto made = std::make_shared<RichLabelExtractedComponent>();
  made->textComponents = std::move(textComponents);
  made->plainText = std::move(plainText);
  return made;
}

}  // namespace app
