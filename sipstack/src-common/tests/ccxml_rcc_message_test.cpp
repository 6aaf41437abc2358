// Remote-call-control messages: the four request writers and the response writer (exact
// text), the received options indication, and the server's responses and answers to the
// options indication.

#include "sipstack/src-common/ccxml_rcc_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The options indication as the REGISTER builder fills it.
EventBody options_record() {
  // The body type chooses the union member that may be used; for a request that is rcc_request.
  // The request type set below then chooses the writer.
  EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
  rcc_request_rec_t& r = record->u.rcc_request;
  r.rcc_request_type = RCC_OPTIONS_IND;
  rcc_optionsind_t& o = r.optionsind;
  // Becomes the max attribute of the combine element. The unot and sub fields are left unset, so
  // the golden text shows them as empty elements.
  o.max = 6;
  set_field(o.dialog1.usage, "hook status");
  set_field(o.dialog2.usage, "shared line");
  set_field(o.presence.usage, "blf speed dial");
  set_field(o.bfcp, "No");
  // Unlike the other texts, this one decides whether its element is written at all; a later test
  // empties it to show that.
  set_field(o.join_dxfer_policy, "same-line-same-appearance");
  return record;
}

// Sample response shared by the golden text and the round trip. The fields of the options part are
// left unset, and each test adds the ones it wants to see.
EventBody response_record() {
  EventBody record = new_body(EVT_BODY_REMOTECC_RESPONSE);
  rcc_response_t& r = record->u.rcc_response;
  r.code = 200;
  set_field(r.reason, "OK");
  r.applicationid = 7;
  // Chosen above 2147483647, so a signed conversion in the writer or the reader would show up as a
  // wrong number.
  r.transactionid = 4000000000u;
  // Written as "StationSequenceLast" and read back from that text as 2.
  r.stationsequence = 2;
  r.displaypriority = 2;
  r.appinstance = 1;
  r.linenumber = 1;
  r.routingid = 11;
  r.confid = 12;
  set_field(r.callid, "7f3c1a00@192.0.2.10");
  return record;
}

EventBody softkey_record() {
  EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
  rcc_request_rec_t& r = record->u.rcc_request;
  // This is the type for an event the phone sends. The same text read back gets
  // RCC_SOFTKEY_EVENT_MSG instead, so the two must not be treated as interchangeable.
  r.rcc_request_type = RCC_SOFTKEY_EVENT_MSG_SENT;
  rcc_softkeyeventmsg_t& s = r.softkeyeventmsg;
  set_field(s.softkeyevent, "Park");
  set_field(s.dialogid.callid, "d1@192.0.2.44");
  set_field(s.dialogid.localtag, "dl");
  set_field(s.dialogid.remotetag, "dr");
  s.linenumber = 1;
  // Only the call id of the consultation dialog is set, and the join dialog is left out
  // completely, to show how partly and wholly empty dialogs are written.
  set_field(s.consultdialogid.callid, "c1@192.0.2.44");
  // The value 1 is written as "implicit".
  s.eventdata.invocationtype = 1;
  s.softkeyid = 9;
  s.applicationid = 3;
  return record;
}

}  // namespace

TEST(CcxmlRccMessage, OptionsIndicationGoldenText) {
  // The whole text is compared, so element order, the indent of two blanks per level and the
  // missing line break at the end are all part of the expected result. A null result appears as
  // "<null>" in the failure message instead of stopping the test.
  EXPECT_EQ(encode_body(*options_record()).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<x-kestrava-remotecc-request>\n"
            "  <optionsind>\n"
            "    <combine max=\"6\">\n"
            "      <remotecc>\n"
            "        <status/>\n"
            "      </remotecc>\n"
            "      <service-control/>\n"
            "    </combine>\n"
            "    <dialog usage=\"hook status\">\n"
            "      <unot/>\n"
            "      <sub/>\n"
            "    </dialog>\n"
            "    <dialog usage=\"shared line\">\n"
            "      <unot/>\n"
            "      <sub/>\n"
            "    </dialog>\n"
            "    <presence usage=\"blf speed dial\">\n"
            "      <unot/>\n"
            "      <sub/>\n"
            "    </presence>\n"
            "    <joinreq/>\n"
            "    <cfwdall-anyline/>\n"
            "    <coaching/>\n"
            "    <join-dxfer-policy>same-line-same-appearance</join-dxfer-policy>\n"
            "    <oosalarm/>\n"
            "    <bfcp>No</bfcp>\n"
            "  </optionsind>\n"
            "</x-kestrava-remotecc-request>");
}

