// Call-Info: the values the device sends with a request, and the server's values read into
// the call's record.

#include "sipstack/sipstack/ccsip_callinfo.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

#include <string>
#include <vector>

#include "sipstack/sipstack/tests/sip_test_util.h"

namespace {

const std::string kUrn = "<urn:x-kestrava-remotecc:";

std::string encode(const cc_call_info_t& record, const char* extra = nullptr) {
  char* value = ccsip_encode_call_info_hdr(&record, extra);
  if (!value) return "(null)";
  std::string text = value;
  zpr_free(value);
  return text;
}

cc_call_info_t record_of(uint32_t purpose, uint32_t flags = 0) {
  cc_call_info_t record{};
  record.purpose = purpose;
  record.flags = flags;
  return record;
}

// An INVITE carrying the given Call-Info lines.
MessagePtr invite_with(const std::vector<std::string>& call_info) {
  std::string text =
      "INVITE sip:1001@192.0.2.1 SIP/2.0\r\n"
      "Via: SIP/2.0/UDP 192.0.2.9;branch=z9hG4bK1\r\n"
      "From: <sip:2002@192.0.2.9>;tag=a\r\n"
      "To: <sip:1001@192.0.2.1>\r\n"
      "Call-ID: ci-1@192.0.2.9\r\n"
      "CSeq: 1 INVITE\r\n";
  for (const auto& line : call_info) text += "Call-Info: " + line + "\r\n";
  text += "Content-Length: 0\r\n\r\n";
  return read_message(text);
}

struct CcbHolder {
  sip_ccb_rec_t ccb{};
  ~CcbHolder() {
    ccsip_process_call_info_header(nullptr, &ccb);
    ccsip_store_call_info(nullptr, &ccb);
  }
  const cc_call_info_t* received() const { return ccsip_received_call_info(&ccb); }
};

}  // namespace

