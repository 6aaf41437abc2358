// Remote-call-control call requests: one server request of every call kind, with the fields
// its reader fills, and the readers' edge cases (dial-string un-escaping, parents, tones).

#include "sipstack/src-common/ccxml_rcc_call_request.h"

#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

namespace {

// Decodes remote-call-control requests and checks which fields each reader fills. A case wraps its
// inner XML with rcc(), passes it through decode_request() and hands the record to its own check
// function. The first table has one request of each kind, and the second puts readers into unusual
// situations, often with several requests in one body. There the readers turn out to work on the
// whole body and not just on their own element, while the request type is that of the last
// request. The final test reads the decoded fields from the log.
std::string rcc(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-remotecc-request>\n" + inner +
         "\n</x-kestrava-remotecc-request>";
}

// These three values are repeated as literals in expect_dialog, so the two must be changed
// together. Because this is a plain character pointer, the cases wrap the text before it in a
// std::string to make the + work.
const char* const kDialog =
    "<dialogid><callid>7f3c1a00-1e41d2a9@192.0.2.10</callid><localtag>5f2a9c1e</localtag>"
    "<remotetag>8841ab2a</remotetag></dialogid>";

// Uses expectations that do not abort, so one run reports every identifier that differs. A failure
// points at these shared lines; the trace set in the loop tells which case it came from.
void expect_dialog(const sip_dialog_ids_t& ids) {
  EXPECT_STREQ(ids.callid, "7f3c1a00-1e41d2a9@192.0.2.10");
  EXPECT_STREQ(ids.localtag, "5f2a9c1e");
  EXPECT_STREQ(ids.remotetag, "8841ab2a");
}

// Gives both tables and the log test the same extension and the same third argument, so their
// results can be compared.
EventBody decode_request(const std::string& body) {
  return decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, body, 1);
}

// The type is what the record must report as its request type, and the loop compares it before it
// calls check. As check is a plain function pointer, its lambdas capture nothing and repeat the
// expected values as literals.
struct RequestCase {
  const char* name;
  std::string body;
  int32_t type;
  void (*check)(const rcc_request_rec_t&);
};

}  // namespace

