// The codec's envelope: kinds and types, bodies that do not parse, the status-text scratch,
// raw bodies, types without a writer, and the log lines of decoding and encoding.

#include "sipstack/src-common/ccxml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

using ::testing::HasSubstr;

TEST(Ccxml, StartAndStopDoNothing) {
  EXPECT_EQ(xmlInit(), 0);
  xmlDeInit();
  EXPECT_EQ(libxmlInitialize(), 0);
  libxmlDeInitialize();
}

TEST(Ccxml, AllocationIsZeroed) {
  auto* block = static_cast<unsigned char*>(ccAllocXML(64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  ccFreeXML(block);
  ccFreeXML(nullptr);
}

TEST(Ccxml, KindsDecodeToTheirTypes) {
  const struct {
    int kind;
    uint8_t is_request;
    const char* body;
    int32_t type;
  } cases[] = {
      {CC_SUBSCRIPTIONS_DIALOG_EXT, 0, "<dialog-info/>", EVT_BODY_DIALOG_INFO},
      {CC_SUBSCRIPTIONS_DIALOG_EXT, 1, "<dialog-info/>", EVT_BODY_DIALOG_INFO},
      {CC_SUBSCRIPTIONS_KPML_EXT, 0, "<kpml-request/>", EVT_BODY_KPML_REQUEST},
      {CC_SUBSCRIPTIONS_PRESENCE_EXT, 0, "<presence/>", EVT_BODY_PRESENCE},
      {CC_SUBSCRIPTIONS_REMOTECC_EXT, 1, "<x-kestrava-remotecc-request/>", EVT_BODY_REMOTECC_REQUEST},
      {CC_SUBSCRIPTIONS_REMOTECC_EXT, 0, "<x-kestrava-remotecc-response/>", EVT_BODY_REMOTECC_RESPONSE},
      {CC_SUBSCRIPTIONS_REMOTECC_EXT, 0, "<x-kestrava-remotecc-request/>", EVT_BODY_REMOTECC_RESPONSE},
      {CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT, 0, "<x-kestrava-remotecc-response/>", EVT_BODY_REMOTECC_RESPONSE},
      {CC_SUBSCRIPTIONS_CONFIGAPP_EXT, 0, "<device/>", EVT_BODY_CONFIGAPP},
      {CC_SUBSCRIPTIONS_MEDIA_INFO_EXT, 0, "<media_control/>", EVT_BODY_MEDIA_INFO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EventBody record = decode_body(c.kind, c.body, c.is_request);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, c.type);
    EXPECT_EQ(record->next, nullptr);
  }
}

TEST(Ccxml, UnknownKindFailsBeforeTheBodyIsRead) {
  LogCapture log;
  for (int kind : {-1, 0, 1, int{CC_SUBSCRIPTIONS_SIP_PROFILE_EXT}, int{CC_SUBSCRIPTIONS_ALARM_EXT}, 11, 1000}) {
    SCOPED_TRACE(kind);
    sip_event_body_rec_t* out = reinterpret_cast<sip_event_body_rec_t*>(0x1);
    EXPECT_EQ(xmlDecodeEventData(kind, "<dialog-info/>", 14, &out, 0), -1);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_TRUE(log.contains("SIP : ccxmlDecodeEventData : ccxmlDecodeEventData: unknown event type"));
}

TEST(Ccxml, BodiesWithoutADocumentFail) {
  LogCapture log;
  DebugFlag def(g_DEFDebug, 1);
  sip_event_body_rec_t* out = nullptr;
  EXPECT_EQ(xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, "", 0, &out, 0), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log.contains("TOVAK-SIP_TAG: ccxmlDecodeEventData: Failed to create DOM tree from the sip msgbody"));
  EXPECT_EQ(xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, nullptr, 10, &out, 0), -1);
  EXPECT_EQ(xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, "<a/>", -4, &out, 0), -1);
  EXPECT_EQ(xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, "<a/>", 4, nullptr, 0), -1);
  EXPECT_EQ(out, nullptr);
}

