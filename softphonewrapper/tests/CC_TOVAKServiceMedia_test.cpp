// The service's media policy as its media binding asks it: the video direction offered by
// default, from the video setting, the preference, the provider and the camera; the binding's
// notices reaching the service; and the BFCP manager's share events setting a call's sharing
// flags; the services-interface requests the server sends, which are carried out, answered
// with the current state, handed to the stack or refused.

#include <gmock/gmock.h>

#include <memory>

#include "media/tests/fakes/MockMediaProvider.h"
#include "softphonewrapper/CC_TOVAKCallInfo.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/tests/ServiceRig.h"
#include "callcontrol/src/utilities/YoxaParser.h"

namespace {

using namespace nuv::ecc;
using Service = nuv::ecc::softphone::CC_TOVAKService;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// Each row isolates one rule, checked from strongest to weakest. Video switched off, or a
// preference that excludes receiving, gives INACTIVE. Otherwise a missing provider, video
// termination or camera leaves RECVONLY. With a camera the offer is SENDRECV, unless the
// preference is to receive only; no preference counts as both ways.
TEST(ServiceMediaPolicy, DefaultVideoOfferFollowsSettingPreferenceProviderAndCamera) {
  struct Case {
    const char* name;
    bool videoEnabled;
    cc_sdp_direction_t preference;
    bool provider;
    bool videoTermination;
    bool camera;
    cc_sdp_direction_t offer;
  } cases[] = {
      {"video off", false, CC_SDP_DIRECTION_SENDRECV, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"inactive preferred", true, CC_SDP_DIRECTION_INACTIVE, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"send-only preferred", true, CC_SDP_DIRECTION_SENDONLY, true, true, true, CC_SDP_DIRECTION_INACTIVE},
      {"no provider", true, CC_SDP_DIRECTION_SENDRECV, false, false, false, CC_SDP_DIRECTION_RECVONLY},
      {"no video termination", true, CC_SDP_DIRECTION_SENDRECV, true, false, false, CC_SDP_DIRECTION_RECVONLY},
      {"no camera", true, CC_SDP_DIRECTION_SENDRECV, true, true, false, CC_SDP_DIRECTION_RECVONLY},
      {"camera, both ways", true, CC_SDP_DIRECTION_SENDRECV, true, true, true, CC_SDP_DIRECTION_SENDRECV},
      {"camera, no preference", true, CC_SDP_DIRECTION_NO_PREFERENCE, true, true, true, CC_SDP_DIRECTION_SENDRECV},
      {"camera, receive only", true, CC_SDP_DIRECTION_RECVONLY, true, true, true, CC_SDP_DIRECTION_RECVONLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mocks are declared before the service, so they are destroyed after it and the raw
    // pointers the service was given stay valid to its end.
    NiceMock<fakes::MockTerminations> terms;
    NiceMock<fakes::MockMediaProvider> provider;
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(c.videoTermination ? &terms : nullptr));
    ON_CALL(terms, isCameraAvailable()).WillByDefault(Return(c.camera));
    Service service(c.provider ? &provider : nullptr, nullptr, c.preference, VideoPolicyEnum::usePhoneConfigSetting,
                    false, "PolicyClient", "1.0", "");
    // Sets the switch directly instead of through a device event, because no stack configuration
    // takes part in this test.
    service.storeIsVideoEnabledValue(c.videoEnabled);
    EXPECT_EQ(service.getDefaultVideoOffer(), c.offer);
  }
}

// Ties the service to its media binding from both sides: the service answers the binding's
// questions and is its one observer at the start, and the stack's free media functions find the
// binding for as long as the service exists.
TEST(ServiceMediaPolicy, TheServiceIsItsOwnBindingsHelperAndObserver) {
  NiceMock<fakes::MockTerminations> terms;
  NiceMock<fakes::MockMediaProvider> provider;
  ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terms));
  auto service = std::make_shared<Service>(&provider, nullptr, CC_SDP_DIRECTION_NO_PREFERENCE,
                                           VideoPolicyEnum::usePhoneConfigSetting, false, "PolicyClient", "1.0", "");
  // The cast matters: a base class part may lie at another address than the whole object, so the
  // pointers are compared as the base type.
  EXPECT_EQ(service->getMediaBindingHelper(), static_cast<MediaBindingHelper*>(service.get()));
  EXPECT_EQ(service->getObserverCount(), 1);
  // A DTMF burst with no call streaming goes nowhere.
  EXPECT_CALL(terms, sendDtmf(::testing::_, ::testing::_, ::testing::_)).Times(0);
  // Returns 0, which means success to the stack, although no tone is sent.
  EXPECT_EQ(service->vcmDtmfBurst(5, 1, 100), 0);
  // The stack's media requests reach this service's binding while it lives.
  EXPECT_EQ(vcmTxOpen(VCM_AUDIO_1, 1, 1, 7), 0);
  // Drops the last reference, and destroying the service must also take its binding out of use;
  // the same request that gave 0 before then gives -1.
  service.reset();
  EXPECT_EQ(vcmTxOpen(VCM_AUDIO_1, 1, 1, 7), -1);  // a host without media
}

