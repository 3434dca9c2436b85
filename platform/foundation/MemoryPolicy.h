#pragma once
// How the process's allocator hands memory back to the system. Pictures and layer drawings come and go
// in blocks of hundreds of kilobytes to a few megabytes; left to itself, the allocator raises its
// threshold for mapping blocks of their own each time such a block is freed, so later pictures come
// from the heap and stay resident after they are freed. The policy keeps the thresholds fixed.

namespace pf {

class MemoryPolicy {
 public:
  // Blocks from this size on are mapped on their own and unmapped when freed. Smaller ones, a list
  // cell's drawing among them, stay in the heap: a fresh mapping costs a page fault a page, which
  // made a scrolled frame slower.
  static constexpr int kOwnMappingBytes = 512 * 1024;
  // Free memory at the top of the heap beyond this is given back; giving back less made the heap
  // shrink and grow again between the drawings of one screen.
  static constexpr int kKeptTopBytes = 4 * 1024 * 1024;

  // Sets the thresholds; answers whether the allocator took them. Idempotent.
  static bool apply();
};

}  // namespace pf
