/*
 * Compares the JSON built for a call with exact texts, member order included, using fake call
 * snapshots as input. Two golden tests cover a null call and a fully filled one. A table then
 * varies state, type, direction, capabilities and line, and looks only for fragments. The last
 * test checks the string tables that supply the names in these objects.
 */
#include "host/EccCallInfoPtree.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/FakeCallSnapshots.h"
#include "host/tests/fakes/Trees.h"

namespace rivez {
namespace {

using namespace testing;
using namespace fakes;
using Cap = nuv::ecc::CC_CallCapabilityEnum;

// A null call still gives an object, with the id passed in, evOther as the event and exists set to
// false. Its members are not the same as those of a present call: it has videoOffered, but neither
// numericState nor callingPartyDirectoryNumber.
TEST(EccCallInfoPtreeTest, MissingCallGolden) {
  EXPECT_EQ(pageJson(EccCallInfoPtree::toPtree(nullptr, 7)),
            R"({"callId":7,"callEvent":"evOther","lineId":-1,"mediaState":"NotStarted","exists":false,)"
            R"("audioMuted":false,"videoMuted":false,"callState":"Unknown","callType":"Unknown",)"
            R"("calledPartyDirectoryNumber":"","calledPartyNumber":"","calledPartyName":"",)"
            R"("callingPartyNumber":"","callingPartyName":"","videoDirection":"Inactive","videoOffered":false,)"
            R"("isConference":false,"maxParticipants":0,"capabilities":{},)"
            R"("localParticipant":{"name":"","directoryNumber":"","externalNumber":""},"participants":[]})");
}

TEST(EccCallInfoPtreeTest, PresentCallGolden) {
  auto info = std::make_shared<FakeCallInfo>();
  info->state = CC_CallStateEnum::CC_CallState(5);
  info->type = CC_CALL_TYPE_INCOMING;
  info->audioMuted = true;
  // The translated number ends up in calledPartyDirectoryNumber and the plain one in
  // calledPartyNumber; the calling party is handled the same way. Different values make a mix-up
  // visible.
  info->calledPartyTranslatedNumber = "+1 555 0100";
  info->calledPartyNumber = "1001";
  info->calledPartyName = "Zoë";
  info->callingPartyTranslatedNumber = "+1 555 0199";
  info->callingPartyNumber = "2002";
  info->callingPartyName = "Ann";
  // The capabilities are a std::set, so they come out by enum value and not in the order written
  // here: canOriginateCall, canHold, canUnmuteVideo. canSendInfo is filtered out and must not
  // appear.
  info->capabilities = {Cap::canUnmuteVideo, Cap::canOriginateCall, Cap::canHold, Cap::canSendInfo};
  info->videoDirection = CC_SDP_DIRECTION_RECVONLY;
  info->conference = true;
  info->maxParticipants = 4;
  auto p1 = std::make_shared<FakeParticipant>();
  p1->name = "Åsa";
  p1->number = "3003";
  p1->translatedNumber = "+3003";
  p1->uri = "sip:3003@pbx.test";
  // Only the number is filled in, to show that a participant's other members are written as empty
  // strings and not left out.
  auto p2 = std::make_shared<FakeParticipant>();
  p2->number = "4004";
  info->participants = {p1, p2};
  auto lineInfo = std::make_shared<FakeLineInfo>();
  lineInfo->name = "Desk";
  lineInfo->number = "1001";
  lineInfo->externalNumber = "+1 555 1001";
  // translatedNumber appears in localParticipant only when there is line information; the empty
  // local participant has just three members.
  lineInfo->translatedNumber = "+15551001";
  auto line = std::make_shared<FakeLine>();
  line->info = lineInfo;
  info->line = line;

  EXPECT_EQ(pageJson(EccCallInfoPtree::toPtree(info, 3, "evStateChanged")),
            R"({"callId":3,"callEvent":"evStateChanged","lineId":-1,"mediaState":"NotStarted","exists":true,)"
            R"("audioMuted":true,"videoMuted":false,"callState":"Connected","numericState":5,"callType":"Incoming",)"
            R"("calledPartyDirectoryNumber":"+1 555 0100","calledPartyNumber":"1001","calledPartyName":"Zo\u00EB",)"
            R"("callingPartyDirectoryNumber":"+1 555 0199","callingPartyNumber":"2002","callingPartyName":"Ann",)"
            R"("videoDirection":"RecvOnly","isConference":true,"maxParticipants":4,)"
            R"("capabilities":{"canOriginateCall":true,"canHold":true,"canUnmuteVideo":true},)"
            R"("localParticipant":{"name":"Desk","directoryNumber":"1001","externalNumber":"+1 555 1001","translatedNumber":"+15551001"},)"
            R"("participants":[{"name":"\u00C5sa","number":"3003","translatedNumber":"+3003","uri":"sip:3003@pbx.test"},)"
            R"({"name":"","number":"4004","translatedNumber":"","uri":""}]})");
}

TEST(EccCallInfoPtreeTest, PresentCallEdgeCases) {
  struct Row {
    const char* name;
    int state;
    int type;
    int direction;
    bool conference;
    std::set<Cap::CC_CallCapability> caps;
    bool withLine;
    // These are literal pieces of JSON, searched as they stand, whereas the entries of absent are
    // bare member names that get their quotes in the check below.
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Values outside the tables are not treated alike. State 22 gives the name Unknown and keeps its
  // number in numericState, type 9 gives an empty string, and direction 4 drops the videoDirection
  // member altogether.
  const Row rows[] = {
      {"state 22 is unknown", 22, 1, 3, false, {}, false, {R"("callState":"Unknown","numericState":22)"}, {}},
      {"state 23 is unknown", 23, 1, 3, false, {}, false, {R"("numericState":23)"}, {}},
      {"ringout spelling", 2, 1, 3, false, {}, false, {R"("callState":"Ringout")"}, {}},
      {"spoof ringout spelling", 21, 1, 3, false, {}, false, {R"("callState":"Spoof_Ringout")"}, {}},
      {"no preference leaves video direction out", 5, 1, 4, false, {}, false, {}, {"videoDirection"}},
      {"type outside the table is empty", 5, 9, 0, false, {}, false, {R"("callType":"")", R"("videoDirection":"Inactive")"}, {}},
      {"filtered capabilities give {}", 5, 1, 3, false,
       {Cap::CC_CallCapability(0), Cap::CC_CallCapability(5), Cap::CC_CallCapability(11), Cap::CC_CallCapability(34)},
       false, {R"("capabilities":{})"}, {}},
      {"no conference gives 0 participants max", 5, 1, 3, false, {}, false, {R"("maxParticipants":0)"}, {}},
      {"no line keeps the empty local participant", 5, 1, 3, false, {}, false,
       {R"("localParticipant":{"name":"","directoryNumber":"","externalNumber":""})"}, {"translatedNumber"}},
      {"line without information counts as none", 5, 1, 3, false, {}, true,
       {R"("localParticipant":{"name":"","directoryNumber":"","externalNumber":""})"}, {"translatedNumber"}},
      {"present calls never carry videoOffered", 5, 1, 3, false, {}, false, {R"("exists":true)"}, {"videoOffered"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto info = std::make_shared<FakeCallInfo>();
    info->state = CC_CallStateEnum::CC_CallState(r.state);
    info->type = cc_call_type_t(r.type);
    info->videoDirection = cc_sdp_direction_t(r.direction);
    info->conference = r.conference;
    // Every row sets 9, so the expected "maxParticipants":0 can only come from the conference flag
    // being false, not from an unset value.
    info->maxParticipants = 9;
    info->capabilities = r.caps;
    // This line carries no line information, and the result must be the same as with no line at
    // all.
    if (r.withLine) info->line = std::make_shared<FakeLine>();
    const std::string json = pageJson(EccCallInfoPtree::toPtree(info, 1));
    for (const auto& part : r.present) EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    // The added quotes make the search hit whole member names only, not a part of a longer name.
    for (const auto& key : r.absent)
      EXPECT_EQ(json.find("\"" + key + "\""), std::string::npos) << key << "\n" << json;
  }
}

TEST(EccCallInfoPtreeTest, ClientStringTables) {
  EXPECT_EQ(ECC_CC_CallStateEnum_toClientString(CC_CallStateEnum::CC_CallState(0)), "OffHook");
  EXPECT_EQ(ECC_CC_CallStateEnum_toClientString(CC_CallStateEnum::CC_CallState(7)), "RemHold");
  // Each table has its own fallback for a value without a name: Unknown for call states, an empty
  // string for the direction and a question mark for capabilities.
  EXPECT_EQ(ECC_CC_CallStateEnum_toClientString(CC_CallStateEnum::CC_CallState(-1)), "Unknown");
  EXPECT_EQ(cc_call_type_t_toClientString(CC_CALL_TYPE_FORWARDED), "Forwarded");
  EXPECT_EQ(cc_sdp_direction_t_toClientString(cc_sdp_direction_t(4)), "");
  EXPECT_EQ(ECC_CC_CallCapabilityEnum_toClientString(Cap::canJoinAcrossLine), "canJoinAcrossLine");
  EXPECT_EQ(ECC_CC_CallCapabilityEnum_toClientString(Cap::canSendInfo), "?");
  int shown = 0;
  // Runs over the 82 values from -2 to 79, beyond both ends of the shown ones, and adds 1 for each
  // that passes the filter. Letting one more capability through, or one fewer, changes the sum of
  // 14.
  for (int v = -2; v < 80; ++v) shown += ECC_CC_CallCapabilityEnum_filter(Cap::CC_CallCapability(v));
  EXPECT_EQ(shown, 14);
}

}  // namespace
}  // namespace rivez