// Each body holds a single request, so the values checked can only come from that request's own
// elements. How requests in the same body affect each other is left to the edge cases.
TEST(CcxmlRccCallRequest, EveryCallRequestKind) {
  const RequestCase cases[] = {
      {"initiatecallreq",
       rcc("<initiatecallreq><dialstring>9%2B4930%2012%23</dialstring><dialstringtype>enbloc</dialstringtype>"
           "<linenumber>2</linenumber><globalcallid>2-1873467</globalcallid><userdata>u-17</userdata>"
           "</initiatecallreq>"),
       RCC_INITIATE_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         // The dial string is un-escaped here: in "9%2B4930%2012%23", %2B becomes a plus sign, %20
         // a space and %23 a hash.
         EXPECT_STREQ(r.initcallreq.dialstring, "9+4930 12#");
         EXPECT_STREQ(r.initcallreq.dialstringtype, "enbloc");
         EXPECT_EQ(r.initcallreq.linenumber, 2);
         EXPECT_STREQ(r.initcallreq.globalcallid, "2-1873467");
         EXPECT_STREQ(r.initcallreq.userdata, "u-17");
       }},
      {"monitorcallreq",
       rcc("<monitorcallreq><agentDN>4101</agentDN><linenumber>1</linenumber><globalcallid>7-1</globalcallid>"
           "<mode>coaching</mode></monitorcallreq>"),
       RCC_MONITOR_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_STREQ(r.monitorcallreq.agentDN, "4101");
         EXPECT_EQ(r.monitorcallreq.linenumber, 1);
         EXPECT_STREQ(r.monitorcallreq.globalcallid, "7-1");
         // The word "coaching" is stored as 2. Unknown modes give 1, so this value shows that the
         // word was really recognised.
         EXPECT_EQ(r.monitorcallreq.mode, 2);
       }},
      {"dialcallreq",
       rcc("<dialcallreq><linenumber>1</linenumber><dialstring>4102</dialstring>"
           "<dialstringtype>digits</dialstringtype></dialcallreq>"),
       RCC_DIAL_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_EQ(r.dialcallreq.linenumber, 1);
         EXPECT_STREQ(r.dialcallreq.dialstring, "4102");
         EXPECT_STREQ(r.dialcallreq.dialstringtype, "digits");
       }},
      {"dialdtmfreq", rcc(std::string("<dialdtmfreq>") + kDialog + "<dialstring>12%23</dialstring></dialdtmfreq>"),
       RCC_DIAL_DTMF_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.dialdtmfreq.dialogid);
         EXPECT_STREQ(r.dialdtmfreq.dialstring, "12%23");  // digits as written
       }},
      {"answercallreq", rcc(std::string("<answercallreq>") + kDialog + "</answercallreq>"), RCC_ANSWER_CALL_REQ,
       [](const rcc_request_rec_t& r) { expect_dialog(r.answercallreq.dialogid); }},
      {"disconnectcallreq", rcc(std::string("<disconnectcallreq>") + kDialog + "</disconnectcallreq>"),
       RCC_DISCONNECT_CALL_REQ, [](const rcc_request_rec_t& r) { expect_dialog(r.disconnectcallreq.dialogid); }},
      {"transfersetupreq",
       rcc(std::string("<transfersetupreq>") + kDialog +
           "<dialstring>4103%23</dialstring><globalcallid>2-99</globalcallid><userdata>x</userdata>"
           "<nomedia>true</nomedia></transfersetupreq>"),
       RCC_TRANSFER_SETUP_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.transfersetupreq.dialogid);
         // A transfer setup keeps the escape just as dial DTMF does, whereas initiate and dial
         // call requests un-escape it. Code that uses the string has to know which kind of request
         // it came from.
         EXPECT_STREQ(r.transfersetupreq.dialstring, "4103%23");
         EXPECT_STREQ(r.transfersetupreq.globalcallid, "2-99");
         EXPECT_STREQ(r.transfersetupreq.userdata, "x");
         EXPECT_EQ(r.transfersetupreq.nomedia, 1);
       }},
      {"transfercompletereq",
       rcc(std::string("<transfercompletereq>") + kDialog +
           "<consultdialogid><callid>c2</callid><localtag>l2</localtag><remotetag>r2</remotetag></consultdialogid>"
           "</transfercompletereq>"),
       RCC_TRANSFER_COMPLETE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.transfercompletereq.dialogid);
         // The body has two sets of elements with the same names. The reader sorts them by the
         // enclosing dialogid or consultdialogid; without that the second set would overwrite the
         // first.
         EXPECT_STREQ(r.transfercompletereq.consultdialogid.callid, "c2");
         EXPECT_STREQ(r.transfercompletereq.consultdialogid.localtag, "l2");
         EXPECT_STREQ(r.transfercompletereq.consultdialogid.remotetag, "r2");
       }},
      {"conferencesetupreq",
       rcc(std::string("<conferencesetupreq>") + kDialog +
           "<dialstring>4104</dialstring><globalcallid>2-5</globalcallid><userdata>c</userdata>"
           "</conferencesetupreq>"),
       RCC_CONF_SETUP_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.conferencesetupreq.dialogid);
         EXPECT_STREQ(r.conferencesetupreq.dialstring, "4104");
         EXPECT_STREQ(r.conferencesetupreq.globalcallid, "2-5");
         EXPECT_STREQ(r.conferencesetupreq.userdata, "c");
       }},
      {"conferencecompletereq",
       rcc(std::string("<conferencecompletereq>") + kDialog +
           "<consultdialogid><callid>c3</callid><localtag>l3</localtag><remotetag>r3</remotetag></consultdialogid>"
           "</conferencecompletereq>"),
       RCC_CONF_COMPLETE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.conferencecompletereq.dialogid);
         // The consult dialog is kept apart from the main one in the same way as for the completed
         // transfer.
         EXPECT_STREQ(r.conferencecompletereq.consultdialogid.callid, "c3");
       }},
      {"holdreq", rcc(std::string("<holdreq>") + kDialog + "</holdreq>"), RCC_HOLD_REQ,
       [](const rcc_request_rec_t& r) { expect_dialog(r.holdreq.dialogid); }},
      {"holdretrievereq", rcc(std::string("<holdretrievereq>") + kDialog + "</holdretrievereq>"),
       RCC_HOLD_RETRIEVE_REQ, [](const rcc_request_rec_t& r) { expect_dialog(r.holdretrievereq.dialogid); }},
      {"holdreversionreq",
       rcc(std::string("<holdreversionreq>") + kDialog + "<revertinterval>30</revertinterval></holdreversionreq>"),
       RCC_HOLD_REVERSION_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.holdreversionreq.dialogid);
         // The interval arrives as text and is stored as a number, without any change of unit.
         EXPECT_EQ(r.holdreversionreq.revertinterval, 30);
       }},
      {"selectreq", rcc(std::string("<selectreq>") + kDialog + "<status>true</status></selectreq>"),
       RCC_SELECT_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.selectreq.dialogid);
         EXPECT_EQ(r.selectreq.status, 1);
       }},
      {"joinreq",
       rcc(std::string("<joinreq>") + kDialog +
           "<joindialogid><callid>j1</callid><localtag>jl</localtag><remotetag>jr</remotetag></joindialogid>"
           "</joinreq>"),
       RCC_JOIN_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.joinreq.dialogid);
         // The joindialogid element has the same three children as dialogid, so here too the
         // parent decides where a value goes.
         EXPECT_STREQ(r.joinreq.joindialogid.callid, "j1");
         EXPECT_STREQ(r.joinreq.joindialogid.localtag, "jl");
         EXPECT_STREQ(r.joinreq.joindialogid.remotetag, "jr");
       }},
      {"privacyreq", rcc("<privacyreq><status>true</status></privacyreq>"), RCC_PRIVACY_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.privacyreq.status, 1); }},
      {"playtonereq",
       rcc(std::string("<playtonereq>") + kDialog +
           "<tonetype>DtZip</tonetype><direction>network</direction><duration>500</duration></playtonereq>"),
       RCC_PLAY_TONE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.playtonereq.dialogid);
         // The tone name is turned into the number that rccToneType gives for it, 18 for DtZip,
         // and "network" becomes 2.
         EXPECT_EQ(r.playtonereq.tonetype, 18);
         EXPECT_EQ(r.playtonereq.direction, 2);
         EXPECT_EQ(r.playtonereq.duration, 500);
       }},
      {"stoptonereq",
       rcc(std::string("<stoptonereq>") + kDialog +
           "<tonetype>DtRecorderWarningTone</tonetype><direction>all</direction></stoptonereq>"),
       RCC_STOP_TONE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.stoptonereq.dialogid);
         EXPECT_EQ(r.stoptonereq.tonetype, 23);
         // The word "all" is stored as 3, next to 1 for "user" and 2 for "network".
         EXPECT_EQ(r.stoptonereq.direction, 3);
       }},
      {"parkreq", rcc(std::string("<parkreq>") + kDialog + "</parkreq>"), RCC_PARK_REQ,
       [](const rcc_request_rec_t& r) { expect_dialog(r.parkreq.dialogid); }},
      {"talkbackreq", rcc(std::string("<talkbackreq>") + kDialog + "</talkbackreq>"), RCC_TALKBACK_REQ,
       [](const rcc_request_rec_t& r) { expect_dialog(r.talkbackreq.dialogid); }},
      {"recordreq", rcc(std::string("<recordreq>") + kDialog + "</recordreq>"), RCC_RECORD_REQ,
       [](const rcc_request_rec_t& r) { expect_dialog(r.recordreq.dialogid); }},
      {"pickupreq",
       rcc("<pickupreq><pickuptype>grouppickup</pickuptype><dialstring>*33</dialstring>"
           "<linenumber>3</linenumber><globalcallid>2-77</globalcallid></pickupreq>"),
       RCC_PICKUP_REQ,
       [](const rcc_request_rec_t& r) {
         // The word "grouppickup" is stored as 2; an unknown word would give 1, the same as
         // "pickup".
         EXPECT_EQ(r.pickupreq.pickuptype, 2);
         EXPECT_STREQ(r.pickupreq.dialstring, "*33");
         EXPECT_EQ(r.pickupreq.linenumber, 3);
         EXPECT_STREQ(r.pickupreq.globalcallid, "2-77");
       }},
      {"monitorupdatecallreq",
       rcc(std::string("<monitorupdatecallreq>") + kDialog + "<mode>silent</mode></monitorupdatecallreq>"),
       RCC_MONITOR_UPDATE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.monitorupdatecallreq.dialogid);
         // The word "silent" is 1, which is also the value for an unknown mode.
         EXPECT_EQ(r.monitorupdatecallreq.mode, 1);
       }},
      {"digitcodereq",
       rcc(std::string("<digitcodereq>") + kDialog +
           "<dialednumber>1234</dialednumber><hidecode>true</hidecode></digitcodereq>"),
       RCC_DIGIT_CODE_REQ,
       [](const rcc_request_rec_t& r) {
         expect_dialog(r.digitcodereq.dialogid);
         // The number is kept as text, so leading zeros and characters such as * would not be lost
         // in a conversion.
         EXPECT_STREQ(r.digitcodereq.dialednumber, "1234");
         EXPECT_EQ(r.digitcodereq.hidecode, 1);
       }},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_request(c.body);
    ASSERT_TRUE(record);
    // Has to stop the case on a mismatch, as the lines below read the request member of the
    // record.
    ASSERT_EQ(record->type, EVT_BODY_REMOTECC_REQUEST);
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, c.type);
    // The record's own line stays 0 even when the body names one: the initiatecallreq case carries
    // a linenumber of 2, which shows up only in initcallreq. Code behind the decoder must not take
    // these two fields as coming from the body.
    EXPECT_EQ(record->u.rcc_request.line, 0);
    EXPECT_EQ(record->u.rcc_request.call_id, 0);
    c.check(record->u.rcc_request);
  }
}

