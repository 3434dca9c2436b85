#include "platform/foundation/LifeToken.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A watch that still said alive after its owner ended (or began a new life) let late work touch an
// owner that was gone, or a handle finalised under it.
TEST(LifeToken, AWatchSaysGoneOnceItsOwnerEndedOrBeganANewLife) {
  auto owner = std::make_unique<pf::LifeToken>();
  const pf::LifeToken::Watch first = owner->watch();
  EXPECT_TRUE(first.alive());

  owner->renew();
  const pf::LifeToken::Watch second = owner->watch();
  EXPECT_FALSE(first.alive());
  EXPECT_TRUE(second.alive());

  owner->end();
  EXPECT_FALSE(second.alive());
  EXPECT_FALSE(owner->watch().alive());
  owner->renew();
  const pf::LifeToken::Watch third = owner->watch();
  owner.reset();
  EXPECT_FALSE(third.alive());
  EXPECT_FALSE(pf::LifeToken::Watch().alive());
}

}  // namespace