TEST(Ccxml, TextThatIsNoXmlDecodesToAnEmptyRecordThroughRecovery) {
  // Recovery still makes a document (without a root element) of such text.
  for (const std::string& body : {std::string("not xml at all"), std::string("   "), std::string("\xFF\xFE\x00", 3)}) {
    SCOPED_TRACE(body);
    EventBody record = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, body, 1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_REMOTECC_REQUEST);
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, 0);
  }
}

TEST(Ccxml, RecoveryBuildsATreeFromABrokenBody) {
  EventBody record =
      decode_body(CC_SUBSCRIPTIONS_DIALOG_EXT, "<dialog-info version=\"5\" entity=\"sip:a\"><dialog id=\"1\"><state>early");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->u.dialog_info.version, 5);
  EXPECT_EQ(record->u.dialog_info.dialog_count, 1);
  EXPECT_EQ(record->u.dialog_info.first_dialog.state, 2);
}

TEST(Ccxml, LengthBoundsTheBody) {
  const std::string body = "<media_control><picture_fast_update/></media_control><trailing>";
  EventBody record = decode_body(CC_SUBSCRIPTIONS_MEDIA_INFO_EXT, body.substr(0, body.find("<trailing>")));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->u.media_info.fast_update_seen, 1);
}

TEST(Ccxml, ParseErrorsGoToTheStackLog) {
  LogCapture log;
  DebugFlag messages(SipDebugMessage, 1);
  EventBody record = decode_body(CC_SUBSCRIPTIONS_MEDIA_INFO_EXT, "<media_control><a></b></media_control>");
  ASSERT_TRUE(record);
  EXPECT_TRUE(log.contains("TOVAK-SIP_TAG: ccxmlDecodeEventData: line 1:"));
}

TEST(Ccxml, AnotherModulesErrorHandlerIsRestoredAfterDecoding) {
  static int calls = 0;
  xmlStructuredErrorFunc mine = [](void*, xmlError*) { ++calls; };
  xmlSetStructuredErrorFunc(&calls, mine);
  EventBody record = decode_body(CC_SUBSCRIPTIONS_MEDIA_INFO_EXT, "<media_control><a></b></media_control>");
  ASSERT_TRUE(record);
  EXPECT_EQ(calls, 0);  // the body's errors went to the stack's log
  EXPECT_EQ(xmlStructuredError, mine);
  EXPECT_EQ(xmlStructuredErrorContext, &calls);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TEST(Ccxml, DecodeLogLines) {
  LogCapture log;
  DebugFlag messages(SipDebugMessage, 1);
  DebugFlag task(SipDebugTask, 1);
  EventBody record =
      decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, "<x-kestrava-remotecc-request><holdreq/></x-kestrava-remotecc-request>", 1);
  ASSERT_TRUE(record);
  EXPECT_TRUE(log.contains("TOVAK-SIP_SUB: xmlDecodeEventData: Decode event data: entered,"));
  EXPECT_TRUE(log.contains("TOVAK-SIP_TAG: ccxmlDecodeEventData: DOM tree created successfully"));
  EXPECT_TRUE(log.contains("TOVAK-SIP_REG: ccxmlDecodeEventData: child node : holdreq"));
}

TEST(Ccxml, StatusTextScratchIsClearedAtEveryDecode) {
  EventBody status = decode_body(
      CC_SUBSCRIPTIONS_REMOTECC_EXT,
      "<x-kestrava-remotecc-request><statuslineupdatereq><statustext>Parked at 7001</statustext>"
      "</statuslineupdatereq></x-kestrava-remotecc-request>",
      1);
  ASSERT_TRUE(status);
  EXPECT_STREQ(status->u.rcc_request.statuslineupdatereq.statustext, "Parked at 7001");
  EXPECT_STREQ(offenderText, "Parked at 7001");

  EventBody hold =
      decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, "<x-kestrava-remotecc-request><holdreq/></x-kestrava-remotecc-request>", 1);
  ASSERT_TRUE(hold);
  EXPECT_STREQ(offenderText, "");

  // A status-line request that is not the first request element finds no earlier text.
  EventBody second = decode_body(
      CC_SUBSCRIPTIONS_REMOTECC_EXT,
      "<x-kestrava-remotecc-request><holdreq/><statuslineupdatereq><statustext>New</statustext>"
      "</statuslineupdatereq></x-kestrava-remotecc-request>",
      1);
  ASSERT_TRUE(second);
  EXPECT_STREQ(second->u.rcc_request.statuslineupdatereq.statustext, "");
}