// Two elements of the options indication depend on the record: the join policy, which needs a
// text, and the mobility refresh, which appears for the value 1. Elements such as joinreq are
// written even when their fields are empty.
TEST(CcxmlRccMessage, OptionsIndicationOptionalElements) {
  LogCapture log;
  // The log line about the mobility refresh is expected only with this flag raised, so it is set
  // before the first encoding.
  DebugFlag def(g_DEFDebug, 1);
  EventBody record = options_record();
  rcc_optionsind_t& o = record->u.rcc_request.optionsind;
  o.join_dxfer_policy[0] = '\0';
  // The value 2 reaches the check and is logged, but no element follows from it.
  o.mobility_refresh = 2;
  std::string text = encode_body(*record).value_or("");
  EXPECT_THAT(text, Not(HasSubstr("join-dxfer-policy")));
  EXPECT_THAT(text, HasSubstr("<joinreq/>"));
  EXPECT_THAT(text, HasSubstr("<coaching/>"));
  EXPECT_THAT(text, Not(HasSubstr("mobile-connect-status-refresh")));
  EXPECT_TRUE(log.contains("TOVAK-SIP_REG: frame_rcc_options_ind: frame_rcc_options_ind_msg: check mobility refresh 2"));
  // The reference still points into the same record, so the second encoding differs from the first
  // by this field alone.
  o.mobility_refresh = 1;
  text = encode_body(*record).value_or("");
  // The match includes the neighbouring lines, which fixes the position as well: after bfcp, as
  // the last child of optionsind.
  EXPECT_THAT(text, HasSubstr("    <bfcp>No</bfcp>\n    <mobile-connect-status-refresh/>\n  </optionsind>"));
}

TEST(CcxmlRccMessage, LineKeyEventGoldenText) {
  EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
  rcc_request_rec_t& r = record->u.rcc_request;
  r.rcc_request_type = RCC_LINEKEY_EVENT_MSG;
  // Codes become words in the text: event 1 is "speeddial" and status 1 is "on".
  r.linekeyeventmsg.linekeyevent = 1;
  r.linekeyeventmsg.status = 1;
  set_field(r.linekeyeventmsg.dialogid.callid, "c@192.0.2.44");
  // The remote tag stays unset on purpose; the writer must then give an empty remotetag element
  // and not leave it out.
  set_field(r.linekeyeventmsg.dialogid.localtag, "l");
  r.linekeyeventmsg.linekeynumber = 4;
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<x-kestrava-remotecc-request>\n"
            "  <linekeyeventmsg>\n"
            "    <linekeyevent>speeddial</linekeyevent>\n"
            "    <status>on</status>\n"
            "    <dialogid>\n"
            "      <callid>c@192.0.2.44</callid>\n"
            "      <localtag>l</localtag>\n"
            "      <remotetag/>\n"
            "    </dialogid>\n"
            "    <linekeynumber>4</linekeynumber>\n"
            "  </linekeyeventmsg>\n"
            "</x-kestrava-remotecc-request>");
  // A second pair of codes on the same record: 5 gives "privacy" and status 0 gives "off".
  r.linekeyeventmsg.linekeyevent = 5;
  r.linekeyeventmsg.status = 0;
  const std::string text = encode_body(*record).value_or("");
  EXPECT_THAT(text, HasSubstr("<linekeyevent>privacy</linekeyevent>"));
  EXPECT_THAT(text, HasSubstr("<status>off</status>"));
}