// In the long dial string case, "%31" and 300 twos un-escape to 301 characters, of which 255 are
// kept: a 1 and 254 twos. The escape is therefore resolved before the cut; the other order would
// leave 253 characters. A percent sign with no digits behind it, as in "100%", stays as it is.
TEST(CcxmlRccCallRequest, ReaderEdgeCases) {
  const RequestCase cases[] = {
      {"escape %23 becomes # for initiate and dial call",
       rcc("<initiatecallreq><dialstring>12%2334</dialstring></initiatecallreq>"
           "<dialcallreq><dialstring>12%2334</dialstring></dialcallreq>"),
       RCC_DIAL_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         // An escape takes exactly two hexadecimal digits, so "12%2334" is 12, then %23 as a hash,
         // then 34.
         EXPECT_STREQ(r.initcallreq.dialstring, "12#34");
         EXPECT_STREQ(r.dialcallreq.dialstring, "12#34");
       }},
      {"escape kept for dial DTMF, pickup and transfer setup",
       rcc("<dialdtmfreq><dialstring>12%2334</dialstring></dialdtmfreq><pickupreq/><transfersetupreq/>"),
       RCC_TRANSFER_SETUP_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_STREQ(r.dialdtmfreq.dialstring, "12%2334");
         // The pickupreq element is empty and still receives the dial string that stands inside
         // dialdtmfreq. The element makes its reader run, and the reader then takes matching
         // elements from anywhere in the body.
         EXPECT_STREQ(r.pickupreq.dialstring, "12%2334");
         EXPECT_STREQ(r.transfersetupreq.dialstring, "12%2334");
       }},
      {"dial string without escapes and with a bare percent",
       rcc("<initiatecallreq><dialstring>100%</dialstring></initiatecallreq>"), RCC_INITIATE_CALL_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_STREQ(r.initcallreq.dialstring, "100%"); }},
      {"long dial string is cut to 255",
       rcc("<initiatecallreq><dialstring>%31" + std::string(300, '2') + "</dialstring></initiatecallreq>"),
       RCC_INITIATE_CALL_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(std::string(r.initcallreq.dialstring), "1" + std::string(254, '2')); }},
      {"holdreq with dialogid a b c",
       rcc("<holdreq><dialogid><callid>a</callid><localtag>b</localtag><remotetag>c</remotetag></dialogid>"
           "</holdreq>"),
       RCC_HOLD_REQ,
       [](const rcc_request_rec_t& r) {
         // The usual form with the identifiers inside dialogid; the next case sets it against a
         // callid that stands alone.
         EXPECT_STREQ(r.holdreq.dialogid.callid, "a");
         EXPECT_STREQ(r.holdreq.dialogid.localtag, "b");
         EXPECT_STREQ(r.holdreq.dialogid.remotetag, "c");
       }},
      {"callid outside dialogid: taken by hold, ignored by transfer complete",
       rcc("<holdreq><callid>loose</callid></holdreq><transfercompletereq/>"), RCC_TRANSFER_COMPLETE_REQ,
       [](const rcc_request_rec_t& r) {
         // The hold reader has one dialog to fill and accepts a callid under any parent.
         EXPECT_STREQ(r.holdreq.dialogid.callid, "loose");
         // The transfer complete reader has two dialogs to keep apart, so a callid that is in
         // neither dialogid nor consultdialogid belongs to no field and is left out.
         EXPECT_STREQ(r.transfercompletereq.dialogid.callid, "");
         EXPECT_STREQ(r.transfercompletereq.consultdialogid.callid, "");
       }},
      {"hold then answer: both filled from all callids, type of the last",
       rcc("<holdreq><callid>first</callid></holdreq><answercallreq><callid>second</callid></answercallreq>"),
       RCC_ANSWER_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         // The hold request ends up with the other request's callid, because its reader goes on
         // past its own element and the last value wins. With several requests in one body, only
         // identifiers they have in common can be relied on.
         EXPECT_STREQ(r.holdreq.dialogid.callid, "second");
         EXPECT_STREQ(r.answercallreq.dialogid.callid, "second");
       }},
      {"partial dial tone", rcc("<playtonereq><tonetype>DtPartialDialTone</tonetype></playtonereq>"),
       RCC_PLAY_TONE_REQ, [](const rcc_request_rec_t& r) { EXPECT_EQ(r.playtonereq.tonetype, 5); }},
      {"every reader reads every element of the body",
       rcc("<playtonereq><tonetype>DtPartialDialTone</tonetype></playtonereq>"
           "<stoptonereq><tonetype>DtDtmf5</tonetype></stoptonereq>"),
       RCC_STOP_TONE_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_EQ(r.playtonereq.tonetype, 28);  // the last tonetype of the body is read by both
         // DtDtmf5 is a known name without a number of its own and therefore gives 28; an unknown
         // name would give 16.
         EXPECT_EQ(r.stoptonereq.tonetype, 28);
       }},
      {"stutter tone", rcc("<playtonereq><tonetype>DtStutterTone</tonetype></playtonereq>"), RCC_PLAY_TONE_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.playtonereq.tonetype, 5); }},
      {"unknown tone", rcc("<playtonereq><tonetype>DtWhistle</tonetype></playtonereq>"), RCC_PLAY_TONE_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.playtonereq.tonetype, 16); }},
      {"direction and mode outside their words give 1",
       rcc("<playtonereq><direction>sideways</direction></playtonereq>"
           "<monitorcallreq><mode>barge</mode></monitorcallreq>"),
       RCC_MONITOR_CALL_REQ,
       [](const rcc_request_rec_t& r) {
         // The fallback equals the value of a real word, "user" for the direction and "silent" for
         // the mode, so a wrong word cannot be recognised afterwards.
         EXPECT_EQ(r.playtonereq.direction, 1);
         EXPECT_EQ(r.monitorcallreq.mode, 1);
       }},
      {"nomedia without text is 0", rcc("<transfersetupreq><nomedia/></transfersetupreq>"), RCC_TRANSFER_SETUP_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.transfersetupreq.nomedia, 0); }},
      {"line number keeps 16 bits", rcc("<dialcallreq><linenumber>65538</linenumber></dialcallreq>"),
       RCC_DIAL_CALL_REQ, [](const rcc_request_rec_t& r) { EXPECT_EQ(r.dialcallreq.linenumber, 2); }},
      {"prefixed request elements match by local name",
       "<r:x-kestrava-remotecc-request xmlns:r=\"urn:x\"><r:holdreq><r:callid>p</r:callid></r:holdreq>"
       "</r:x-kestrava-remotecc-request>",
       RCC_HOLD_REQ, [](const rcc_request_rec_t& r) { EXPECT_STREQ(r.holdreq.dialogid.callid, "p"); }},
  };
  // Two of the short cases rest on conversions: a linenumber of 65538 loses 65536 and becomes 2,
  // and an empty nomedia element means 0, so its mere presence does not switch it on.
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_request(c.body);
    ASSERT_TRUE(record);
    // With several requests in one body this is the type of the last one, for example
    // RCC_STOP_TONE_REQ where a play tone request comes first. Requests before it have still
    // filled their own members.
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, c.type);
    c.check(record->u.rcc_request);
  }
}

