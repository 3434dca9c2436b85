#include "platform/foundation/MemoryPolicy.h"

#include <malloc.h>

namespace pf {

bool MemoryPolicy::apply() {
  // Setting either threshold also stops the allocator from moving them as blocks are freed.
  const bool mapping = mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) == 1;
  const bool trimming = mallopt(M_TRIM_THRESHOLD, kKeptTopBytes) == 1;
  return mapping && trimming;
}

}  // namespace pf