TEST(CcxmlRccMessage, DataPassThroughGoldenText) {
  EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
  rcc_request_rec_t& r = record->u.rcc_request;
  r.rcc_request_type = RCC_DATA_PASSTHROUGH_REQ;
  rcc_datapassthroughreq_t& d = r.datapassthroughreq;
  d.applicationid = 7;
  d.transactionid = 4000000000u;
  // Both 7 here and 2 in the response are written as "StationSequenceLast". Since the reader turns
  // that text into 2, a 7 doesn't come back as 7.
  d.stationsequence = 7;
  d.displaypriority = 2;
  d.appinstance = 1;
  // Like the transaction id, this exceeds the signed 32-bit range and would be printed as a
  // negative number if it were formatted as signed.
  d.routingid = 3000000000u;
  d.confid = 12;
  // No feature data was set, and the expected text has no featuredata element, not even an empty
  // one.
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<x-kestrava-remotecc-request>\n"
            "  <datapassthroughreq>\n"
            "    <applicationid>7</applicationid>\n"
            "    <transactionid>4000000000</transactionid>\n"
            "    <stationsequence>StationSequenceLast</stationsequence>\n"
            "    <displaypriority>2</displaypriority>\n"
            "    <appinstance>1</appinstance>\n"
            "    <routingid>3000000000</routingid>\n"
            "    <confid>12</confid>\n"
            "  </datapassthroughreq>\n"
            "</x-kestrava-remotecc-request>");
}

TEST(CcxmlRccMessage, SoftkeyEventGoldenText) {
  // Numbers are written even when they are 0, as participantnum shows, and an unset state becomes
  // "false", while empty texts turn into empty elements. The user data, softkey id and application
  // id belong inside eventdata, after the invocation type.
  EXPECT_EQ(encode_body(*softkey_record()).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<x-kestrava-remotecc-request>\n"
            "  <softkeyeventmsg>\n"
            "    <softkeyevent>Park</softkeyevent>\n"
            "    <dialogid>\n"
            "      <callid>d1@192.0.2.44</callid>\n"
            "      <localtag>dl</localtag>\n"
            "      <remotetag>dr</remotetag>\n"
            "    </dialogid>\n"
            "    <linenumber>1</linenumber>\n"
            "    <participantnum>0</participantnum>\n"
            "    <consultdialogid>\n"
            "      <callid>c1@192.0.2.44</callid>\n"
            "      <localtag/>\n"
            "      <remotetag/>\n"
            "    </consultdialogid>\n"
            "    <state>false</state>\n"
            "    <joindialogid>\n"
            "      <callid/>\n"
            "      <localtag/>\n"
            "      <remotetag/>\n"
            "    </joindialogid>\n"
            "    <eventdata>\n"
            "      <invocationtype>implicit</invocationtype>\n"
            "      <userdata/>\n"
            "      <softkeyid>9</softkeyid>\n"
            "      <applicationid>3</applicationid>\n"
            "    </eventdata>\n"
            "  </softkeyeventmsg>\n"
            "</x-kestrava-remotecc-request>");
}

// The dialog lines depend on two things: the message debug flag, which is on throughout, and the
// call id of the request, which changes between the two encodings.
TEST(CcxmlRccMessage, SoftkeyEventLogsItsDialogsWhenTheCallIsKnown) {
  LogCapture log;
  DebugFlag messages(SipDebugMessage, 1);
  EventBody record = softkey_record();
  ASSERT_TRUE(encode_body(*record));
  // This has to be checked before the second encoding. The capture keeps collecting, so afterwards
  // the text would be found.
  EXPECT_FALSE(log.contains("Dialogid: callid="));
  // With a call id set, the same record now logs its dialogs. Nothing else about it has changed.
  record->u.rcc_request.call_id = 2;
  ASSERT_TRUE(encode_body(*record));
  EXPECT_TRUE(log.contains("SIP : ccxmlEncodeEventData : Dialogid: callid=d1@192.0.2.44, localtag=dl, remotetag=dr"));
  // The unset tags of the consultation dialog are logged as empty values, with the label still in
  // place.
  EXPECT_TRUE(log.contains("SIP : ccxmlEncodeEventData : Consultative Dialogid: callid=c1@192.0.2.44, localtag=, "
                           "remotetag="));
}

