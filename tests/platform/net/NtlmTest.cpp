/*
 * Tests NTLMv2 against a published example: the key, LM and NT responses and blob from
 * NtlmV2Response, NtlmMessage's NEGOTIATE and CHALLENGE handling, and the handshake through
 * HttpAuthentication. The example's fixed client challenge and zero time are injected through
 * HttpAuthentication::Sources, so the AUTHENTICATE message reproduces the example's responses.
 * fromHex and toHex convert between hex text and bytes. challengeWith builds a minimal CHALLENGE
 * around given target info, and bufferAt and decodeHeader pull fields out of the handshake's
 * messages. Malformed, truncated and oversized challenges must all be refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Utf16.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/NtlmMessage.h"
#include "platform/net/NtlmV2Response.h"

namespace pf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits at a time and drops a trailing odd digit. A pair with no leading hex digit
// makes std::stoi throw.
Bytes fromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(std::uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : bytes) {
    // High nibble first, in lowercase, to match the expected strings below.
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xf]);
  }
  return out;
}

// The published NTLMv2 example of the protocol documentation: user "User", domain "Domain", password
// "Password", server challenge 0123456789abcdef, client challenge aa..aa, time 0, and its CHALLENGE
// message (target name "Server", AV pairs for domain "Domain" and server "Server").
const char kChallengeHex[] =
    "4e544c4d53535000020000000c000c003800000033828ae20123456789abcdef00000000000000002400240044000000"
    "060070170000000f53006500720076006500720002000c0044006f006d00610069006e0001000c00530065007200"
    "76006500720000000000";
const char kTargetInfoHex[] = "02000c0044006f006d00610069006e0001000c0053006500720076006500720000000000";
const Bytes kServerChallenge = fromHex("0123456789abcdef");
const std::array<std::uint8_t, 8> kClientChallenge = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};

TEST(NtlmV2ResponseTest, ReproducesThePublishedExample) {
  // Derived from the credentials alone; both responses below reuse it together with the eight-byte
  // server challenge.
  auto key = NtlmV2Response::responseKey("User", "Password", "Domain");
  EXPECT_EQ(toHex(key), "0c868a403bfd7a93a3001ef22ef02e3f");

  std::array<std::uint8_t, 8> server;
  // The response functions take a fixed array of 8, so the vector's bytes are copied into one.
  std::copy(kServerChallenge.begin(), kServerChallenge.end(), server.begin());
  EXPECT_EQ(toHex(NtlmV2Response::lmResponse(key, server, kClientChallenge)),
            "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");

  Bytes blob = NtlmV2Response::blob(0, kClientChallenge, fromHex(kTargetInfoHex));
  // The expected blob is a fixed first group, the 8-byte time (0 as passed), the client challenge,
  // four zero bytes, the target info, then four more zero bytes.
  EXPECT_EQ(toHex(blob),
            "0101000000000000"
            "0000000000000000"
            "aaaaaaaaaaaaaaaa"
            "00000000" +
                std::string(kTargetInfoHex) + "00000000");
  Bytes nt = NtlmV2Response::ntResponse(key, server, blob);
  // The NT response is a 16-byte proof followed by the blob itself, which the next line checks
  // byte for byte.
  EXPECT_EQ(toHex(std::span(nt).first(16)), "68cd0ab851e51c96aabc927bebef6a1c");
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), nt.begin() + 16));
}

TEST(NtlmV2ResponseTest, UpperCasesTheUserBeyondAscii) {
  // upperCase returns UTF-16, so utf16::decode turns it back into UTF-8 for comparison. The cases
  // cover Latin, Cyrillic and a character without case.
  EXPECT_EQ(utf16::decode(NtlmV2Response::upperCase("user")), "USER");
  EXPECT_EQ(utf16::decode(NtlmV2Response::upperCase("\xc3\xa9tienne")), "\xc3\x89TIENNE");      // étienne
  EXPECT_EQ(utf16::decode(NtlmV2Response::upperCase("\xd0\xb8\xd0\xb2")), "\xd0\x98\xd0\x92");  // ив
  EXPECT_EQ(utf16::decode(NtlmV2Response::upperCase("\xe5\xbc\xa0")), "\xe5\xbc\xa0");  // 张 has no case
}

TEST(NtlmMessageTest, NegotiateCarriesOurFlagsAndNothingElse) {
  EXPECT_EQ(toHex(NtlmMessage::negotiate()),
            "4e544c4d53535000"
            "01000000"
            "05820820"
            "0000000000000000"
            "0000000000000000");
}

TEST(NtlmMessageTest, ParsesTheChallenge) {
  auto challenge = NtlmMessage::parseChallenge(fromHex(kChallengeHex));
  ASSERT_TRUE(challenge);
  // Expects the flags read little-endian from the message. The example's target info yields no
  // timestamp, so it is nullopt.
  EXPECT_EQ(challenge->flags, 0xe28a8233u);
  EXPECT_EQ(toHex(challenge->serverChallenge), "0123456789abcdef");
  EXPECT_EQ(toHex(challenge->targetInfo), kTargetInfoHex);
  EXPECT_EQ(challenge->timestamp, std::nullopt);
}

// A challenge with target info made of the given AV pairs (already encoded), placed right after a
// 48-byte header.
Bytes challengeWith(const Bytes& targetInfo) {
  Bytes message = fromHex(
      "4e544c4d53535000"
      "02000000"
      "0000000030000000"
      "01000000"
      "0123456789abcdef"
      "0000000000000000");
  // Target-info buffer fields: the length twice as 16-bit little-endian values, then offset 48 as
  // 32 bits. The 40 bytes above plus these 8 make 48, so the pairs start right after them.
  Bytes fields = {std::uint8_t(targetInfo.size()),
                  std::uint8_t(targetInfo.size() >> 8),
                  std::uint8_t(targetInfo.size()),
                  std::uint8_t(targetInfo.size() >> 8),
                  48,
                  0,
                  0,
                  0};
  message.insert(message.end(), fields.begin(), fields.end());
  message.insert(message.end(), targetInfo.begin(), targetInfo.end());
  return message;
}

TEST(NtlmMessageTest, ReadsTheServerTimestamp) {
  auto challenge =
      NtlmMessage::parseChallenge(challengeWith(fromHex("0700080001020304050607080000"
                                                        "0000")));
  ASSERT_TRUE(challenge);
  EXPECT_EQ(challenge->timestamp, 0x0807060504030201ull);
}

struct MalformedCase {
  const char* name;
  Bytes message;
};

// Each parameter is a whole message that parseChallenge must reject.
class MalformedChallengeTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedChallengeTest, IsRefused) {
  EXPECT_FALSE(NtlmMessage::parseChallenge(GetParam().message));
}

// Drops count bytes from the end; callers pass counts smaller than the message.
Bytes withoutTail(Bytes message, std::size_t count) {
  message.resize(message.size() - count);
  return message;
}

Bytes withByte(Bytes message, std::size_t at, std::uint8_t value) {
  message[at] = value;
  return message;
}

// Each case breaks the example in one place, named by its case. The lambda names each generated
// test after that name.
INSTANTIATE_TEST_SUITE_P(
    Messages, MalformedChallengeTest,
    testing::Values(MalformedCase{"Short", withoutTail(fromHex(kChallengeHex), 57)},
                    MalformedCase{"Signature", withByte(fromHex(kChallengeHex), 0, 'n')},
                    MalformedCase{"NotAChallenge", withByte(fromHex(kChallengeHex), 8, 3)},
                    MalformedCase{"TargetInfoPastEnd", withByte(fromHex(kChallengeHex), 40, 0x25)},
                    MalformedCase{"TargetInfoOffsetPastEnd", withByte(fromHex(kChallengeHex), 47, 0x80)},
                    MalformedCase{"PairPastEnd", challengeWith(fromHex("0200ff00440000000000"))},
                    MalformedCase{"NoEndOfList", challengeWith(fromHex("02000200440001000000"))},
                    MalformedCase{"TooLong", Bytes(NtlmMessage::kMaxChallengeLength + 1, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NtlmMessageTest, RefusesEveryTruncationWithoutReadingPastTheEnd) {
  Bytes whole = fromHex(kChallengeHex);
  // Every strict prefix is refused, the empty one included; the loop stops before the intact
  // message.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Bytes cut(whole.begin(), whole.begin() + length);
    EXPECT_FALSE(NtlmMessage::parseChallenge(cut)) << length;
  }
}

TEST(NtlmMessageTest, RefusesTooManyPairs) {
  Bytes pairs;
  // kMaxTargetInfoPairs zero-length pairs plus the terminating one, kMaxTargetInfoPairs + 1 in
  // all, must be refused.
  for (std::size_t i = 0; i < NtlmMessage::kMaxTargetInfoPairs; ++i) pairs.insert(pairs.end(), {9, 0, 0, 0});
  pairs.insert(pairs.end(), {0, 0, 0, 0});
  EXPECT_FALSE(NtlmMessage::parseChallenge(challengeWith(pairs)));
}

// One security buffer of an AUTHENTICATE message: (length, offset) at the given position.
Bytes bufferAt(const Bytes& message, std::size_t position) {
  // Needs the 16-bit length at position and the offset at position + 4; only the low 16 bits of
  // the offset are read.
  if (message.size() < position + 6) {
    ADD_FAILURE() << "no buffer at " << position << " of a message of " << message.size() << " bytes";
    return {};
  }
  std::size_t length = message[position] | message[position + 1] << 8;
  std::size_t offset = message[position + 4] | message[position + 5] << 8;
  // A buffer past the end records a failure and returns empty. The caller's comparison then fails
  // instead of reading out of range.
  if (offset + length > message.size()) {
    ADD_FAILURE() << "the buffer at " << position << " lies past the message's end";
    return {};
  }
  return Bytes(message.begin() + offset, message.begin() + offset + length);
}

Bytes decodeHeader(const std::optional<std::string>& header) {
  EXPECT_TRUE(header) << "no header was made";
  if (!header) return {};
  EXPECT_EQ(header->substr(0, 5), "NTLM ");
  // Undecodable base64 gives empty bytes, which fail the caller's comparison.
  return base64::decode(header->substr(5)).value_or(Bytes());
}

// The message type of a decoded message (1 negotiate, 3 authenticate), -1 for one too short.
int messageType(const Bytes& message) {
  // Byte 8 holds the type, so at least 9 bytes are needed.
  return message.size() > 8 ? message[8] : -1;
}

HttpAuthentication::Sources examplesSources() {
  HttpAuthentication::Sources sources;
  // With a fixed client challenge and time 0, the AUTHENTICATE message reproduces the example's LM
  // and NT responses.
  sources.ntlmClientChallenge = [] { return kClientChallenge; };
  sources.ntlmFileTime = [] { return std::uint64_t(0); };
  return sources;
}

TEST(NtlmHandshakeTest, NegotiatesThenAnswersTheChallenge) {
  auto authentication =
      HttpAuthentication::fromResponse(401, {{"WWW-Authenticate", "NTLM"}}, examplesSources());
  ASSERT_TRUE(authentication);
  HttpAuthentication::Credentials credentials{"User", "Password", "Domain"};
  // A bare NTLM offer makes the first answer a NEGOTIATE message.
  EXPECT_EQ(decodeHeader(authentication->applyCredentials(credentials, "GET", "/")),
            NtlmMessage::negotiate());

  authentication->update({{"WWW-Authenticate", "NTLM " + base64::encode(fromHex(kChallengeHex))}});
  ASSERT_TRUE(authentication->isValid());
  Bytes message = decodeHeader(authentication->applyCredentials(credentials, "GET", "/"));
  ASSERT_GE(message.size(), 64u);
  EXPECT_EQ(toHex(std::span(message).first(12)), "4e544c4d5353500003000000");
  // The buffers at 12, 20, 28 and 36 hold the LM response, NT response, domain and user. Each is
  // checked against the example, with the names as NtlmMessage::unicode encodes them.
  EXPECT_EQ(toHex(bufferAt(message, 12)), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
  Bytes nt = bufferAt(message, 20);
  ASSERT_GE(nt.size(), 16u);
  EXPECT_EQ(toHex(std::span(nt).first(16)), "68cd0ab851e51c96aabc927bebef6a1c");
  EXPECT_EQ(bufferAt(message, 28), NtlmMessage::unicode(u"Domain"));
  EXPECT_EQ(bufferAt(message, 36), NtlmMessage::unicode(u"User"));
  // Flags at bytes 60 to 63, little-endian: the server's flags masked with kClientFlags.
  std::uint32_t flags = message[60] | message[61] << 8 | message[62] << 16 | std::uint32_t(message[63]) << 24;
  EXPECT_EQ(flags, 0xe28a8233u & NtlmMessage::kClientFlags);

  // The answer was refused: the server starts over.
  authentication->update({{"WWW-Authenticate", "NTLM"}});
  // A bare NTLM after an AUTHENTICATE was sent counts as rejection, and isValid reports
  // kBadPassword.
  ErrorPtr error;
  EXPECT_FALSE(authentication->isValid(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), HttpAuthentication::kBadPassword);
}

TEST(NtlmHandshakeTest, UsesTheServerTimestampAndLeavesLmEmpty) {
  Bytes challenge =
      challengeWith(fromHex("0700080001020304050607080000"
                            "0000"));
  // Starting from a challenge skips NEGOTIATE, and the target info here carries a timestamp pair.
  auto authentication = HttpAuthentication::fromResponse(
      401, {{"WWW-Authenticate", "NTLM " + base64::encode(challenge)}}, examplesSources());
  ASSERT_TRUE(authentication);
  Bytes message = decodeHeader(authentication->applyCredentials({"u", "p", ""}, "GET", "/"));
  ASSERT_GE(message.size(), 64u);
  // With a server timestamp, the LM response is 24 zero bytes.
  EXPECT_EQ(bufferAt(message, 12), Bytes(24, 0));
  Bytes nt = bufferAt(message, 20);
  ASSERT_GE(nt.size(), 32u);
  // Bytes 24 to 31 of the NT response are the blob's time field. It comes from the server
  // timestamp instead of ntlmFileTime's 0.
  EXPECT_EQ(toHex(std::span(nt).subspan(24, 8)), "0102030405060708");
}

TEST(NtlmHandshakeTest, ANewAttemptAfterAnsweringNegotiatesAgain) {
  auto authentication = HttpAuthentication::fromResponse(
      401, {{"WWW-Authenticate", "NTLM " + base64::encode(fromHex(kChallengeHex))}}, examplesSources());
  ASSERT_TRUE(authentication);
  HttpAuthentication::Credentials credentials{"User", "Password", "Domain"};
  EXPECT_EQ(messageType(decodeHeader(authentication->applyCredentials(credentials, "GET", "/"))), 3);
  // After the challenge is answered, the next apply starts over with a NEGOTIATE.
  EXPECT_EQ(messageType(decodeHeader(authentication->applyCredentials(credentials, "GET", "/"))), 1);
}

}  // namespace
}  // namespace pf
