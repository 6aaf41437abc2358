// Remote-call-control line, device and application requests: one server request of every
// kind, and the edge cases of call forwarding, bulk registration and update, status text,
// data pass-through and softkey events.

#include "sipstack/src-common/ccxml_rcc_line_request.h"

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/common/strlib.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/src-common/tests/ccxml_test_util.h"

namespace {

// Joins the given elements as they are, with no escaping, between the XML declaration and the
// request root. The caller must pass well-formed XML, so an ampersand has to arrive as an entity.
// Several sibling elements may go in at once, as the case with two bulkupdate elements does.
std::string rcc(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-remotecc-request>\n" + inner +
         "\n</x-kestrava-remotecc-request>";
}

// The last argument is 1 for a request body; the response bodies in the message tests pass 0 for
// the same event.
EventBody decode_request(const std::string& body) { return decode_body(CC_SUBSCRIPTIONS_REMOTECC_EXT, body, 1); }

// One table row: a label for the failure trace, the complete body, the expected request type and
// the field checks. Because check is a plain function pointer, the lambdas can't capture anything,
// so each one has to spell out its expected values itself.
struct RequestCase {
  const char* name;
  std::string body;
  // Compared with the decoded request type. A row expects 0 when the body should not be recognised
  // as a request.
  int32_t type;
  void (*check)(const rcc_request_rec_t&);
};

// Collects the bulk-update nodes in list order, so that a check can index them. The pointers still
// belong to the decoded record and must not be used after it is gone.
std::vector<const rcc_bulkupdate_node_t*> contacts(const rcc_request_rec_t& r) {
  std::vector<const rcc_bulkupdate_node_t*> nodes;
  for (const sll_lite_node_t* n = r.bulkupdate_list.head_p; n; n = n->next_p) {
    // The cast turns a list link into the node that contains it, which works only while the link
    // is the first member of rcc_bulkupdate_node_t. Moving another member in front of it would
    // make the checks read wrong memory.
    nodes.push_back(reinterpret_cast<const rcc_bulkupdate_node_t*>(n));
  }
  return nodes;
}

}  // namespace

