/*
 * Returns the demo video folder path that the build defines.
 */
#include "tools/devserver/demo/DemoVideoBuildFolder.h"

namespace devserver {

const char* demoVideoBuildFolder() { return MARLUNE_DEMO_VIDEO_DIR; }

}  // namespace devserver
