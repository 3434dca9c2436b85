#pragma once
// How the process's allocator hands memory back to the system. Pictures and layer drawings come and go
// in blocks of hundreds of kilobytes to a few megabytes; left to itself, the allocator raises its
// threshold for mapping blocks of their own each time such a block is freed, so later pictures come
// from the heap and stay resident after they are freed. The policy keeps the thresholds fixed.

namespace pf {

class MemoryPolicy {
 public:
  // Blocks from this size on are mapped on their own and unmapped when freed.
  static constexpr int kOwnMappingBytes = 256 * 1024;
  // Free memory at the top of the heap beyond this is given back.
  static constexpr int kKeptTopBytes = 256 * 1024;

  // Sets the thresholds; answers whether the allocator took them. Idempotent.
  static bool apply();
};

}  // namespace pf
