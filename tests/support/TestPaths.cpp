/*
 * Each function returns a folder or file path that the build defines as a macro, so only this
 * object holds the absolute paths.
 */
#include "support/TestPaths.h"

namespace marlune_test {

const char* fixturesDir() { return MARLUNE_TEST_FIXTURES; }
const char* appResourcesDir() { return MARLUNE_TEST_APP_RESOURCES; }
const char* demoDataDir() { return MARLUNE_TEST_DEMO_DATA; }
const char* bundleDir() { return MARLUNE_TEST_BUNDLE_DIR; }
const char* fontConfigFile() { return MARLUNE_TEST_FONT_CONFIG; }

}  // namespace marlune_test