TEST(CcxmlRccMessage, RequestKindsThePhoneNeverSendsEncodeToNull) {
  LogCapture log;
  DebugFlag task(SipDebugTask, 1);
  // The list mixes 0, which the reader reports when it finds no request, 1, which it gives to a
  // received options indication, several other kinds, and -1 as a value that is no kind at all.
  for (int32_t type : {0, 1, 11, 14, 22, 29, 35, 41, 42, -1}) {
    SCOPED_TRACE(type);
    EventBody record = new_body(EVT_BODY_REMOTECC_REQUEST);
    record->u.rcc_request.rcc_request_type = type;
    // The result must be null, not an empty or half-written document.
    EXPECT_FALSE(encode_body(*record));
  }
  // The log is examined once, after the whole list. The two blanks after the function name are
  // part of the message.
  EXPECT_TRUE(log.contains("TOVAK-SIP_SUB: ccxmlEncodeEventData:  rcc request type not supported!"));
}

TEST(CcxmlRccMessage, ResponseGoldenText) {
  EventBody record = response_record();
  rcc_response_t& r = record->u.rcc_response;
  // Fills a part of the options block only. The unset presence usage must still appear as an empty
  // attribute, and unset texts as empty elements.
  r.max = 6;
  set_field(r.dialog_usage, "hook status");
  set_field(r.dialog_unot, "on");
  // The options block is named options_ind inside a response, with an underscore, while the
  // request calls it optionsind. The writer and the reader of each body must keep to their own
  // spelling.
  EXPECT_EQ(encode_body(*record).value_or("<null>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<x-kestrava-remotecc-response>\n"
            "  <response>\n"
            "    <code>200</code>\n"
            "    <reason>OK</reason>\n"
            "    <applicationid>7</applicationid>\n"
            "    <transactionid>4000000000</transactionid>\n"
            "    <stationsequence>StationSequenceLast</stationsequence>\n"
            "    <displaypriority>2</displaypriority>\n"
            "    <appinstance>1</appinstance>\n"
            "    <linenumber>1</linenumber>\n"
            "    <routingid>11</routingid>\n"
            "    <confid>12</confid>\n"
            "    <callid>7f3c1a00@192.0.2.10</callid>\n"
            "    <options_ind>\n"
            "      <combine max=\"6\">\n"
            "        <remotecc>\n"
            "          <status/>\n"
            "        </remotecc>\n"
            "        <service-control/>\n"
            "      </combine>\n"
            "      <dialog usage=\"hook status\">\n"
            "        <unot>on</unot>\n"
            "        <sub/>\n"
            "      </dialog>\n"
            "      <presence usage=\"\">\n"
            "        <unot/>\n"
            "        <sub/>\n"
            "      </presence>\n"
            "    </options_ind>\n"
            "  </response>\n"
            "</x-kestrava-remotecc-response>");
}

// Puts markup characters into text and attribute fields, writes the response and reads it again.
// Each field must come back exactly as it was set, and none of them may change its neighbours.
TEST(CcxmlRccMessage, ResponseRoundTripsWithHostileValues) {
  EventBody record = response_record();
  rcc_response_t& r = record->u.rcc_response;
  // Contains the five characters that XML reserves, then a closing tag and a second code element.
  // If they were written unescaped, the reason would end early and a code of 500 would follow the
  // real one; the check for 200 below covers that.
  set_field(r.reason, "a&b<c>\"d'e</reason><code>500</code>");
  set_field(r.callid, "]]><evil/>");
  set_field(r.status, "<on>");
  // The field holds five characters that look like an entity. The writer has to escape the
  // ampersand again, otherwise the reader would return a single "&".
  set_field(r.service_control, "&amp;");
  // This one goes into an attribute. An unescaped quote would end the usage value and begin a
  // second usage attribute, which is not well-formed.
  set_field(r.dialog_usage, "\" usage=\"x");
  set_field(r.presence_unot, "'");
  const std::string text = encode_body(*record).value_or("");
  // Looks at the written text itself, so markup that slipped through is noticed even if the reader
  // were to tolerate it.
  EXPECT_THAT(text, Not(HasSubstr("<evil/>")));
  EventBody back = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, text, 0);
  ASSERT_TRUE(back);
  // The union member read below is valid only for this body type, so a different type must stop
  // the test here.
  ASSERT_EQ(back->type, EVT_BODY_REMOTECC_RESPONSE);
  const rcc_response_t& b = back->u.rcc_response;
  EXPECT_EQ(b.code, 200);
  // Compared with the field of the original record and not with a repeated literal, so both
  // records have to stay alive until the end.
  EXPECT_STREQ(b.reason, r.reason);
  EXPECT_EQ(b.applicationid, 7);
  EXPECT_EQ(b.transactionid, 4000000000u);
  EXPECT_EQ(b.stationsequence, 2);
  EXPECT_EQ(b.displaypriority, 2);
  EXPECT_EQ(b.appinstance, 1);
  EXPECT_EQ(b.linenumber, 1);
  EXPECT_EQ(b.routingid, 11u);
  EXPECT_EQ(b.confid, 12u);
  EXPECT_STREQ(b.callid, r.callid);
  EXPECT_STREQ(b.status, r.status);
  EXPECT_STREQ(b.service_control, r.service_control);
  EXPECT_STREQ(b.dialog_usage, r.dialog_usage);
  EXPECT_STREQ(b.presence_unot, r.presence_unot);
}

