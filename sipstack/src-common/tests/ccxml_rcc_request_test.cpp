// The remote-call-control request dispatcher: which element sets the request type, bodies
// with several or no request elements, and kinds read once.

#include "sipstack/src-common/ccxml_rcc_request.h"

#include <gtest/gtest.h>

#include "sipstack/common/strlib.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

namespace {

// The inner text goes in unescaped, so a caller can pass several sibling elements, comments or
// nothing at all, but it must already be valid XML content.
std::string rcc(const std::string& inner) {
  return "<x-kestrava-remotecc-request>" + inner + "</x-kestrava-remotecc-request>";
}

// Decodes under the remote-call-control subscription type. The result can be empty, which is why
// each test asserts the record before reading through it.
EventBody decode_request(const std::string& body) { return decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, body, 1); }

}  // namespace

TEST(CcxmlRccRequest, RequestTypeOfEveryElement) {
  // The types are written as plain numbers, so renumbering the RCC constants fails here. Values
  // repeat: 0 is both softkeyeventmsg and an unrecognised element, and 1 is both initiatecallreq
  // and optionsind. The HOLDREQ row shows that names match by case.
  const struct {
    const char* element;
    int32_t type;
  } cases[] = {
      {"softkeyeventmsg", 0},         {"initiatecallreq", 1},       {"optionsind", 1},
      {"monitorcallreq", 2},          {"dialcallreq", 3},           {"dialdtmfreq", 4},
      {"answercallreq", 5},           {"disconnectcallreq", 6},     {"transfersetupreq", 7},
      {"transfercompletereq", 8},     {"conferencesetupreq", 9},    {"conferencecompletereq", 10},
      {"holdreq", 11},                {"holdretrievereq", 12},      {"datapassthroughreq", 13},
      {"cfwdallupdate", 14},          {"linekeyeventmsg", 15},      {"statuslineupdatereq", 16},
      {"setidlestatuspromptreq", 17}, {"playtonereq", 18},          {"stoptonereq", 19},
      {"selectreq", 20},              {"privacyreq", 23},           {"lineringersetreq", 24},
      {"holdreversionreq", 25},       {"lampcontrolreq", 26},       {"hlogupdate", 27},
      {"parkreq", 28},                {"dndupdate", 30},            {"talkbackreq", 31},
      {"linekeyupdate", 32},          {"bulkregisterreq", 33},      {"bulkupdate", 35},
      {"joinreq", 36},                {"notifyreq", 37},            {"pickupreq", 38},
      {"recordreq", 39},              {"monitorupdatecallreq", 40}, {"digitcodereq", 41},
      {"dndreq", 0},                  {"HOLDREQ", 0},               {"unknownreq", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    // An empty element is enough, because the type comes from the element name and not from its
    // children.
    EventBody record = decode_request(rcc(std::string("<") + c.element + "/>"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_REMOTECC_REQUEST);
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, c.type);
  }
}

TEST(CcxmlRccRequest, UnknownRequestLeavesEverySubRecordEmpty) {
  // The children are ones that known requests carry, so a reader run by mistake on an unknown
  // element would leave a trace in the fields below.
  EventBody record = decode_request(rcc("<shutdownreq><callid>x</callid><dialstring>1</dialstring></shutdownreq>"));
  ASSERT_TRUE(record);
  const rcc_request_rec_t& r = record->u.rcc_request;
  EXPECT_EQ(r.rcc_request_type, 0);
  EXPECT_STREQ(r.holdreq.dialogid.callid, "");
  EXPECT_STREQ(r.initcallreq.dialstring, "");
  // Unlike the text fields above, featuredata is a pointer, and it stays null when no passthrough
  // element is read.
  EXPECT_EQ(r.datapassthroughreq.featuredata, nullptr);
}

TEST(CcxmlRccRequest, RootWithoutRequestElementDecodesAsTypeZero) {
  for (const std::string& body : {rcc(""), rcc("  <!-- nothing -->  text "), std::string("<x-kestrava-remotecc-request/>")}) {
    SCOPED_TRACE(body);
    EventBody record = decode_request(body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_REMOTECC_REQUEST);
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, 0);
  }
}

TEST(CcxmlRccRequest, OtherRootDecodesAsAnEmptyRequest) {
  // The holdreq here would give type 11 under the expected root. Under another root it is ignored,
  // yet decoding still succeeds.
  EventBody record = decode_request("<x-kestrava-remotecc-response><holdreq><callid>x</callid></holdreq>"
                                    "</x-kestrava-remotecc-response>");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, EVT_BODY_REMOTECC_REQUEST);
  EXPECT_EQ(record->u.rcc_request.rcc_request_type, 0);
  EXPECT_STREQ(record->u.rcc_request.holdreq.dialogid.callid, "");
}

TEST(CcxmlRccRequest, LastRecognisedElementSetsTheType) {
  // The type goes to 11 for holdreq and then to 5 for answercallreq. Neither mystery element
  // resets it to 0.
  EventBody record = decode_request(rcc("<holdreq/><mystery/><answercallreq/><mystery/>"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->u.rcc_request.rcc_request_type, RCC_ANSWER_CALL_REQ);
}

TEST(CcxmlRccRequest, RepeatedKindIsReadOnceAndKeepsItsFeatureData) {
  // The holdreq in between sets type 11, and the second passthrough element must set it back to 13
  // even though its kind has been seen already.
  EventBody record = decode_request(
      rcc("<datapassthroughreq><featuredata>first</featuredata></datapassthroughreq><holdreq/>"
          "<datapassthroughreq><featuredata>second</featuredata></datapassthroughreq>"));
  ASSERT_TRUE(record);
  const rcc_request_rec_t& r = record->u.rcc_request;
  EXPECT_EQ(r.rcc_request_type, RCC_DATA_PASSTHROUGH_REQ);
  // The one reading of the body took the last featuredata; no earlier block was dropped.
  EXPECT_STREQ(r.datapassthroughreq.featuredata, "second");
}

TEST(CcxmlRccRequest, ResolvedCallFieldsStayZero) {
  // The call is named by a callid string only. The decoder does not turn it into line or call
  // numbers, so those stay zero.
  EventBody record = decode_request(rcc("<joinreq><dialogid><callid>a</callid></dialogid></joinreq>"));
  ASSERT_TRUE(record);
  const rcc_request_rec_t& r = record->u.rcc_request;
  EXPECT_EQ(r.line, 0);
  EXPECT_EQ(r.call_id, 0);
  EXPECT_EQ(r.consult_call_id, 0);
  EXPECT_EQ(r.join_call_id, 0);
}
