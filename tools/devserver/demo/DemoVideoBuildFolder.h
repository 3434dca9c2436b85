#pragma once
// Where the build writes the demo videos (or where the build they come from wrote them). The path is
// compiled into this one small object alone: an object naming an absolute path misses the compiler
// cache in a clone at another path, and this one takes no time to compile again.

namespace devserver {
const char* demoVideoBuildFolder();
}  // namespace devserver