TEST(CcxmlRccMessage, SoftkeyAndLineKeyEventsRoundTripWithHostileValues) {
  EventBody record = softkey_record();
  rcc_softkeyeventmsg_t& s = record->u.rcc_request.softkeyeventmsg;
  // The closing tag in the middle would end the softkeyevent element early if it were not escaped.
  set_field(s.softkeyevent, "Park</softkeyevent><x>");
  set_field(s.dialogid.callid, "a&b<c>\"d'e@192.0.2.1");
  // Left unescaped, this would open an XML comment, and the rest of the document would disappear
  // into it.
  set_field(s.joindialogid.remotetag, "<!--");
  // Must come back as these four characters and not as "<".
  set_field(s.eventdata.userdata, "&lt;");
  const std::string text = encode_body(*record).value_or("");
  EventBody back = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, text, 1);
  ASSERT_TRUE(back);
  // The record was written with the type for sent events, but the text doesn't carry that
  // difference, so reading gives the plain event type.
  EXPECT_EQ(back->u.rcc_request.rcc_request_type, RCC_SOFTKEY_EVENT_MSG);
  const rcc_softkeyeventmsg_t& b = back->u.rcc_request.softkeyeventmsg;
  EXPECT_STREQ(b.softkeyevent, s.softkeyevent);
  EXPECT_STREQ(b.dialogid.callid, s.dialogid.callid);
  EXPECT_STREQ(b.joindialogid.remotetag, s.joindialogid.remotetag);
  EXPECT_STREQ(b.eventdata.userdata, s.eventdata.userdata);
  // In the written text this id is a child of eventdata; the line request tests cover the layout
  // where it stands beside it.
  EXPECT_EQ(b.softkeyid, 9);
  EXPECT_EQ(b.applicationid, 3);
  // Written formatted, the event data's direct text is white space: implicit.
  EXPECT_EQ(b.eventdata.invocationtype, 1);
}