// Each row decodes one complete request and looks at the fields of the matching member of the
// record. Texts that stand for a choice come out as numbers, other texts are kept as strings, and
// the checks fix which is which.
TEST(CcxmlRccLineRequest, EveryLineDeviceAndApplicationRequestKind) {
  const RequestCase cases[] = {
      {"linekeyupdate",
       rcc("<linekeyupdate><linenumber>3</linenumber><featureid>21</featureid><featurelabel>Reception</featurelabel>"
           "<subscribeuserpart>4000</subscribeuserpart><speeddial>4000</speeddial></linekeyupdate>"),
       RCC_LINEKEY_UPDATE,
       [](const rcc_request_rec_t& r) {
         EXPECT_EQ(r.linekeyupdate.linenumber, 3);
         EXPECT_EQ(r.linekeyupdate.featureid, 21);
         EXPECT_STREQ(r.linekeyupdate.featurelabel, "Reception");
         EXPECT_STREQ(r.linekeyupdate.subscribeuserpart, "4000");
         EXPECT_STREQ(r.linekeyupdate.speeddial, "4000");
       }},
      {"linekeyeventmsg",
       rcc("<linekeyeventmsg><linekeyevent>speeddial</linekeyevent><status>on</status><dialogid><callid>c</callid>"
           "<localtag>l</localtag><remotetag>r</remotetag></dialogid><linekeynumber>4</linekeynumber>"
           "</linekeyeventmsg>"),
       RCC_LINEKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) {
         // The event text is stored as a code: "speeddial" reads as 1, and the writer in the
         // message tests turns 1 back into "speeddial".
         EXPECT_EQ(r.linekeyeventmsg.linekeyevent, 1);
         EXPECT_EQ(r.linekeyeventmsg.status, 1);
         // The dialog identifiers are read from inside the dialogid element, and linekeynumber
         // from beside it.
         EXPECT_STREQ(r.linekeyeventmsg.dialogid.callid, "c");
         EXPECT_STREQ(r.linekeyeventmsg.dialogid.remotetag, "r");
         EXPECT_EQ(r.linekeyeventmsg.linekeynumber, 4);
       }},
      {"dndupdate", rcc("<dndupdate><state>enable</state><option>callreject</option></dndupdate>"), RCC_DND_UPDATE,
       [](const rcc_request_rec_t& r) {
         // State and option stay as texts here, unlike the status of the lamp, hlog and line-key
         // requests, which becomes a number.
         EXPECT_STREQ(r.dndupdate.state, "enable");
         EXPECT_STREQ(r.dndupdate.option, "callreject");
       }},
      {"cfwdallupdate",
       rcc("<cfwdallupdate><linenumber>3</linenumber><fwdaddress>4999</fwdaddress><tovoicemail>off</tovoicemail>"
           "</cfwdallupdate>"),
       RCC_CFWDALL_UPDATE,
       [](const rcc_request_rec_t& r) {
         EXPECT_EQ(r.cfwdallupdate.linenumber, 3);
         EXPECT_STREQ(r.cfwdallupdate.fwdaddress, "4999");
         // "off" gives 0. The bulkupdate row shows the other side, where "on" gives 1 for the same
         // element name.
         EXPECT_EQ(r.cfwdallupdate.tovoicemail, 0);
       }},
      {"statuslineupdatereq",
       rcc("<statuslineupdatereq><action>notify_display</action><dialogid><callid>c</callid></dialogid>"
           "<requesttype>1</requesttype><statustext>Call parked at 7001 &amp; held</statustext>"
           "<displaytimeout>10</displaytimeout><priority>1</priority><linenumber>2</linenumber>"
           "</statuslineupdatereq>"),
       RCC_STATUSLINE_UPDATE_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_STREQ(r.statuslineupdatereq.action, "notify_display");
         EXPECT_STREQ(r.statuslineupdatereq.dialogid.callid, "c");
         EXPECT_EQ(r.statuslineupdatereq.requesttype, 1);
         // Byte for byte from the body: the entity reference stays as written.
         EXPECT_STREQ(r.statuslineupdatereq.statustext, "Call parked at 7001 &amp; held");
         EXPECT_EQ(r.statuslineupdatereq.displaytimeout, 10);
         EXPECT_EQ(r.statuslineupdatereq.priority, 1);
         EXPECT_EQ(r.statuslineupdatereq.linenumber, 2);
       }},
      {"setidlestatuspromptreq",
       rcc("<setidlestatuspromptreq><idlePromptBOCQ>Survivable mode</idlePromptBOCQ></setidlestatuspromptreq>"),
       RCC_SET_IDLE_STATUS_PROMPT_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_STREQ(r.setidlestatuspromptreq.idlePromptBOCQ, "Survivable mode"); }},
      {"lampcontrolreq", rcc("<lampcontrolreq><status>blink</status></lampcontrolreq>"), RCC_LAMP_CONTROL_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.lampcontrolreq.status, 2); }},
      {"hlogupdate", rcc("<hlogupdate><status>on</status></hlogupdate>"), RCC_HLOG_UPDATE,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.hlogupdate.status, 1); }},
      {"lineringersetreq",
       rcc("<lineringersetreq><ringmode>disable</ringmode><linenumber>2</linenumber></lineringersetreq>"),
       RCC_LINE_RINGER_SET_REQ,
       [](const rcc_request_rec_t& r) {
         // The ring mode is a code as well: "disable" gives 2. That the line number is also 2 is a
         // coincidence of the sample; it comes from its own element.
         EXPECT_EQ(r.lineringersetreq.ringmode, 2);
         EXPECT_EQ(r.lineringersetreq.linenumber, 2);
       }},
      {"notifyreq",
       rcc("<notifyreq><dialogid><callid>n1</callid></dialogid><feature>recording</feature><status>started</status>"
           "</notifyreq>"),
       RCC_NOTIFY_REQ,
       [](const rcc_request_rec_t& r) {
         EXPECT_STREQ(r.notifyreq.dialogid.callid, "n1");
         EXPECT_STREQ(r.notifyreq.feature, "recording");
         // "started" is stored as 1, while the feature name next to it stays a text.
         EXPECT_EQ(r.notifyreq.status, 1);
       }},
      {"bulkregisterreq",
       rcc("<bulkregisterreq><contact line=\"2\" low=\"2\" high=\"6\" all=\"false\"><register>yes</register>"
           "<unregister>no</unregister></contact></bulkregisterreq>"),
       RCC_BULK_REGISTER_REQ,
       [](const rcc_request_rec_t& r) {
         // The register and unregister answers are stored as written, "yes" and "no". The mwi
         // answer of a bulkupdate contact uses the same words but is stored as 1 or 0.
         EXPECT_STREQ(r.bulkregisterreq.reg, "yes");
         EXPECT_STREQ(r.bulkregisterreq.unreg, "no");
         // Line, low, high and all are attributes of the contact element, not child elements. The
         // request holds a single set of them, so a body with several contacts can't keep them
         // apart.
         EXPECT_EQ(r.bulkregisterreq.line, 2);
         EXPECT_EQ(r.bulkregisterreq.low, 2);
         EXPECT_EQ(r.bulkregisterreq.high, 6);
         EXPECT_EQ(r.bulkregisterreq.all, 0);
       }},
      {"datapassthroughreq",
       rcc("<datapassthroughreq><applicationid>7</applicationid><transactionid>4000000000</transactionid>"
           "<stationsequence>StationSequenceLast</stationsequence><displaypriority>2</displaypriority>"
           "<appinstance>1</appinstance><routingid>11</routingid><confid>12</confid>"
           "<featuredata>&lt;menu&gt;ok&lt;/menu&gt;</featuredata></datapassthroughreq>"),
       RCC_DATA_PASSTHROUGH_REQ,
       [](const rcc_request_rec_t& r) {
         const rcc_datapassthroughreq_t& d = r.datapassthroughreq;
         EXPECT_EQ(d.applicationid, 7);
         // The value 4000000000 is above 2147483647, the largest signed 32-bit number, so it
         // survives only if it is parsed and stored as unsigned.
         EXPECT_EQ(d.transactionid, 4000000000u);
         // "StationSequenceLast" reads as 2; the server response in the message tests shows
         // "StationSequenceMore" reading as 1.
         EXPECT_EQ(d.stationsequence, 2);
         EXPECT_EQ(d.displaypriority, 2);
         EXPECT_EQ(d.appinstance, 1);
         EXPECT_EQ(d.routingid, 11u);
         EXPECT_EQ(d.confid, 12u);
         // A null pointer ends the check here. The assertion returns from the lambda only, so the
         // loop over the table still goes on with the next row.
         ASSERT_NE(d.featuredata, nullptr);
         // Entity references are resolved in feature data, in contrast to the status text above,
         // which keeps "&amp;" as written.
         EXPECT_STREQ(d.featuredata, "<menu>ok</menu>");
         // The length counts the decoded text: 6 for the opening tag, 2 for "ok" and 7 for the
         // closing tag make 15. The escaped form in the body has 27 characters.
         EXPECT_EQ(d.featuredata_len, 15);
       }},
      {"softkeyeventmsg",
       rcc("<softkeyeventmsg><softkeyevent>Park</softkeyevent><dialogid><callid>d1</callid><localtag>dl</localtag>"
           "<remotetag>dr</remotetag></dialogid><linenumber>1</linenumber><participantnum>2</participantnum>"
           "<consultdialogid><callid>c1</callid></consultdialogid><state>true</state><joindialogid><callid>j1"
           "</callid></joindialogid><eventdata>explicit<invocationtype>implicit</invocationtype></eventdata>"
           "<userdata>u</userdata><softkeyid>9</softkeyid><applicationid>3</applicationid></softkeyeventmsg>"),
       RCC_SOFTKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) {
         const rcc_softkeyeventmsg_t& s = r.softkeyeventmsg;
         EXPECT_STREQ(s.softkeyevent, "Park");
         // The three dialog elements use the same child names, so the parent element decides where
         // a callid goes: d1, c1 and j1 must end up in three different members.
         EXPECT_STREQ(s.dialogid.callid, "d1");
         EXPECT_STREQ(s.dialogid.localtag, "dl");
         EXPECT_STREQ(s.dialogid.remotetag, "dr");
         EXPECT_EQ(s.linenumber, 1);
         EXPECT_EQ(s.participantnum, 2);
         EXPECT_STREQ(s.consultdialogid.callid, "c1");
         // "true" is stored as 1; the writer turns 0 into "false".
         EXPECT_EQ(s.state, 1);
         EXPECT_STREQ(s.joindialogid.callid, "j1");
         // The text directly inside eventdata decides. Here it is "explicit", which gives 0,
         // although the invocationtype child says "implicit".
         EXPECT_EQ(s.eventdata.invocationtype, 0);
         // In this body userdata, softkeyid and applicationid stand beside eventdata. The phone's
         // own writer puts them inside it, and the round trip in the message tests reads them from
         // there, so the reader has to accept both places.
         EXPECT_STREQ(s.eventdata.userdata, "u");
         EXPECT_EQ(s.softkeyid, 9);
         EXPECT_EQ(s.applicationid, 3);
       }},
      {"bulkupdate",
       rcc("<bulkupdate>\n  <contact line=\"1\" low=\"1\" high=\"1\" all=\"true\">\n    <mwi>yes</mwi>\n"
           "    <voice-msg new=\"2\" old=\"5\"/>\n    <voice-msg-hp new=\"1\" old=\"0\"/>\n"
           "    <fax-msg new=\"0\" old=\"3\"/>\n    <fax-msg-hp/>\n"
           "    <cfwdallupdate><fwdaddress>4999</fwdaddress><tovoicemail>on</tovoicemail></cfwdallupdate>\n"
           "  </contact>\n  <contact line=\"2\">\n    <mwi>no</mwi>\n  </contact>\n</bulkupdate>"),
       RCC_BULK_UPDATE,
       [](const rcc_request_rec_t& r) {
         const auto nodes = contacts(r);
         // The count must be right before the nodes are indexed; with fewer than two, the lines
         // below would read past the end of the vector.
         ASSERT_EQ(nodes.size(), 2u);
         const rcc_bulkupdate_contact_t& first = nodes[0]->contact;
         EXPECT_EQ(first.line, 1);
         EXPECT_EQ(first.low, 1);
         EXPECT_EQ(first.high, 1);
         EXPECT_EQ(first.all, 1);
         // "yes" gives 1 here and "no" gives 0 for the second contact.
         EXPECT_EQ(first.mwi, 1);
         EXPECT_EQ(first.voice_msg_new, 2);
         EXPECT_EQ(first.voice_msg_old, 5);
         EXPECT_EQ(first.voice_msg_hp_new, 1);
         EXPECT_EQ(first.voice_msg_hp_old, 0);
         // A count of 0 that was really sent stays 0, which keeps it distinct from the -1 of a
         // missing attribute below.
         EXPECT_EQ(first.fax_msg_new, 0);
         EXPECT_EQ(first.fax_msg_old, 3);
         // The fax-msg-hp element is present but has neither attribute, so both counts become -1.
         EXPECT_EQ(first.fax_msg_hp_new, -1);
         EXPECT_EQ(first.fax_msg_hp_old, -1);
         EXPECT_STREQ(first.fwdaddress, "4999");
         EXPECT_EQ(first.tovoicemail, 1);
         // This flag sits on the node, outside the contact data, and tells whether this very
         // contact contained a cfwdallupdate element.
         EXPECT_EQ(nodes[0]->cfwdallupdate, 1);
         const rcc_bulkupdate_contact_t& second = nodes[1]->contact;
         EXPECT_EQ(second.line, 2);
         // Attributes are not inherited. The first contact had low 1 and all "true", yet the
         // second, which gives only its line, gets 0 for both.
         EXPECT_EQ(second.low, 0);
         EXPECT_EQ(second.all, 0);
         EXPECT_EQ(second.mwi, 0);
         // Code that uses the forwarding address must look at this flag first: the second contact
         // has no cfwdallupdate, but its address field below still reads 4999.
         EXPECT_EQ(nodes[1]->cfwdallupdate, 0);
         // Carried over from the contact before.
         EXPECT_EQ(second.voice_msg_new, 2);
         EXPECT_EQ(second.voice_msg_old, 5);
         EXPECT_STREQ(second.fwdaddress, "4999");
         EXPECT_EQ(second.tovoicemail, 1);
       }},
  };
  // A record that fails to decode ends the whole test, because the assertion stands in the test
  // body. A wrong type or field only marks the row as failed, and the trace then names the row.
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The record lives until the end of the pass, which the checks rely on when they follow the
    // contact list or the feature data pointer.
    EventBody record = decode_request(c.body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, c.type);
    c.check(record->u.rcc_request);
  }
}