// The number is read after the first hyphen, or from the start when there is none. Leading white
// space is skipped and reading ends at the first character that is not a digit: "12-34x" gives 34
// and "1-2-3" gives 2. No digits, or a value above 2147483647, gives -1. What stands before the
// hyphen is not judged, so "2147483648-5" is 5.
TEST(ServiceYoxa, GlobalCallIdTextToNumber) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"123-456", 456}, {"789", 789},   {"1-2-3", 2},  {"", -1},    {"abc-", -1},
      {"abc-x9", -1},   {"12-34x", 34}, {"-0", 0},     {"1-99999999999", -1},
      // Other separators are not hyphens: the number is read from the start.
      {"123_456", 123}, {"123:456", 123}, {"123 456", 123}, {"123.456", 123}, {"x_456", -1},
      // White space before the number is skipped, and leading zeros are digits.
      {"7- 42", 42}, {"7-\t42", 42}, {" 42", 42}, {"7-007", 7}, {"\n", -1}, {"-", -1}, {"7-  ", -1},
      // The largest id that fits, one past it, and a long run of digits.
      {"7-2147483647", 2147483647}, {"7-2147483648", -1}, {"2147483648-5", 5},
      {"7-0000000000000000000000000000009", 9},
  };
  // With 4096 digits the value would run over many times while being read, so the overflow has to
  // be noticed on the way and not by looking at the final number.
  const std::string overlong = "7-" + std::string(4096, '9');
  EXPECT_EQ(Service::gcidStringToInt(overlong), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Service::gcidStringToInt(c.text), c.number);
  }
}

class ServiceSharing : public sptest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
    deliverCall(callRecord(1, CONNECTED));
    recorder.clear();
  }
  unsigned int handle() const { return fakestack::handleOf(1, 1); }
};

// The steps build on one another because they act on the same call; their order must be kept. The
// flags go from remote only, to local only when we are granted the floor, stay there through a
// remote release, a denial and an error, and end both false when we release.
TEST_F(ServiceSharing, ShareEventsMoveTheFloorFlagsAndReachTheObservers) {
  struct Step {
    CC_CallEventEnum::CC_CallEvent event;
    bool local;
    bool localSharing;
    bool remoteSharing;
  } steps[] = {
      {CC_CallEventEnum::evShareGranted, false, false, true},   // the far end presents
      {CC_CallEventEnum::evShareGranted, true, true, false},    // granting us takes it from them
      {CC_CallEventEnum::evShareReleased, false, true, false},  // a release names one side only
      {CC_CallEventEnum::evShareDenied, false, true, false},    // passed on, no flag changes
      {CC_CallEventEnum::evShareError, true, true, false},
      {CC_CallEventEnum::evShareReleased, true, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(CC_CallEventEnum::toString(s.event) + std::string(s.local ? " local" : " remote"));
    // The last argument says whose floor the event is about. It decides which flag moves: the
    // remote release leaves our own flag set.
    service->onBfcpEvent(s.event, handle(), s.local);
    const std::vector<sptest::CallEvent> events = recorder.callEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, s.event);
    ASSERT_TRUE(events.back().info);
    // The flags are read from the info sent with the event, so they must have been updated before
    // the observers were told.
    EXPECT_EQ(events.back().info->isLocalSharing(), s.localSharing);
    EXPECT_EQ(events.back().info->isRemoteSharing(), s.remoteSharing);
  }
}