// Sets the fields of both dialogs and of the presence block to texts that differ, writes the
// indication with the phone's own layout and reads it back. A mix-up between the two dialogs would
// show at once.
TEST(CcxmlRccMessage, WrittenOptionsIndicationReadsBackWithBothDialogs) {
  EventBody record = options_record();
  rcc_optionsind_t& o = record->u.rcc_request.optionsind;
  // The two dialogs get opposite values, on and off against off and on, so that exchanged fields
  // can't pass unnoticed.
  set_field(o.dialog1.unot, "on");
  set_field(o.dialog1.sub, "off");
  set_field(o.dialog2.unot, "off");
  set_field(o.dialog2.sub, "on");
  set_field(o.presence.unot, "u");
  set_field(o.presence.sub, "s");
  set_field(o.joinreq, "on");
  set_field(o.coaching, "c");
  const std::string text = encode_body(*record).value_or("");
  // The stack's own formatted body: the first dialog comes from the element before the second.
  EventBody back = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, text, 1);
  ASSERT_TRUE(back);
  // Not the type the record was written with: a received options indication is reported under this
  // request type.
  EXPECT_EQ(back->u.rcc_request.rcc_request_type, RCC_INITIATE_CALL_REQ);
  const rcc_optionsind_t& b = back->u.rcc_request.optionsind;
  EXPECT_EQ(b.max, 6);
  EXPECT_STREQ(b.dialog1.usage, "hook status");
  EXPECT_STREQ(b.dialog1.unot, "on");
  EXPECT_STREQ(b.dialog1.sub, "off");
  EXPECT_STREQ(b.dialog2.usage, "shared line");
  EXPECT_STREQ(b.dialog2.unot, "off");
  EXPECT_STREQ(b.dialog2.sub, "on");
  EXPECT_STREQ(b.presence.usage, "blf speed dial");
  EXPECT_STREQ(b.presence.unot, "u");
  EXPECT_STREQ(b.presence.sub, "s");
  // A joinreq with a value is written as an element with text; the golden text shows the empty
  // form for an unset field.
  EXPECT_STREQ(b.joinreq, "on");
  EXPECT_STREQ(b.coaching, "c");
  EXPECT_STREQ(b.join_dxfer_policy, "same-line-same-appearance");
  EXPECT_STREQ(b.bfcp, "");  // "bfcp" is not read
  EXPECT_STREQ(b.status, "");  // read only directly under "optionsind"
}