TEST(Ccxml, StatusTextIsTakenFromTheFirstStatustextOfTheBody) {
  EventBody record = decode_body(
      CC_SUBSCRIPTIONS_REMOTECC_EXT,
      "<x-kestrava-remotecc-request><statuslineupdatereq><action>x</action></statuslineupdatereq><!-- "
      "<statustext>from a comment</statustext> --><statustext>real</statustext></x-kestrava-remotecc-request>",
      1);
  ASSERT_TRUE(record);
  EXPECT_STREQ(offenderText, "from a comment");
  EXPECT_STREQ(record->u.rcc_request.statuslineupdatereq.statustext, "from a comment");
}

TEST(Ccxml, RawBodiesAreCopiedAsTheyAre) {
  const struct {
    int32_t type;
    std::string data;
  } cases[] = {
      {EVT_BODY_REMOTECC_CM_RAW, "<menu><item>not parsed & not checked</menu>"},
      {EVT_BODY_ALARM_RAW, "alarm text"},
      {EVT_BODY_ALARM_RAW, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EventBody record = new_body(c.type);
    record->u.raw.length = static_cast<uint32_t>(c.data.size());
    record->u.raw.data = static_cast<char*>(zpr_malloc(c.data.size() + 1));
    memcpy(record->u.raw.data, c.data.c_str(), c.data.size() + 1);
    EXPECT_EQ(encode_body(*record).value_or("<null>"), c.data);
  }
  EventBody missing = new_body(EVT_BODY_REMOTECC_CM_RAW);
  missing->u.raw.length = 5;
  EXPECT_FALSE(encode_body(*missing));
}

TEST(Ccxml, TypesWithoutAWriterEncodeToNull) {
  LogCapture log;
  DebugFlag task(SipDebugTask, 1);
  for (int32_t type : {int32_t{EVT_BODY_INVALID}, int32_t{EVT_BODY_CONFIGAPP}, int32_t{EVT_BODY_MEDIA_INFO}, 11, -3}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(encode_body(*new_body(type)));
  }
  EXPECT_TRUE(log.contains("TOVAK-SIP_SUB: ccxmlEncodeEventData:  Data type not supported!"));
  EXPECT_EQ(xmlEncodeEventData(nullptr), nullptr);
  EXPECT_EQ(libxmlEncodeEventData(nullptr, nullptr), nullptr);
}

TEST(Ccxml, EncodedBodiesAreLoggedWhole) {
  LogCapture log;
  DebugFlag def(g_DEFDebug, 1);
  EventBody record = new_body(EVT_BODY_PRESENCE);
  set_field(record->u.presence.entity, "4101@cm1.cluster.example");
  ASSERT_TRUE(encode_body(*record));
  EXPECT_TRUE(log.contains("TOVAK-SIP_REG: xmlEncodeEventData: returned content after encoding:\n<?xml"));
  EXPECT_TRUE(log.contains("entity=\"sip:4101@cm1.cluster.example\""));
}

TEST(Ccxml, FreeEventDataReleasesAList) {
  // A request with bulk-update contacts and a raw body behind it.
  const std::string body =
      "<x-kestrava-remotecc-request><bulkupdate><contact/><contact/></bulkupdate></x-kestrava-remotecc-request>";
  sip_event_body_rec_t* response = nullptr;
  ASSERT_EQ(xmlDecodeEventData(CC_SUBSCRIPTIONS_REMOTECC_EXT, body.c_str(), static_cast<int>(body.size()), &response, 1),
            0);
  EXPECT_EQ(response->u.rcc_request.bulkupdate_list.count, 2);
  auto* raw = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  raw->type = EVT_BODY_REMOTECC_CM_RAW;
  raw->u.raw.data = static_cast<char*>(zpr_calloc(4, 1));
  raw->u.raw.length = 3;
  response->next = raw;
  free_event_data(response);
  free_event_data(nullptr);
}