TEST(CallInfoEncoder, WritesEachPurposeAsTheServerExpects) {
  struct Case {
    const char* name;
    cc_call_info_t record;
    const char* extra;
    std::string expected;
  };
  cc_call_info_t hold_swap = record_of(CC_CALLINFO_HOLD, 1);
  hold_swap.swap = 1;
  cc_call_info_t resume_protect = record_of(CC_CALLINFO_RESUME, 2);
  resume_protect.protect = 1;
  cc_call_info_t global = record_of(CC_CALLINFO_GLOBAL);
  strcpy(global.global_call_id, "gci-0042");
  cc_call_info_t global_silent = global;
  global_silent.monitor_mode = 1;
  cc_call_info_t global_coaching = global;
  global_coaching.monitor_mode = 2;
  cc_call_info_t global_odd_mode = global;
  global_odd_mode.monitor_mode = 3;
  const Case cases[] = {
      {"hold transfer swap", hold_swap, nullptr, kUrn + "hold>; reason= transfer; operation= swap"},
      {"resume conference protect", resume_protect, nullptr,
       kUrn + "resume>; reason= conference; protect= true; noholdreversion"},
      {"hold directed park", record_of(CC_CALLINFO_HOLD, 7), nullptr, kUrn + "hold>; reason= dpark"},
      {"hold no reason", record_of(CC_CALLINFO_HOLD, 0), nullptr, kUrn + "hold>"},
      {"resume reason 3", record_of(CC_CALLINFO_RESUME, 3), nullptr, kUrn + "resume>"},
      {"resume reason 6", record_of(CC_CALLINFO_RESUME, 6), nullptr, kUrn + "resume>"},
      {"hold reason 5", record_of(CC_CALLINFO_HOLD, 5), nullptr, "(null)"},
      {"hold reason 8", record_of(CC_CALLINFO_HOLD, 8), nullptr, "(null)"},
      {"barge", record_of(CC_CALLINFO_BARGE), nullptr, kUrn + "barge>"},
      {"cbarge", record_of(CC_CALLINFO_CBARGE), nullptr, kUrn + "cbarge>"},
      {"abbrdial with extra", record_of(CC_CALLINFO_ABBRDIAL), ";x=1", kUrn + "abbrdial>;x=1"},
      {"global call id", global, nullptr, kUrn + "callinfo>; gci= gci-0042"},
      {"global silent", global_silent, nullptr, kUrn + "callinfo>; gci= gci-0042; mode=silent"},
      {"global coaching", global_coaching, nullptr, kUrn + "callinfo>; gci= gci-0042; mode=coaching"},
      {"global unknown mode", global_odd_mode, nullptr, kUrn + "callinfo>; gci= gci-0042; mode="},
      {"global without id", record_of(CC_CALLINFO_GLOBAL), nullptr, "(null)"},
      {"talkback", record_of(CC_CALLINFO_TALKBACK), nullptr, kUrn + "talkback>"},
      {"silent", record_of(CC_CALLINFO_SILENT), nullptr, kUrn + "callinfo>; mode=silent"},
      {"coaching", record_of(CC_CALLINFO_COACHING), nullptr, kUrn + "callinfo>; mode=coaching"},
      {"none", record_of(CC_CALLINFO_NONE), nullptr, "(null)"},
      {"received callinfo", record_of(CC_CALLINFO_CALLINFO), nullptr, "(null)"},
      {"purpose 9", record_of(9), nullptr, "(null)"},
      {"purpose 13", record_of(13), nullptr, "(null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode(c.record, c.extra), c.expected);
  }
  EXPECT_EQ(ccsip_encode_call_info_hdr(nullptr, nullptr), nullptr);
}

TEST(CallInfoEncoder, NeverExceedsTheValueSize) {
  std::string extra(3000, 'x');
  std::string value = encode(record_of(CC_CALLINFO_BARGE), extra.c_str());
  EXPECT_EQ(value.size(), CCSIP_CALL_INFO_HDR_SIZE - 1u);
  EXPECT_EQ(value.rfind(kUrn + "barge>", 0), 0u);
}

TEST(CallInfoHeaderWriter, AddsTheEncodedValueOrNothing) {
  MessagePtr message(httpish_msg_create());
  cc_call_info_t hold = record_of(CC_CALLINFO_HOLD, 2);
  EXPECT_EQ(sippmh_add_call_info(message.get(), &hold), 0);
  const char* value = httpish_msg_get_header_val(message.get(), "Call-Info", nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(value), kUrn + "hold>; reason= conference");

  MessagePtr other(httpish_msg_create());
  cc_call_info_t unsupported = record_of(CC_CALLINFO_HOLD, 5);
  EXPECT_EQ(sippmh_add_call_info(other.get(), &unsupported), 0);  // the request still goes out
  EXPECT_EQ(httpish_msg_get_header_val(other.get(), "Call-Info", nullptr), nullptr);
  EXPECT_EQ(sippmh_add_call_info(nullptr, &hold), -1);
}

TEST(CallInfoParser, ReadsTheServersCallAttributes) {
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    uint32_t purpose;
    uint32_t flags;
    uint32_t security;
    uint32_t policy;
    uint32_t orientation;
    uint32_t ui_state;
    uint16_t call_instance;
    uint8_t priority;
    const char* gci;
    uint32_t record_invoker;
    uint8_t dusting;
  };
  const Case cases[] = {
      {"security after blank, four-digit instance",
       {kUrn + "callinfo>; security= Encrypted; call-instance=1234"}, 7, 0x11, 4, 0, 0, 0, 123, 0, "", 0, 0},
      {"all attributes",
       {kUrn + "callinfo>;security=NotAuthenticated;orientation=to;ui-state=connected;policy=chaperone;"
               "gci=g-17;record-invoker=silent;isDustingCall;call-instance=2"},
       7, 0x57, 3, 2, 2, 2, 2, 0, "g-17", 2, 1},
      {"names and values ignore case",
       {"<URN:X-KESTRAVA-REMOTECC:CallInfo>; SECURITY=authenticated; Orientation=FROM; UI-State=busy"},
       7, 0x07, 2, 0, 1, 3, 0, 0, "", 0, 0},
      {"unknown values fall back", {kUrn + "callinfo>;security=odd;policy=other;orientation=up;ui-state=idle"},
       7, 0x43, 1, 1, 0, 0, 0, 0, "", 0, 0},
      {"priority 51 clears the instance bit", {kUrn + "callinfo>;call-instance=3;priority=51"}, 7, 0, 0, 0, 0, 0,
       3, 0, "", 0, 0},
      {"priority 7 is the call instance", {kUrn + "callinfo>;priority=7"}, 7, 0, 0, 0, 0, 0, 7, 0, "", 0, 0},
      {"urgent priority", {kUrn + "callinfo>;priority=urgent"}, 7, 0, 0, 0, 0, 0, 0, 1, "", 0, 0},
      {"emergency priority", {kUrn + "callinfo>;priority=emergency"}, 7, 0, 0, 0, 0, 0, 0, 1, "", 0, 0},
      {"call-instance without digits stops the header", {kUrn + "callinfo>;call-instance=x;security=Encrypted"}, 7,
       0, 0, 0, 0, 0, 0, 0, "", 0, 0},
      {"empty ui-state at the end stops the header", {kUrn + "callinfo>;orientation=from;ui-state="}, 7, 0x02, 0, 0,
       1, 0, 0, 0, "", 0, 0},
      {"empty value stops the header", {kUrn + "callinfo>;security= ;orientation=from"}, 7, 0, 0, 0, 0, 0, 0, 0, "",
       0, 0},
      {"unknown parameters are skipped", {kUrn + "callinfo>;colour=red;record-invoker=user"}, 7, 0, 0, 0, 0, 0, 0,
       0, "", 3, 0},
      {"unknown word leaves no purpose", {kUrn + "dance>;purpose=icon"}, 0, 0, 0, 0, 0, 0, 0, 0, "", 0, 0},
      {"other URN is skipped", {"<urn:x-other:hold>"}, 0, 0, 0, 0, 0, 0, 0, 0, "", 0, 0},
      {"no angle brackets", {"urn:x-kestrava-remotecc:hold"}, 0, 0, 0, 0, 0, 0, 0, 0, "", 0, 0},
      {"hold with purpose icon", {kUrn + "hold>;purpose=icon"}, 1, 2, 0, 0, 0, 0, 0, 0, "", 0, 0},
      {"barge with purpose card then other", {kUrn + "barge>; purpose=info; x=1; purpose=card"}, 3, 1, 0, 0, 0, 0, 0,
       0, "", 0, 0},
      {"later header overwrites", {kUrn + "callinfo>;security=Encrypted", kUrn + "resume>"}, 2, 0, 4, 0, 0, 0, 0, 0,
       "", 0, 0},
      {"fifth header ignored",
       {kUrn + "hold>", kUrn + "hold>", kUrn + "hold>", kUrn + "barge>", kUrn + "resume>"}, 3, 0, 0, 0, 0, 0, 0, 0,
       "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessagePtr message = invite_with(c.headers);
    CcbHolder holder;
    ccsip_process_call_info_header(message.get(), &holder.ccb);
    const cc_call_info_t* record = holder.received();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->purpose, c.purpose);
    EXPECT_EQ(record->flags, c.flags);
    EXPECT_EQ(record->security, c.security);
    EXPECT_EQ(record->policy, c.policy);
    EXPECT_EQ(record->orientation, c.orientation);
    EXPECT_EQ(record->ui_state, c.ui_state);
    EXPECT_EQ(record->call_instance, c.call_instance);
    EXPECT_EQ(record->priority, c.priority);
    EXPECT_STREQ(record->global_call_id, c.gci);
    EXPECT_EQ(record->record_invoker, c.record_invoker);
    EXPECT_EQ(record->dusting, c.dusting);
  }
}