// The values true, false, false include one repeat. The third pass changes nothing and must still
// raise evInfoChanged and send a notice.
TEST_F(ServiceSharing, NegotiationChangesAreRaisedEvenWhenNothingChanged) {
  for (bool negotiated : {true, false, false}) {
    SCOPED_TRACE(negotiated);
    // Taken afresh in each pass, so a notice left from an earlier pass cannot satisfy the check at
    // the end.
    const size_t notices = stack().yoxaEvents().size();
    service->onBfcpNegotiated(handle(), negotiated);
    const std::vector<sptest::CallEvent> events = recorder.callEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().event, CC_CallEventEnum::evInfoChanged);
    // The negotiated flag is read through the softphone's own info class, so the pointer is cast
    // down; a null result would mean the event carried some other kind of info.
    auto info = std::dynamic_pointer_cast<softphone::CC_TOVAKCallInfo>(events.back().info);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->isBfcpNegotiated(), negotiated);
    EXPECT_GT(stack().yoxaEvents().size(), notices);  // the share-state notice
  }
  EXPECT_FALSE(service->isBfcpEnabled());
}

// ---- services-interface requests ----

std::string req(yoxa::yoxa_type type, int data, int gcid) { return yoxa::YoxaParser::encodeYoxaRequest(type, data, gcid); }

/// The server's "send to mobile" menu for a call, with the number the stack hands on.
std::string mobility(int gcid, int data) {
  // The address is a list separated by colons, with the call's id in the fifth place and the data
  // at the end. For id 202 and data 42 it reads UserCallDataSoftKey:Exit:0:0:202:line1:42.
  return "<KestravaIPPhoneMenu><MenuItem><Name>Send call to Mobile Phone</Name><URL>UserCallDataSoftKey:Exit:0:0:" +
         std::to_string(gcid) + ":line1:" + std::to_string(data) + "</URL></MenuItem></KestravaIPPhoneMenu>";
}

/// Three connected calls: A ("4711-101") sends and receives video and has an audio and a video
/// stream; B ("4711-202") has its audio muted, no video and no stream; C's id cannot be read.
class YoxaRequests : public sptest::ServiceTest {
 protected:
  // Order matters here. The mocks need their answers before the service starts with the provider,
  // and video is switched on before the calls arrive. B is also marked video muted, which is why
  // it answers 1 to a video mute query later.
  void SetUp() override {
    ServiceTest::SetUp();
    ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terms));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terms));
    ON_CALL(terms, setMute(_, _, _)).WillByDefault(Return(true));
    startService(sptest::deviceConfig(), &provider);
    service->storeIsVideoEnabledValue(true);
    deliver(1, "4711-101", CC_SDP_DIRECTION_SENDRECV, false, false);
    deliver(2, "4711-202", CC_SDP_DIRECTION_INACTIVE, true, true);
    // The empty id is read as -1, so C can be listed in answers but not addressed by a request.
    deliver(3, "", CC_SDP_DIRECTION_INACTIVE, false, false);
    callA = service->wrapCall(fakestack::handleOf(1, 1));
    // The streams are put on the wrapper directly, without going through the media binding. The
    // second argument is the stream's id: 2 is the video stream whose sizes a later test sets.
    callA->onStreamAdded(7, 1, Audio, 20002);
    callA->onStreamAdded(7, 2, Video, 20004);
    // Setting up the calls may have sent requests of its own, and the tests compare whole request
    // lists.
    stack().clearRequests();
  }
  // The call and the service go first, while the mocks are still alive: those are members of the
  // fixture and are destroyed only after TearDown has returned.
  void TearDown() override {
    callA.reset();
    destroyService();
    ServiceTest::TearDown();
  }
  void deliver(uint16_t id, const char* gcid, cc_sdp_direction_t direction, bool audioMuted, bool videoMuted) {
    fakestack::CallRecord record = callRecord(id, CONNECTED);
    record.gcid = gcid;
    record.videoDirection = direction;
    record.audioMuted = audioMuted;
    record.videoMuted = videoMuted;
    deliverCall(record);
  }
  /// The service's answer to one request arriving with application id 31, transaction id 9.
  bool request(const std::string& xml) {
    stack().clearRequests();
    fakestack::YoxaRecord record;
    record.xml = xml;
    record.applicationId = 31;
    record.transactionId = 9;
    // The snapshot is made here and so has to be released here, after the service has finished
    // reading it.
    cc_yoxainfo_ref_t ref = stack().makeYoxaSnapshot(record);
    const bool answer = service->handleYoxaRequest(service->getActiveDevice()->getDeviceInfo(), ref);
    stack().release(ref);
    return answer;
  }
  /// The notices sent since `from`, decoded as {kind, data, GCID}.
  std::vector<std::vector<int>> noticesSince(size_t from) {
    // Works from a position in the growing list of sent notices. This holds because request()
    // clears the list of requests and leaves the notices alone.
    std::vector<std::vector<int>> decoded;
    const std::vector<fakestack::YoxaRecord> sent = stack().yoxaEvents();
    for (size_t i = from; i < sent.size(); ++i) {
      const yoxa::yoxa_item item = yoxa::YoxaParser::decodeYoxaEvent(sent[i].xml);
      // The kind is kept as a plain number so that a whole answer can be compared in one step, for
      // example {2, 1, 202} for muted video on B.
      decoded.push_back({item.type, item.data, item.gcid});
    }
    return decoded;
  }

  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> terms;
  std::shared_ptr<sptest::TOVAKCall> callA;
};