TEST(CcxmlRccMessage, ReceivedOptionsIndicationCases) {
  // The inner text holds only the children of optionsind, since the loop adds the elements around
  // them. The checks can't capture anything, so their expected values are written out.
  const struct {
    const char* name;
    std::string inner;
    void (*check)(const rcc_optionsind_t&);
  } cases[] = {
      {"compact dialogs back to back",
       "<dialog usage=\"hook status\"><unot>on</unot><sub>off</sub></dialog><dialog usage=\"shared line\"><unot>"
       "u2</unot><sub>s2</sub></dialog>",
       [](const rcc_optionsind_t& o) {
         // With no white space between the two elements, the first dialog is the direct
         // predecessor of the second, and its usage, unot and sub are taken from there.
         EXPECT_STREQ(o.dialog1.usage, "hook status");
         EXPECT_STREQ(o.dialog1.unot, "on");
         EXPECT_STREQ(o.dialog1.sub, "off");
         EXPECT_STREQ(o.dialog2.usage, "shared line");
         EXPECT_STREQ(o.dialog2.unot, "u2");
         EXPECT_STREQ(o.dialog2.sub, "s2");
       }},
      {"first dialog as the parent's first child leaves the first dialog untouched",
       "<dialog usage=\"hook status\"><unot>on</unot><sub>off</sub></dialog>",
       [](const rcc_optionsind_t& o) {
         // A single dialog fills dialog2, not dialog1. The first slot is filled from the element
         // in front of a dialog, and here there is none, so it stays empty.
         EXPECT_STREQ(o.dialog1.usage, "");
         EXPECT_STREQ(o.dialog1.unot, "");
         EXPECT_STREQ(o.dialog2.usage, "hook status");
         EXPECT_STREQ(o.dialog2.unot, "on");
       }},
      {"status directly under optionsind, others by name",
       "<status>on</status><combine max=\"4\"><remotecc><status>no</status></remotecc>"
       "<service-control>on</service-control></combine><cfwdall-anyline>on</cfwdall-anyline>"
       "<oosalarm>on</oosalarm><rpid-orig-called>on</rpid-orig-called><x-kestrava-number>on</x-kestrava-number>",
       [](const rcc_optionsind_t& o) {
         // The nested status with the text "no" comes later in the body but must not overwrite
         // this value, because its parent is remotecc and not optionsind.
         EXPECT_STREQ(o.status, "on");
         EXPECT_EQ(o.max, 4);
         // In contrast to status, service-control is accepted although it sits one level down,
         // inside combine.
         EXPECT_STREQ(o.service_control, "on");
         EXPECT_STREQ(o.cfwdall_anyline, "on");
         EXPECT_STREQ(o.oosalarm, "on");
         EXPECT_STREQ(o.rpid_orig_called, "on");
         // Filled from the x-kestrava-number element.
         EXPECT_STREQ(o.number, "on");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT,
                                   "<x-kestrava-remotecc-request><optionsind>" + c.inner +
                                       "</optionsind></x-kestrava-remotecc-request>",
                                   1);
    ASSERT_TRUE(record);
    // Same request type that the round trip above finds for a written indication, given here as
    // its number.
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, 1);
    c.check(record->u.rcc_request.optionsind);
  }
}

TEST(CcxmlRccMessage, ServerResponseToARefer) {
  EventBody record = decode_body(
      CC_SUBSCRIPTIONS_REMOTECC_EXT,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-remotecc-response>\n  <response>\n"
      "    <code>202</code>\n    <reason>Accepted</reason>\n    <applicationid>0</applicationid>\n"
      "    <transactionid>81</transactionid>\n    <stationsequence>StationSequenceMore</stationsequence>\n"
      "    <linenumber>2</linenumber>\n    <callid>a1@192.0.2.10</callid>\n  </response>\n"
      "  <code>500</code>\n</x-kestrava-remotecc-response>",
      0);
  ASSERT_TRUE(record);
  // The event name is the same as for requests; the response root together with the last argument
  // 0 leads to a response record.
  EXPECT_EQ(record->type, EVT_BODY_REMOTECC_RESPONSE);
  const rcc_response_t& r = record->u.rcc_response;
  EXPECT_EQ(r.code, 202);  // a code outside "response" is not read
  EXPECT_STREQ(r.reason, "Accepted");
  EXPECT_EQ(r.transactionid, 81u);
  // "StationSequenceMore" gives 1, the counterpart to the 2 of "StationSequenceLast".
  EXPECT_EQ(r.stationsequence, 1);
  EXPECT_EQ(r.linenumber, 2);
  EXPECT_STREQ(r.callid, "a1@192.0.2.10");
}

TEST(CcxmlRccMessage, ResponseCodeOutsideResponseIsNotRead) {
  EventBody record = decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT,
                                 "<x-kestrava-remotecc-response><code>200</code></x-kestrava-remotecc-response>", 0);
  // The response root is enough to get a record, even with no response element inside it.
  ASSERT_TRUE(record);
  // The stray 200 is ignored and the field keeps 0, so a code of 0 can mean that the server sent
  // none in the expected place.
  EXPECT_EQ(record->u.rcc_response.code, 0);
}