TEST(CcxmlRccCallRequest, FieldsAreLoggedWithRemoteCcDebugging) {
  LogCapture log;
  // The flag has to be set before the decode, because the readers log each field while they
  // process the body.
  DebugFlag rcc_debug(g_rccDebug, 1);
  EventBody record = decode_request(
      rcc("<transfercompletereq><dialogid><callid>c1</callid></dialogid><consultdialogid><callid>c2</callid>"
          "</consultdialogid></transfercompletereq><digitcodereq><dialednumber>55</dialednumber>"
          "<hidecode>true</hidecode></digitcodereq><initiatecallreq><linenumber>2</linenumber></initiatecallreq>"
          "<joinreq><dialogid><callid>j</callid></dialogid></joinreq>"));
  ASSERT_TRUE(record);
  // The line names the enclosing dialog, so c1 and c2 can be told apart in the log although both
  // come from callid elements.
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_transfercompletereq: dialog callid = c1"));
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_transfercompletereq: consultdialog callid = c2"));
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_digitcodereq: toneType = 55"));
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_digitcodereq: direction = 1"));
  // This request comes third in the body and its field is still logged, so the logging does not
  // depend on which request decides the record's type.
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_initcallreq: linenumber = 2"));
  // The join request is in the body and has a callid, yet its reader writes no line under its own
  // name. Its absence from a log therefore does not show that no join request arrived.
  EXPECT_FALSE(log.contains("parse_rcc_joinreq"));
}