// The returned answer and the requests sent are separate results. A request can be accepted
// without asking the stack for anything, as when unmuting audio that is not muted, and it can
// reach the stack and still answer false, as for B, which has no audio stream.
TEST_F(YoxaRequests, EachRequestIsCarriedOutOrRefusedByTable) {
  // How a notice of the service's own is recorded. A hand-off looks different because it carries
  // the call's id and the ids of the incoming request. A state query shows this text three times,
  // once for each call.
  const std::string notice = "Yoxa_event(0, 0, 1234, 0)";
  struct Case {
    const char* name;
    std::string xml;
    bool shareNegotiated, sharing;  // call A's floor state for the case
    bool answer;
    std::vector<std::string> requests;  // what the stack is asked
  } cases[] = {
      {"mute A's audio", req(yoxa::AUDIO_MUTE, 1, 101), false, false, true,
       {"Call_storeAudioMute(0x10001, 1)", notice}},
      {"unmute B's audio: its result, false without an audio stream", req(yoxa::AUDIO_MUTE, 0, 202), false, false,
       false, {"Call_storeAudioMute(0x10002, 0)"}},
      {"unmute audio that is not muted", req(yoxa::AUDIO_MUTE, 0, 101), false, false, true, {}},
      // The parser reads data a kind does not take as -1: such a request is a state query.
      {"audio mute data 2 is a query", req(yoxa::AUDIO_MUTE, 2, 101), false, false, true, {notice, notice, notice}},
      {"mute A's video", req(yoxa::VIDEO_MUTE, 1, 101), false, false, true, {"Call_storeVideoMute(0x10001, 1)", notice}},
      {"mute B's video, which it does not send", req(yoxa::VIDEO_MUTE, 1, 202), false, false, true, {}},
      {"receive-only video for A", req(yoxa::UPDATE_VIDEO_CAPABILITY, CC_SDP_DIRECTION_RECVONLY, 101), false, false,
       true, {"Call_updateVideoCapability(0x10001, CC_SDP_DIRECTION_RECVONLY)"}},
      {"send-only video is refused by the call", req(yoxa::UPDATE_VIDEO_CAPABILITY, CC_SDP_DIRECTION_SENDONLY, 101),
       false, false, false, {}},
      {"no preference is refused by the call", req(yoxa::UPDATE_VIDEO_CAPABILITY, CC_SDP_DIRECTION_NO_PREFERENCE, 101),
       false, false, false, {}},
      {"an unknown direction is a query", req(yoxa::UPDATE_VIDEO_CAPABILITY, 5, 101), false, false, true,
       {notice, notice, notice}},
      {"default preference receive-only", req(yoxa::SET_DEFAULT_VIDEO_PREFERENCE, CC_SDP_DIRECTION_RECVONLY, -1),
       false, false, true, {"Device_setDefaultVideoCapability(CC_SDP_DIRECTION_RECVONLY)"}},
      {"default preference send-only: acknowledged, not applied",
       req(yoxa::SET_DEFAULT_VIDEO_PREFERENCE, CC_SDP_DIRECTION_SENDONLY, -1), false, false, true, {}},
      {"video policy: acknowledged only", req(yoxa::SET_VIDEO_POLICY, 1, -1), false, false, true, {}},
      {"share before floor control was negotiated", req(yoxa::BFCP_REQUEST_SHARE, 0, 101), false, false, true, {}},
      {"share without a floor manager", req(yoxa::BFCP_REQUEST_SHARE, 0, 101), true, false, false, {}},
      {"release while sharing, without a floor manager", req(yoxa::BFCP_RELEASE_SHARE, 0, 101), true, true, false,
       {}},
      {"release while not sharing", req(yoxa::BFCP_RELEASE_SHARE, 0, 101), true, false, true, {}},
      {"an event kind as a request: looked up only", req(yoxa::VIDEO_DIRECTION, 3, 101), false, false, true, {}},
      {"a share-state request with data", req(yoxa::BFCP_SHARE_STATE, 5, 202), false, false, true, {}},
      {"a resolution query with data", req(yoxa::VIDEO_RESOLUTION_QUERY, 1, 101), false, false, true, {}},
      {"a GCID no call has", req(yoxa::AUDIO_MUTE, 1, 303), false, false, false, {}},
      {"no GCID names no call, not even one without an id", req(yoxa::AUDIO_MUTE, 1, -1), false, false, false, {}},
      {"hand-off to a mobile phone goes to the stack", mobility(101, 5551234), false, false, true,
       {"Yoxa_event(0, 101, 31, 9)"}},
      {"empty text", "", false, false, false, {}},
      {"not XML", "mute please", false, false, false, {}},
      {"cut short", req(yoxa::AUDIO_MUTE, 1, 101).substr(0, 40), false, false, false, {}},
      {"a response, not a request", yoxa::YoxaParser::encodeYoxaResponse(yoxa::AUDIO_MUTE, 1, 101), false, false,
       false, {}},
      {"an event, not a request", yoxa::YoxaParser::encodeYoxaEvent(yoxa::AUDIO_MUTE, 1, 101), false, false, false,
       {}},
  };
  // The cases share call A, so they must not depend on what an earlier one asked. The third
  // expects A's audio to be unmuted although the first requested a mute: the request alone does
  // not change the state the service reads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are set for each case, since they would otherwise carry over from the case
    // before.
    callA->setBfcpNegotiated(c.shareNegotiated);
    callA->setLocalSharing(c.sharing);
    EXPECT_EQ(request(c.xml), c.answer);
    // The whole list is compared, in order, so an extra request fails the case as surely as an
    // absent one; an empty list demands that the stack was asked nothing.
    EXPECT_EQ(stack().requests(), c.requests);
  }
  // The hand-off carries the request's data as text with the incoming ids.
  request(mobility(101, 5551234));
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was sent.
  ASSERT_FALSE(stack().yoxaEvents().empty());
  EXPECT_EQ(stack().yoxaEvents().back().xml, "5551234");
  EXPECT_EQ(stack().yoxaEvents().back().applicationId, 31);
  EXPECT_EQ(stack().yoxaEvents().back().transactionId, 9);
}

