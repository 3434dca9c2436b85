/*
 * Shared checks for the colour tests. expectRgba requires a colour that has RGBA components, and
 * compares each component with the expected value within 1e-3. fromHex turns 0xRRGGBB into
 * components with alpha 1.
 */
#pragma once
// Checks of a colour's components, and the components of a colour written as 0xRRGGBB.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace ui::color_expanded_test {

// Each ASSERT returns only from this helper, so the calling test goes on after a failed check.
inline void expectRgba(const std::optional<pf::Color>& color, pf::Rgba expected, const std::string& what) {
  ASSERT_TRUE(color.has_value()) << what;
  const std::optional<pf::Rgba> rgba = color->rgba();
  ASSERT_TRUE(rgba.has_value()) << what;
  EXPECT_NEAR(rgba->red, expected.red, 1e-3) << what;
  EXPECT_NEAR(rgba->green, expected.green, 1e-3) << what;
  EXPECT_NEAR(rgba->blue, expected.blue, 1e-3) << what;
  EXPECT_NEAR(rgba->alpha, expected.alpha, 1e-3) << what;
}

inline pf::Rgba fromHex(std::uint32_t hex) {
  // Example: 0xff6347 gives 255/255 = 1, 0x63/255 = 99/255 ≈ 0.388 and 0x47/255 = 71/255 ≈ 0.278.
  return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1};
}

}  // namespace ui::color_expanded_test
