// Slots set and read from two threads at once.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/runtime/AssociatedObjects.h"
#include "tests/platform/runtime/AssociatedObjectsTestClasses.h"

namespace {

using pf::associated_objects_test::Holder;
using pf::associated_objects_test::kFirstKey;
using pf::associated_objects_test::Marker;
using Policy = pf::AssociatedObjects::Policy;
using pf::AssociatedObjects;

TEST(AssociatedObjectsConcurrency, TwoThreadsSetAndReadTheirOwnSlots) {
  auto run = [] {
    for (int i = 0; i < 500; ++i) {
      auto owner = std::make_shared<Holder>();
      auto value = std::make_shared<Marker>();
      AssociatedObjects::set(*owner, &kFirstKey, value, i % 2 ? Policy::Weak : Policy::Strong);
      EXPECT_EQ(AssociatedObjects::get<Marker>(*owner, &kFirstKey), value);
    }
  };
  std::thread other(run);
  run();
  other.join();
  AssociatedObjects::purge();
}

}  // namespace