// Data -1 turns a request into a question about state. The answer is one notice for each call,
// whichever call the request names. Reading the direction row: A gives 3 for both ways, B gives 0
// for inactive, and C has the same 0 with id -1.
TEST_F(YoxaRequests, AQueryIsAnsweredPerCallWithItsState) {
  // Gives A a state that differs from the other two calls, so the share row can show 9 for A
  // beside 0 for B and C.
  callA->setBfcpNegotiated(true);
  callA->setLocalSharing(true);
  struct Case {
    const char* name;
    yoxa::yoxa_type kind;
    std::vector<std::vector<int>> notices;  // {kind, data, GCID} per call in order A, B, C
  } cases[] = {
      {"video mute", yoxa::VIDEO_MUTE, {{2, 0, 101}, {2, 1, 202}, {2, 0, -1}}},
      {"audio mute", yoxa::AUDIO_MUTE, {{1, 0, 101}, {1, 1, 202}, {1, 0, -1}}},
      {"video direction", yoxa::VIDEO_DIRECTION, {{3, 3, 101}, {3, 0, 202}, {3, 0, -1}}},
      // A shares and may release: 1 + 8.
      {"share state", yoxa::BFCP_SHARE_STATE, {{16, 9, 101}, {16, 0, 202}, {16, 0, -1}}},
      // No remote video yet: 0; a query is answered as the event.
      {"remote resolution", yoxa::VIDEO_RESOLUTION_QUERY, {{30, 0, 101}, {30, 0, 202}, {30, 0, -1}}},
      {"local resolution", yoxa::VIDEO_RESOLUTION_QUERY_LOCAL, {{32, 0, 101}, {32, 0, 202}, {32, 0, -1}}},
      {"a kind without state", yoxa::SET_VIDEO_POLICY, {{8, -1, -1}, {8, -1, -1}, {8, -1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken just before the request, so that the comparison covers this answer and none of the
    // earlier ones.
    const size_t before = stack().yoxaEvents().size();
    EXPECT_TRUE(request(req(c.kind, -1, -1)));
    EXPECT_EQ(noticesSince(before), c.notices);
  }
}

// A size travels as one number with the width in the upper 16 bits and the height in the lower:
// 1280 by 720 is 83886080 + 720 = 83886800, and 640 by 360 is 41943400. The remote query reports
// what is received and the local one what is sent.
TEST_F(YoxaRequests, ResolutionQueriesCarryTheShownSizesPacked) {
  // A reference into the live call, so the values set here are the ones the service reads when it
  // answers.
  nuv::ecc::CC_CallMediaInfo& media = callA->getMediaInfo();
  media.setStatistics(7, 2, nuv::ecc::CC_CallStreamStatistics());  // sizes are read with statistics
  // Both directions are marked as running without error, so that the stream counts as shown video
  // in each of them.
  media.setStreamRxState(2, nuv::ecc::MediaState::STARTED, nuv::ecc::MediaError::NONE);
  media.setStreamTxState(2, nuv::ecc::MediaState::STARTED, nuv::ecc::MediaError::NONE);
  // Received and sent sizes differ on purpose: if the two queries were swapped, the packed numbers
  // would not match.
  media.setStreamRxResolution(2, 1280, 720);
  media.setStreamTxResolution(2, 640, 360);
  const struct {
    yoxa::yoxa_type query;
    int kind, packed;
  } cases[] = {{yoxa::VIDEO_RESOLUTION_QUERY, 30, (1280 << 16) | 720},
               {yoxa::VIDEO_RESOLUTION_QUERY_LOCAL, 32, (640 << 16) | 360}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const size_t before = stack().yoxaEvents().size();
    EXPECT_TRUE(request(req(c.query, -1, -1)));
    // A's sizes; B and C show no video.
    EXPECT_EQ(noticesSince(before), (std::vector<std::vector<int>>{{c.kind, c.packed, 101}, {c.kind, 0, 202},
                                                                    {c.kind, 0, -1}}));
  }
}

// A query is accepted even when no call is left and the id it names is unknown, unlike a mute with
// a value, which is refused for an unknown id. One notice goes out with data and id both -1, so
// the asker is not left waiting.
TEST_F(YoxaRequests, AQueryWithoutCallsIsAnsweredOnce) {
  // Takes the calls out of the stack while the fixture still holds A's wrapper; the answer follows
  // the stack's calls and not the wrappers still in existence.
  for (uint16_t id : {1, 2, 3}) stack().removeCall(fakestack::handleOf(1, id));
  const size_t before = stack().yoxaEvents().size();
  EXPECT_TRUE(request(req(yoxa::VIDEO_MUTE, -1, 101)));
  EXPECT_EQ(noticesSince(before), (std::vector<std::vector<int>>{{2, -1, -1}}));
  EXPECT_EQ(stack().requests(), std::vector<std::string>{"Yoxa_event(0, 0, 1234, 0)"});
}

// Sends the request the way the stack delivers it, through the queue, where no return value can be
// seen. The proof is the hand-off, which carries id 202 and the incoming ids 5 and 6.
TEST_F(YoxaRequests, RequestsArriveThroughTheStacksDeviceListener) {
  fakestack::YoxaRecord record;
  record.xml = mobility(202, 42);
  record.applicationId = 5;
  record.transactionId = 6;
  stack().postYoxaEvent(record);
  stack().drain();
  EXPECT_EQ(stack().requests(), std::vector<std::string>{"Yoxa_event(0, 202, 5, 6)"});
  record.xml = "<garbage";
  // Removes the hand-off just checked, so the empty list at the end speaks for the unreadable text
  // alone, which must be dropped without anything being sent.
  stack().clearRequests();
  stack().postYoxaEvent(record);
  stack().drain();
  EXPECT_TRUE(stack().requests().empty());
}

}  // namespace