// These rows pin down what the reader does with missing, empty, repeated, misplaced and overlong
// input. Code that handles the requests may depend on these defaults, so a change to one of them
// is a change in behaviour and not a tidy-up.
TEST(CcxmlRccLineRequest, ReaderEdgeCases) {
  const RequestCase cases[] = {
      {"cfwdallupdate without linenumber is line 1", rcc("<cfwdallupdate><fwdaddress>1</fwdaddress></cfwdallupdate>"),
       RCC_CFWDALL_UPDATE, [](const rcc_request_rec_t& r) { EXPECT_EQ(r.cfwdallupdate.linenumber, 1); }},
      {"cfwdallupdate with an empty linenumber is line 1",
       rcc("<cfwdallupdate><linenumber/><tovoicemail/></cfwdallupdate>"), RCC_CFWDALL_UPDATE,
       [](const rcc_request_rec_t& r) {
         EXPECT_EQ(r.cfwdallupdate.linenumber, 1);
         EXPECT_EQ(r.cfwdallupdate.tovoicemail, 0);
       }},
      {"cfwdallupdate below the root is no request",
       rcc("<other><cfwdallupdate><linenumber>3</linenumber></cfwdallupdate></other>"), 0,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.cfwdallupdate.linenumber, 0); }},
      {"bulkregisterreq with an empty register stores na",
       rcc("<bulkregisterreq><contact line=\"4\"><register/></contact></bulkregisterreq>"), RCC_BULK_REGISTER_REQ,
       [](const rcc_request_rec_t& r) {
         // An empty register element is stored as "na", while the missing unregister leaves its
         // field empty, so the two situations can be told apart.
         EXPECT_STREQ(r.bulkregisterreq.reg, "na");
         EXPECT_STREQ(r.bulkregisterreq.unreg, "");
         EXPECT_EQ(r.bulkregisterreq.line, 4);
       }},
      {"bulkregisterreq: the last contact's attributes, register only under contact",
       rcc("<bulkregisterreq><register>top</register><contact line=\"2\" high=\"3\"/><contact low=\"5\" "
           "all=\"true\"/></bulkregisterreq>"),
       RCC_BULK_REGISTER_REQ,
       [](const rcc_request_rec_t& r) {
         // The text "top" is ignored because its register element is a direct child of
         // bulkregisterreq and not of a contact.
         EXPECT_STREQ(r.bulkregisterreq.reg, "");
         EXPECT_EQ(r.bulkregisterreq.line, 0);
         EXPECT_EQ(r.bulkregisterreq.high, 0);
         EXPECT_EQ(r.bulkregisterreq.low, 5);
         EXPECT_EQ(r.bulkregisterreq.all, 1);
       }},
      {"voice-msg without attributes gives -1",
       rcc("<bulkupdate><contact><voice-msg/></contact></bulkupdate>"), RCC_BULK_UPDATE,
       [](const rcc_request_rec_t& r) {
         const auto nodes = contacts(r);
         ASSERT_EQ(nodes.size(), 1u);
         // Without attributes both counts are -1, so "not told" is not mistaken for "no messages".
         // The mwi field, for which there was no element, is 0 instead.
         EXPECT_EQ(nodes[0]->contact.voice_msg_new, -1);
         EXPECT_EQ(nodes[0]->contact.voice_msg_old, -1);
         EXPECT_EQ(nodes[0]->contact.mwi, 0);
       }},
      {"contact without children clears only the forward-all flag",
       rcc("<bulkupdate><contact line=\"1\"><mwi>yes</mwi><cfwdallupdate/></contact><contact line=\"2\"/>"
           "</bulkupdate>"),
       RCC_BULK_UPDATE,
       [](const rcc_request_rec_t& r) {
         const auto nodes = contacts(r);
         ASSERT_EQ(nodes.size(), 2u);
         EXPECT_EQ(nodes[1]->cfwdallupdate, 0);
         // The value 1 comes from the first contact. Fields filled from child elements keep what
         // the previous contact left there until a new child overwrites them.
         EXPECT_EQ(nodes[1]->contact.mwi, 1);
       }},
      {"empty bulkupdate links nothing", rcc("<bulkupdate/>"), RCC_BULK_UPDATE,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.bulkupdate_list.count, 0); }},
      {"two bulkupdate elements link the contacts once",
       rcc("<bulkupdate><contact line=\"1\"/><contact line=\"2\"/></bulkupdate><bulkupdate/>"), RCC_BULK_UPDATE,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.bulkupdate_list.count, 2); }},
      {"status text is cut to 127 characters",
       rcc("<statuslineupdatereq><statustext>" + std::string(200, 's') + "</statustext></statuslineupdatereq>"),
       RCC_STATUSLINE_UPDATE_REQ,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(std::string(r.statuslineupdatereq.statustext), std::string(127, 's')); }},
      {"feature data of 10 characters", rcc("<datapassthroughreq><featuredata>0123456789</featuredata></datapassthroughreq>"),
       RCC_DATA_PASSTHROUGH_REQ,
       [](const rcc_request_rec_t& r) {
         // The length matches the plain text exactly and doesn't count a terminating zero.
         EXPECT_EQ(r.datapassthroughreq.featuredata_len, 10);
         EXPECT_STREQ(r.datapassthroughreq.featuredata, "0123456789");
       }},
      {"a later featuredata replaces an earlier one",
       rcc("<datapassthroughreq><featuredata>first</featuredata><x><featuredata>second</featuredata></x>"
           "</datapassthroughreq>"),
       RCC_DATA_PASSTHROUGH_REQ,
       [](const rcc_request_rec_t& r) {
         // The second element sits one level deeper, inside x, and still wins: what counts is that
         // it comes later in the document.
         EXPECT_STREQ(r.datapassthroughreq.featuredata, "second");
         // The length is replaced together with the text. It is 6 for "second", neither the 5 of
         // "first" nor the sum of both.
         EXPECT_EQ(r.datapassthroughreq.featuredata_len, 6);
       }},
      {"no feature data keeps the shared empty string",
       rcc("<datapassthroughreq><applicationid>1</applicationid></datapassthroughreq>"), RCC_DATA_PASSTHROUGH_REQ,
       [](const rcc_request_rec_t& r) {
         // Pointers are compared here, not texts: a request without feature data must refer to the
         // very string that strlib_empty() returns, and not to null or to another empty string.
         EXPECT_EQ(r.datapassthroughreq.featuredata, strlib_empty());
         EXPECT_EQ(r.datapassthroughreq.featuredata_len, 0);
       }},
      {"feature data length counts in 16 bits",
       rcc("<datapassthroughreq><featuredata>" + std::string(65536 + 5, 'd') + "</featuredata></datapassthroughreq>"),
       RCC_DATA_PASSTHROUGH_REQ,
       [](const rcc_request_rec_t& r) {
         // The body carries 65541 characters. Counted in 16 bits that leaves 65541 - 65536 = 5,
         // and the stored text has the same five characters, so text and length agree.
         EXPECT_EQ(r.datapassthroughreq.featuredata_len, 5);
         EXPECT_STREQ(r.datapassthroughreq.featuredata, "ddddd");
       }},
      {"softkey eventdata with only a child and white space is implicit",
       rcc("<softkeyeventmsg><eventdata>\n  <invocationtype>explicit</invocationtype>\n</eventdata>"
           "</softkeyeventmsg>"),
       RCC_SOFTKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.softkeyeventmsg.eventdata.invocationtype, 1); }},
      {"softkey eventdata without direct text is unchanged",
       rcc("<softkeyeventmsg><eventdata><invocationtype>implicit</invocationtype></eventdata></softkeyeventmsg>"),
       RCC_SOFTKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) { EXPECT_EQ(r.softkeyeventmsg.eventdata.invocationtype, 0); }},
      {"softkey ids under other parents are ignored",
       rcc("<softkeyeventmsg><callid>loose</callid></softkeyeventmsg>"), RCC_SOFTKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) { EXPECT_STREQ(r.softkeyeventmsg.dialogid.callid, ""); }},
      {"line-key event without texts is line and off",
       rcc("<linekeyeventmsg><linekeyevent/><status/></linekeyeventmsg>"), RCC_LINEKEY_EVENT_MSG,
       [](const rcc_request_rec_t& r) {
         // Empty elements give code 0 for both fields; the writer turns status 0 back into "off".
         EXPECT_EQ(r.linekeyeventmsg.linekeyevent, 0);
         EXPECT_EQ(r.linekeyeventmsg.status, 0);
       }},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    EventBody record = decode_request(c.body);
    ASSERT_TRUE(record);
    // The type matters as much as the fields. For the cfwdallupdate nested in another element, the
    // expected 0 shows that the reader did not take the body for a forwarding request.
    EXPECT_EQ(record->u.rcc_request.rcc_request_type, c.type);
    c.check(record->u.rcc_request);
  }
}

TEST(CcxmlRccLineRequest, FieldsAreLoggedWithRemoteCcDebugging) {
  // The capture and the debug flag have to be in place before decoding, because the lines are
  // written while the body is being read.
  LogCapture log;
  DebugFlag rcc_debug(g_rccDebug, 1);
  // Three different requests share one root, so a single decode passes through three readers and
  // produces the log lines of each.
  EventBody record = decode_request(
      rcc("<cfwdallupdate><fwdaddress>4999</fwdaddress></cfwdallupdate><linekeyupdate><featurelabel>L"
          "</featurelabel></linekeyupdate><datapassthroughreq><featuredata>abc</featuredata></datapassthroughreq>"));
  ASSERT_TRUE(record);
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_cfwdallupdate: fwdaddress = 4999"));
  // The label is matched letter for letter as the reader logs it, "featurelable", although the
  // element is called featurelabel. Changing the spelling in one place alone makes this check
  // fail.
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_linekeyupdate: featurelable = L"));
  EXPECT_TRUE(log.contains("TOVAK-RCC: parse_rcc_datapassthroughreq: feature_data_len=3, featuredata = abc"));
}