TEST(CallInfoParser, ReadsTheHuntPilot) {
  struct Case {
    std::string header;
    const char* name;
    const char* user;
  };
  const Case cases[] = {
      {kUrn + "callinfo>;huntpiloturi=\"Sales Desk\" <sip:5000@192.0.2.1;user=phone>;ui-state=ringout", "Sales Desk",
       "5000"},
      {kUrn + "callinfo>;huntpiloturi=sip:5001@192.0.2.1", "", "5001"},
      {kUrn + "callinfo>;huntpiloturi=<tel:+15550100>", "", "15550100"},
      {kUrn + "callinfo>;huntpiloturi=<<>>", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    MessagePtr message = invite_with({c.header});
    CcbHolder holder;
    ccsip_process_call_info_header(message.get(), &holder.ccb);
    ASSERT_NE(holder.received(), nullptr);
    EXPECT_STREQ(holder.received()->hunt_pilot_name, c.name);
    EXPECT_STREQ(holder.received()->hunt_pilot_user, c.user);
  }
  MessagePtr message = invite_with({cases[0].header});
  CcbHolder holder;
  ccsip_process_call_info_header(message.get(), &holder.ccb);
  EXPECT_EQ(holder.received()->ui_state, 1u);  // parameters after the address are still read
}

TEST(CallInfoParser, MessageWithoutCallInfoLeavesNoRecord) {
  MessagePtr with = invite_with({kUrn + "callinfo>;security=Encrypted"});
  MessagePtr without = invite_with({});
  CcbHolder holder;
  ccsip_process_call_info_header(with.get(), &holder.ccb);
  ASSERT_NE(holder.received(), nullptr);
  ccsip_process_call_info_header(without.get(), &holder.ccb);
  EXPECT_EQ(holder.received(), nullptr);
  ccsip_process_call_info_header(with.get(), nullptr);  // no CCB: nothing happens
}

TEST(CallInfoStore, KeepsACopyUnlessThePurposeIsNone) {
  CcbHolder holder;
  cc_call_info_t hold = record_of(CC_CALLINFO_HOLD, 1);
  ccsip_store_call_info(&hold, &holder.ccb);
  ASSERT_NE(holder.ccb.send_call_info, nullptr);
  EXPECT_NE(holder.ccb.send_call_info, static_cast<void*>(&hold));
  EXPECT_EQ(static_cast<cc_call_info_t*>(holder.ccb.send_call_info)->flags, 1u);
  cc_call_info_t none = record_of(CC_CALLINFO_NONE);
  ccsip_store_call_info(&none, &holder.ccb);
  EXPECT_EQ(holder.ccb.send_call_info, nullptr);
  ccsip_store_call_info(&hold, nullptr);  // no CCB: nothing happens
}
