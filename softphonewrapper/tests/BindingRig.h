/*
 * Lets a test run the real binding while everything around it is scripted or recorded. SetUp gives
 * the mocks their default answers, builds the binding on them and attaches the helper and the
 * observer. A test then sets fields of the helper, calls the binding as the stack would, and
 * checks the mock calls and the observer's lines. The binding works with pointers to the fixture's
 * members, so TearDown destroys it while they still exist.
 */
#pragma once
// A media binding over gmock terminations, provider and ringer, a scripted policy helper, a
// recording observer and a real BFCP manager (its call records and sockets), for the binding's
// tests. The binding registers itself as the stack's media implementation while it lives.

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/contract/MediaBindingObserver.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "sipstack/gsm/cc_call_types.h"
#include "softphonewrapper/TOVAKVcmBinding.h"

namespace sptest {

using namespace nuv::ecc;

/// Answers the binding's policy questions from plain fields.
struct ScriptedHelper : MediaBindingHelper {
  int direction = CC_SDP_DIRECTION_NO_PREFERENCE;
  // The bandwidths are plain ints that convert to the Units type on return, so a test can assign a
  // number directly. Each answer ignores the call it is asked about and holds for all calls alike.
  int rx = -1;
  int tx = -1;
  int txMax = -1;
  // Runs the other way from its neighbours: the binding reports this value and the test reads it.
  int reportedTxMax = 0;
  bool allowed = true;
  bool fastPolicy = true;
  bool getMediaBindingTxFastAdaptationPolicy(void*) override { return fastPolicy; }
  Units<int, -1> getMediaBindingTxBandwidth(void*) override { return tx; }
  Units<int, -1> getMediaBindingRxBandwidth(void*) override { return rx; }
  void onMediaBindingTxMaxBandwidth(void*, Units<int, -1> bandwidth) override { reportedTxMax = bandwidth; }
  Units<int, -1> getMediaBindingTxMaxBandwidth(void*) override { return txMax; }
  int getMediaBindingOfferedVideoDirection(void*) override { return direction; }
  bool isMediaBindingStreamAllowed(void*) override { return allowed; }
};

/// Writes each notice as one line.
struct RecordingObserver : MediaBindingObserver {
  // Kept in order of arrival, so a test can check the sequence of notices as well as their
  // content.
  std::vector<std::string> events;
  void onMediaBindingAddStream(void* call, int, int streamId, StreamType type, int port) override {
    // The call is an opaque pointer that carries a number, so it is printed as one: pointer value
    // 7 reads "call=7". The unnamed int does not appear in the line.
    events.push_back("add call=" + std::to_string(reinterpret_cast<uintptr_t>(call)) + " stream=" +
                     std::to_string(streamId) + " type=" + std::to_string(int(type)) + " port=" + std::to_string(port));
  }
  void onMediaBindingRemoveStream(void* call, int, int streamId) override {
    events.push_back("remove call=" + std::to_string(reinterpret_cast<uintptr_t>(call)) +
                     " stream=" + std::to_string(streamId));
  }
  void onMediaBindingDtmfBurst(int digit, int direction, int duration) override {
    events.push_back("dtmf " + std::to_string(digit) + " " + std::to_string(direction) + " " + std::to_string(duration));
  }
  // The std::string is needed because two character pointers cannot be joined with +.
  void onMediaBindingRingStart(bool once) override { events.push_back(std::string("ring start once=") + (once ? "1" : "0")); }
  void onMediaBindingRingStop() override { events.push_back("ring stop"); }
  void onMediaBindingSendKeyFrame(void* call) override {
    events.push_back("key frame call=" + std::to_string(reinterpret_cast<uintptr_t>(call)));
  }
};

class BindingRig : public ::testing::Test {
 protected:
  void SetUp() override {
    using ::testing::_;
    using ::testing::Return;
    // ON_CALL supplies answers without demanding that anyone asks. These defaults come before the
    // binding is built, so that questions from its constructor would get them too. Audio and video
    // share one terminations mock, so expectations on terms see the calls of both.
    ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terms));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terms));
    ON_CALL(provider, getRinger()).WillByDefault(Return(&ringer));
    ON_CALL(terms, getCodecList())
        .WillByDefault(Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::H264}));
    // Builds a new object for each question, so a change made to one answer cannot show up in the
    // next.
    ON_CALL(terms, getRxMaxH264Capabilities(_)).WillByDefault([](VideoStreamTypeEnum::VideoStreamType) {
      auto max = std::make_shared<H264VideoParametersImpl>();
      max->setPacketizationMode(1);
      max->setMaxRcmdNaluSize(32000);
      return std::shared_ptr<H264VideoParameters>(max);
    });
    bfcp = std::make_shared<BfcpManager>(nullptr);
    binding_.reset(new nuv::ecc::softphone::TOVAKVcmBinding(&provider, bfcp));
    binding_->setIpAddress("127.0.0.1");
    // Wider than the terminations' codec list above: G722 and G7221_32 are permitted here but not
    // offered there, which keeps the two sources apart.
    binding_->setMediaCodecWhitelist({MediaCodec::G711, MediaCodec::G722, MediaCodec::G7221_32, MediaCodec::H264});
    binding_->setMediaBindingHelper(&helper);
    binding_->addObserver(&observer, "RecordingObserver");
    remote.type = ZPR_IP_ADDR_IPV4;
    // Puts the first octet in the top byte, which is host order. The u suffix matters: 192 << 24
    // is 3221225472, too large for a signed 32-bit int.
    remote.u.ip4 = (192u << 24) | (168u << 16) | (1u << 8) | 20u;
  }
  void TearDown() override {
    // The observer is detached while the binding still exists; after the reset there would be
    // nothing to detach it from.
    binding_->removeObserver(&observer, "RecordingObserver");
    binding_.reset();
  }

  nuv::ecc::softphone::TOVAKVcmBinding& binding() { return *binding_; }

  static vcm_attrs_t audioAttrs(vcm_mixing_mode_t mix) {
    vcm_attrs_t attrs{};
    attrs.audio.packetization_period = 20;
    attrs.audio.avt_payload_type = 101;
    attrs.audio.mixing_mode = mix;
    attrs.audio.mixing_party = VCM_PARTY_NONE;
    return attrs;
  }

  // Every byte is different within its field and none is zero: the key counts up from 1 and the
  // salt from 0x40. Swapped, shifted or uncopied bytes therefore show in a comparison.
  static vcm_crypto_key_t goodKey() {
    vcm_crypto_key_t key{};
    key.key_len = VCM_SRTP_MAX_KEY_SIZE;
    key.salt_len = VCM_SRTP_MAX_SALT_SIZE;
    for (int i = 0; i < VCM_SRTP_MAX_KEY_SIZE; ++i) key.key[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < VCM_SRTP_MAX_SALT_SIZE; ++i) key.salt[i] = static_cast<uint8_t>(0x40 + i);
    return key;
  }

  /// Starts stream `stream` of call 7 transmitting audio.
  void startAudioTx(uint16_t stream, vcm_mixing_mode_t mix) {
    using ::testing::_;
    using ::testing::Return;
    // Expects exactly one start, and the verification at the end clears it, so a later txStart in
    // the same test is not counted against it. That clearing keeps the ON_CALL defaults.
    EXPECT_CALL(terms, txStart(7, stream, _, _, _, _)).WillOnce(Return(true));
    const vcm_attrs_t attrs = audioAttrs(mix);
    // A failed ASSERT leaves only this helper, not the test that called it, and skips the
    // verification below.
    ASSERT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, stream, 7, 4, 0, nullptr, 20000, &remote, 40000,
                                   VCM_NO_ENCRYPTION, nullptr, &attrs),
              0);
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }

  ::testing::NiceMock<fakes::MockTerminations> terms;
  ::testing::NiceMock<fakes::MockMediaProvider> provider;
  ::testing::NiceMock<fakes::MockRinger> ringer;
  ScriptedHelper helper;
  RecordingObserver observer;
  std::shared_ptr<BfcpManager> bfcp;
  zpr_ip_addr_t remote{};

 private:
  // Declared last, so it would be destroyed before the mocks, helper and observer even without the
  // reset in TearDown.
  std::unique_ptr<nuv::ecc::softphone::TOVAKVcmBinding> binding_;
};

}  // namespace sptest
