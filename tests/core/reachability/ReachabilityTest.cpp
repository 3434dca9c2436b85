/*
 * Tests Reachability objects built over the fixture's manual provider. It covers how flag words
 * map to a NetworkStatus, which queries log the flags, and how targets are keyed, described and
 * compared. It also covers the contract errors of an object without a reference, and how the
 * notifier posts changes. Notifications go through the default NotificationCenter and this
 * thread's run loop, so a test must call drain() before it can see them.
 */
#include "core/reachability/Reachability.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "platform/foundation/Error.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/core/reachability/ManualProviderFixture.h"

namespace core {

namespace reachability_flags_test {

// One-letter names for the flag bits. flagsText prints them in the order W R, a space, then c t i
// C D l d.
constexpr pf::ReachabilityFlags t = pf::kReachabilityFlagsTransientConnection;
constexpr pf::ReachabilityFlags R = pf::kReachabilityFlagsReachable;
constexpr pf::ReachabilityFlags c = pf::kReachabilityFlagsConnectionRequired;
constexpr pf::ReachabilityFlags C = pf::kReachabilityFlagsConnectionOnTraffic;
constexpr pf::ReachabilityFlags i = pf::kReachabilityFlagsInterventionRequired;
constexpr pf::ReachabilityFlags D = pf::kReachabilityFlagsConnectionOnDemand;
constexpr pf::ReachabilityFlags l = pf::kReachabilityFlagsIsLocalAddress;
constexpr pf::ReachabilityFlags d = pf::kReachabilityFlagsIsDirect;
constexpr pf::ReachabilityFlags W = pf::kReachabilityFlagsIsWWAN;

// Only the family and the address are filled in. The port stays zero from the
// value-initialisation.
sockaddr_in address(const char* text) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  inet_pton(AF_INET, text, &result.sin_addr);
  return result;
}

using ReachabilityTest = ManualProviderFixture;

TEST_F(ReachabilityTest, StatusFollowsTheFlagsInOrder) {
  struct Case {
    const char* what;
    // Each case picks its target through one of the two factories, which both have this signature.
    std::shared_ptr<Reachability> (*make)();
    pf::ReachabilityFlags flags;
    NetworkStatus status;
  };
  auto internet = &Reachability::reachabilityForInternetConnection;
  auto localWiFi = &Reachability::reachabilityForLocalWiFi;
  // Worked outcomes: W|d lacks R, so it is not reachable. The local Wi-Fi target needs d: R|d is
  // Wi-Fi, but R|W|t is not reachable. For the internet target, R|c|W is WWAN even though c is
  // set. R|c|t is not reachable. R with any of l, d, t or i is Wi-Fi. C paired with c is Wi-Fi,
  // but C alone or D alone is not reachable.
  const Case cases[] = {
      {"1. not reachable", internet, W | d, NetworkStatus::NotReachable},
      {"2. local Wi-Fi direct", localWiFi, R | d, NetworkStatus::ReachableViaWiFi},
      {"2. local Wi-Fi not direct", localWiFi, R | W | t, NetworkStatus::NotReachable},
      {"3. WWAN even when a connection is required", internet, R | c | W, NetworkStatus::ReachableViaWWAN},
      {"5. required and transient", internet, R | c | t, NetworkStatus::NotReachable},
      {"6. nothing but reachable, local and direct", internet, R | l | d, NetworkStatus::ReachableViaWiFi},
      {"6. transient", internet, R | t | i, NetworkStatus::ReachableViaWiFi},
      {"6. required on traffic", internet, R | c | C, NetworkStatus::ReachableViaWiFi},
      {"7. on traffic alone", internet, R | C, NetworkStatus::NotReachable},
      {"7. on demand alone", internet, R | D, NetworkStatus::NotReachable},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The provider is given the same flags, so the live reading in currentReachabilityStatus must
    // agree with networkStatusForFlags applied to the literal.
    provider_->setFlags(k.flags);
    std::shared_ptr<Reachability> reachability = k.make();
    EXPECT_EQ(reachability->networkStatusForFlags(k.flags), k.status);
    EXPECT_EQ(reachability->currentReachabilityStatus(), k.status);
    // These three predicates follow from the status alone.
    EXPECT_EQ(reachability->isReachable(), k.status != NetworkStatus::NotReachable);
    EXPECT_EQ(reachability->isReachableViaWWAN(), k.status == NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(reachability->isReachableViaWiFi(), k.status == NetworkStatus::ReachableViaWiFi);
  }
}

// Status queries log nothing. Each of the four flag queries logs one line: its name, a number in
// parentheses, a space, a newline, a tab, and then flagsText.
TEST_F(ReachabilityTest, TestsLogTheFlagsOnce) {
  provider_->setFlags(R | c | C);
  std::shared_ptr<Reachability> reachability = Reachability::reachabilityForInternetConnection();
  pf::Log::Capture capture;
  EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
  EXPECT_TRUE(reachability->isReachable());
  EXPECT_TRUE(capture.lines().empty());

  EXPECT_TRUE(reachability->isConnectionOnDemand());
  EXPECT_TRUE(reachability->connectionRequired());
  EXPECT_FALSE(reachability->isInterventionRequired());
  EXPECT_EQ(reachability->reachabilityFlags(), R | c | C);
  // connectionRequired logs under the name isConnectionRequired, so the expected names are spelled
  // out here.
  const char* names[] = {"isConnectionOnDemand", "isConnectionRequired", "isInterventionRequired",
                         "reachabilityFlags"};
  std::vector<std::string> lines = capture.lines();
  ASSERT_EQ(lines.size(), std::size(names));
  for (size_t n = 0; n < lines.size(); ++n) {
    // The number in parentheses is not fixed by the test, so it is matched as digits. R|c|C prints
    // as "-R c--C---".
    std::regex line(std::string(names[n]) + R"( \(\d+\) \n\tReachability Flags: -R c--C---)");
    EXPECT_TRUE(std::regex_match(lines[n], line)) << lines[n];
  }
}

// When the flags cannot be read, every query gives the unreachable answer, the flags read as 0,
// and no line is logged.
TEST_F(ReachabilityTest, UnreadableFlagsAreNotReachableAndNotLogged) {
  provider_->setFlags(std::nullopt);
  std::shared_ptr<Reachability> reachability = Reachability::reachabilityWithHostName("example.org");
  ASSERT_TRUE(reachability);
  pf::Log::Capture capture;
  EXPECT_EQ(reachability->currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_FALSE(reachability->isReachable());
  EXPECT_FALSE(reachability->isReachableViaWiFi());
  EXPECT_FALSE(reachability->isConnectionRequired());
  EXPECT_EQ(reachability->reachabilityFlags(), 0u);
  EXPECT_TRUE(capture.lines().empty());
}

// Each position shows one bit's letter, or '-' when that bit is clear.
TEST(ReachabilityFlagsTextTest, PutsOneLetterPerBit) {
  EXPECT_EQ(Reachability::flagsText(R | d), "Reachability Flags: -R ------d");
  EXPECT_EQ(Reachability::flagsText(0), "Reachability Flags: -- -------");
  EXPECT_EQ(Reachability::flagsText(W | R | c | t | i | C | D | l | d), "Reachability Flags: WR ctiCDld");
  EXPECT_EQ(Reachability::flagsText(W | t), "Reachability Flags: W- -t-----");
}

// The internet and local Wi-Fi targets have fixed keys. A host name target is keyed by its text,
// and an address target by its dotted form. An empty host name or a non-IPv4 address gives no
// object.
TEST_F(ReachabilityTest, KeysNameTheTargetAndDecideEquality) {
  provider_->setFlags(R | d);
  EXPECT_EQ(Reachability::reachabilityForInternetConnection()->key(), "InternetConnection");
  EXPECT_EQ(Reachability::reachabilityForLocalWiFi()->key(), "LocalWiFiConnection");
  ASSERT_TRUE(Reachability::reachabilityWithHostName("example.org"));
  EXPECT_EQ(Reachability::reachabilityWithHostName("example.org")->key(), "example.org");
  ASSERT_TRUE(Reachability::reachabilityWithAddress(address("192.0.2.7")));
  EXPECT_EQ(Reachability::reachabilityWithAddress(address("192.0.2.7"))->key(), "192.0.2.7");
  // makeAddressKey takes the address in network byte order, as inet_pton stores it, and prints it
  // dotted.
  EXPECT_EQ(Reachability::makeAddressKey(address("10.20.30.40").sin_addr.s_addr), "10.20.30.40");
  EXPECT_EQ(Reachability::reachabilityWithHostName(""), nullptr);
  sockaddr_in ipv6{};
  ipv6.sin_family = AF_INET6;
  EXPECT_EQ(Reachability::reachabilityWithAddress(ipv6), nullptr);

  // Equality goes by key. A host name written as a dotted address equals the address target with
  // the same text, and two different host names are not equal.
  EXPECT_EQ(*Reachability::reachabilityForInternetConnection(),
            *Reachability::reachabilityForInternetConnection());
  ASSERT_TRUE(Reachability::reachabilityWithHostName("192.0.2.7"));
  EXPECT_EQ(*Reachability::reachabilityWithHostName("192.0.2.7"),
            *Reachability::reachabilityWithAddress(address("192.0.2.7")));
  ASSERT_TRUE(Reachability::reachabilityWithHostName("a.example") &&
              Reachability::reachabilityWithHostName("b.example"));
  EXPECT_FALSE(*Reachability::reachabilityWithHostName("a.example") ==
               *Reachability::reachabilityWithHostName("b.example"));

  std::shared_ptr<Reachability> internet = Reachability::reachabilityForInternetConnection();
  // The description is the key, a newline, a tab, and then flagsText of the current flags.
  EXPECT_EQ(internet->description(), "InternetConnection\n\tReachability Flags: -R ------d");
  EXPECT_EQ(internet->valueForKey("key"), pf::Value("InternetConnection"));
  // "key" can be read by name, but reachabilityRef cannot: asking for it throws.
  EXPECT_THROW(internet->valueForKey("reachabilityRef"), pf::ContractViolation);
}

// Over a null reference, each query throws a ContractViolation whose message names the operation.
// Starting the notifier only returns false, and stopping it does not throw.
TEST(ReachabilityWithoutReferenceTest, OperationsNameThemselves) {
  Reachability reachability(nullptr);
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { reachability.currentReachabilityStatus(); },
       "currentReachabilityStatus called with NULL reachabilityRef"},
      {[&] { reachability.isReachable(); }, "isReachable called with NULL reachabilityRef"},
      {[&] { reachability.connectionRequired(); }, "isConnectionRequired called with NULL reachabilityRef"},
      {[&] { reachability.isConnectionOnDemand(); },
       "isConnectionIsOnDemand called with NULL reachabilityRef"},
      {[&] { reachability.isInterventionRequired(); },
       "isInterventionRequired called with NULL reachabilityRef"},
      {[&] { reachability.isReachableViaWWAN(); }, "isReachableViaWWAN called with NULL reachabilityRef"},
      {[&] { reachability.isReachableViaWiFi(); }, "isReachableViaWiFi called with NULL reachabilityRef"},
      {[&] { reachability.reachabilityFlags(); }, "reachabilityFlags called with NULL reachabilityRef"},
      {[&] { reachability.description(); }, "-description called with NULL reachabilityRef"},
  };
  for (const Case& k : cases) {
    try {
      k.call();
      // This line is reached only if the call returned without throwing.
      ADD_FAILURE() << "no exception for " << k.message;
    } catch (const pf::ContractViolation& e) {
      // Some messages do not match the method's name, for example isConnectionRequired and
      // -description, so each message is given in full.
      EXPECT_STREQ(e.what(), k.message);
    }
  }
  EXPECT_FALSE(reachability.startNotifier());
  reachability.stopNotifier();
}

TEST_F(ReachabilityTest, NotifierPostsTheChangeOnItsLoop) {
  provider_->setFlags(R | d);
  std::shared_ptr<Reachability> reachability = Reachability::reachabilityForInternetConnection();
  std::vector<std::shared_ptr<Reachability>> posted;
  std::vector<std::thread::id> threads;
  // The observer is registered for this object only. It records what was posted and the thread it
  // ran on.
  pf::NotificationCenter::Observation observation = pf::NotificationCenter::defaultCenter().addObserver(
      kReachabilityChangedNotification, reachability.get(), [&](const pf::Notification& notification) {
        posted.push_back(notification.objectAs<Reachability>());
        threads.push_back(std::this_thread::get_id());
      });
  ASSERT_TRUE(reachability->startNotifier());

  provider_->setFlags(R | W | t);
  // The change is fired and the thread joined before drain(), so any post must come from this
  // thread's loop and not from the firing thread.
  std::thread([this] { provider_->fireChange(); }).join();
  drain();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], reachability);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  // The posted object reads the new flags, R|W|t, which the internet target maps to WWAN.
  EXPECT_EQ(posted[0]->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);

  reachability->stopNotifier();
  EXPECT_FALSE(provider_->watching());
  // Once the notifier is stopped, a further change must post nothing, so the count stays at one.
  provider_->setFlags(0);
  provider_->fireChange();
  drain();
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(ReachabilityTest, ReleaseStopsTheNotifier) {
  std::shared_ptr<Reachability> reachability = Reachability::reachabilityWithHostName("example.org");
  ASSERT_TRUE(reachability);
  ASSERT_TRUE(reachability->startNotifier());
  EXPECT_TRUE(provider_->watching());
  provider_->setFlags(R);
  provider_->fireChange();
  // Releasing the last shared_ptr stops the watching. The drain that follows then runs the change
  // fired before the release, after the object is gone.
  reachability.reset();
  EXPECT_FALSE(provider_->watching());
  drain();
  // Owned elsewhere than by a shared_ptr, an object cannot be the notification's object.
  Reachability unshared(pf::NetworkReachability::withHostName("example.org"));
  EXPECT_FALSE(unshared.startNotifier());
}

}  // namespace reachability_flags_test

}  // namespace core