// Decodes the answer to an options indication, where markers and flags are derived from what the
// server returned. A marker needs both a unot element and, beyond the first slot, a usage text
// that matches exactly.
TEST(CcxmlRccMessage, OptionsIndicationAnswers) {
  const struct {
    const char* name;
    std::string options;
    // A dialog with a unot sets the first slot whatever its usage, as the row with the trailing
    // blank shows. "hook status" adds the second slot, and "shared line" with "blf speed dial"
    // adds the third and fourth.
    const char* markers[4];
    // The last row sets this flag with an empty bfcp element; b2bconf is found there below an
    // unrelated element and has the text "on".
    uint8_t bfcp;
    uint8_t b2bconf;
  } cases[] = {
      {"hook status answered with unot",
       "<dialog usage=\"hook status\"><unot>on</unot></dialog>", {"unot", "unot", "", ""}, 0, 0},
      {"usage with a trailing blank sets no marker",
       "<dialog usage=\"hook status \"><unot>on</unot></dialog>", {"unot", "", "", ""}, 0, 0},
      {"shared line and busy-lamp speed dial",
       "<dialog usage=\"shared line\"><unot>on</unot></dialog><presence usage=\"blf speed dial\"><unot>on</unot>"
       "</presence>",
       {"unot", "", "unot", "unot"}, 0, 0},
      {"usage without unot sets nothing",
       "<dialog usage=\"hook status\"><sub>on</sub></dialog>", {"", "", "", ""}, 0, 0},
      {"bfcp and b2bconf flags", "<bfcp/><x><b2bconf>on</b2bconf></x>", {"", "", "", ""}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate event name selects this kind of decoding, and the last argument is left to its
    // default.
    EventBody record = decode_body(CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT,
                                   "<x-kestrava-remotecc-response><response><code>200</code><options_ind>" +
                                       c.options + "</options_ind></response></x-kestrava-remotecc-response>");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, EVT_BODY_REMOTECC_RESPONSE);
    // The body type is the ordinary response type, yet the data is read through another union
    // member. The type alone therefore doesn't tell which member to use; the event the body was
    // decoded for does.
    const rcc_optionsind_resp_t& a = record->u.rcc_optionsind_resp;
    // The slot number is added to the message because the trace names only the row.
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(a.markers[i], c.markers[i]) << "marker " << i;
    EXPECT_EQ(a.bfcp, c.bfcp);
    EXPECT_EQ(a.b2bconf, c.b2bconf);
    // The ordinary response fields are decoded as well and are kept in a nested response, next to
    // the markers.
    EXPECT_EQ(a.response.code, 200);
  }
}

TEST(CcxmlRccMessage, OptionsIndicationAnswerKeepsTheUnotTexts) {
  EventBody record = decode_body(
      CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT,
      "<x-kestrava-remotecc-response><response><code>200</code><options_ind><combine max=\"6\"><remotecc><status>"
      "on</status></remotecc><service-control>on</service-control></combine><dialog usage=\"hook status\"><unot>on"
      "</unot><sub>off</sub></dialog><presence usage=\"blf speed dial\"><unot>on</unot><sub>on</sub></presence>"
      "</options_ind></response></x-kestrava-remotecc-response>");
  ASSERT_TRUE(record);
  // The markers only hold the word "unot". The texts the server actually sent have to be looked up
  // in this nested response.
  const rcc_response_t& r = record->u.rcc_optionsind_resp.response;
  EXPECT_EQ(r.max, 6);
  // Here status is read from inside combine and remotecc, where the response writer also puts it.
  // The options indication reader takes it only directly under optionsind, so the two rules must
  // be kept apart.
  EXPECT_STREQ(r.status, "on");
  EXPECT_STREQ(r.service_control, "on");
  EXPECT_STREQ(r.dialog_usage, "hook status");
  EXPECT_STREQ(r.dialog_unot, "on");
  // The sub text is kept too, although a sub without a unot sets no marker in the table above.
  EXPECT_STREQ(r.dialog_sub, "off");
  // Dialog and presence have separate fields, so both usages of one answer are kept side by side.
  EXPECT_STREQ(r.presence_usage, "blf speed dial");
  EXPECT_STREQ(r.presence_unot, "on");
  EXPECT_STREQ(r.presence_sub, "on");
}
