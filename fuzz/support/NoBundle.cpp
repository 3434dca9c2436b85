// The page target draws pictures it is handed and never looks one up by name: this stands in for the
// bundle so that the picture code links without the bundle's property lists and locales, and fails
// loudly should a lookup happen after all.

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Bundle.h"

std::shared_ptr<pf::Bundle> pf::Bundle::mainBundle() {
  std::fprintf(stderr, "the page target looked up a bundle\n");
  std::abort();
}

std::optional<std::string> pf::Bundle::pathForResource(const std::string&, const std::string&) const {
  std::abort();
}
