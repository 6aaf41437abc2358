// Features the call-control server carries out, through the call machine: the REFER that drops a
// conference participant (in the call's own dialog), the server's answers to the feature REFERs,
// and the dialogs a feature names when the call is a shared-line call held by another device.
// An answered incoming call; the far user agent on the UDP socket is also the server.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_remotecc.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/tests/sip_call_fixture.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"

namespace siptest {
namespace {

// Repeats the Via, From, Call-ID and CSeq of the request it answers, because the device matches a
// response to its transaction by them. The extra part takes whole header lines, each with its own
// CR LF.
const char kResponse[] =
    "SIP/2.0 ${status}\r\n"
    "Via: ${via}\r\n"
    "From: ${from}\r\n"
    "To: ${to}\r\n"
    "Call-ID: ${callid}\r\n"
    "CSeq: ${cseqline}\r\n"
    "${extra}"
    "Content-Length: 0\r\n\r\n";

// Each test starts in an answered incoming call, so the device is the called side: dtag is the tag
// it chose, ftag the caller's. Requests the device sends in this dialog therefore have dtag in
// From and ftag in To.
class RemoteCallControl : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    driver_->set_auto_answer(true);
    vars_["callid"] = "rcc-call@127.0.0.1";
    vars_["ftag"] = "far-rcc";
    vars_["branch"] = "inv-rcc";
    send(std::string(kInvite) + peer_sdp(), {{"cseq", "1"}, {"extra", ""}});
    // Three messages answer the INVITE, and header() reads the one received last, so the device's
    // tag is taken from the third. It is stored before the ACK that completes the handshake.
    for (int i = 0; i < 3; ++i) next_line();
    vars_["dtag"] = param(header("To"), "tag");
    send(kInDialog, {{"method", "ACK"}, {"cseq", "1"}, {"extra", ""}, {"branch", "ack1"}});
    pump();
    ASSERT_EQ(state(), SIP_STATE_ACTIVE);
    call_id_ = driver_->events()[0].call_id;
    driver_->clear();
  }
  void TearDown() override {
    // Shared-line records a test left behind would name calls of the next test.
    for (uint16_t hook : hooks_) {
      dm_send_hook_state_notify(1, hook, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "", "", nullptr, 0, 0);
    }
    dm_clear_line_dialogs(1);
    CallFixture::TearDown();
  }

  /// Answers the last request the device sent (its To gets a tag when it has none).
  void respond(const std::string& status, const std::string& extra = "") {
    // A REFER inside the call's dialog already has a To tag, which must come back unchanged; one
    // outside any dialog has none, and the response adds the server's.
    std::string to = header("To");
    if (to.find(";tag=") == std::string::npos) to += ";tag=srv-tag";
    send(kResponse, {{"status", status},
                     {"via", header("Via")},
                     {"from", header("From")},
                     {"to", to},
                     {"callid", header("Call-ID")},
                     {"cseqline", header("CSeq")},
                     {"extra", extra}});
  }

  /// True when call control was told FEATURE_ACK for `feature` with `cause`.
  bool acked(uint32_t feature, uint32_t cause) const {
    for (const CcEvent& event : driver_->events()) {
      if (event.msg_id == CC_MSG_FEATURE_ACK && event.feature == feature && event.cause == cause) return true;
    }
    return false;
  }

  /// A shared-line call another device holds, reported by the server's dialog-info; its
  /// call-control id as the dialog manager gave it.
  uint16_t shared_call(const std::string& sip_call_id, const std::string& id) {
    // The id shapes the tags: "d1" gives the local tag "lt-d1" and the remote tag "rt-d1". The
    // local one is what the table of expected REFERs looks for.
    std::string xml =
        "<?xml version=\"1.0\"?><dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"1\" "
        "state=\"partial\" entity=\"sip:1001@127.0.0.1\"><dialog id=\"" + id + "\" call-id=\"" + sip_call_id +
        "\" local-tag=\"lt-" + id + "\" remote-tag=\"rt-" + id +
        "\" direction=\"initiator\"><state>confirmed</state></dialog></dialog-info>";
    sip_event_body_rec_t* body = nullptr;
    // The decoder allocates the body, which stays the test's to release once the dialog manager
    // has processed it.
    EXPECT_EQ(0, xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, xml.c_str(), static_cast<int>(xml.size()), &body, 0));
    dm_process_dialog_info(1, body);
    free_event_data(body);
    uint16_t gsm_id = 0;
    uint16_t line = 0;
    EXPECT_TRUE(dm_find_dialog_by_call_id(sip_call_id.c_str(), &gsm_id, &line)) << sip_call_id;
    pump();
    driver_->clear();  // the dialog's NOTIFY to call control
    return gsm_id;
  }

  /// This device's own off-hook dialog for a call, as the hook-state reports keep it.
  void hook_dialog(uint16_t gsm_id, const char* sip_call_id, const char* local_tag) {
    // The call gets a second set of identifiers under the same call-control id: the call reported
    // as "held-2@far" is also "offhook-2@dev" with the tag "oh-tag". The id is remembered so that
    // TearDown() can put it on hook again.
    dm_send_hook_state_notify(1, gsm_id, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, sip_call_id, local_tag, nullptr, 0,
                              0);
    hooks_.push_back(gsm_id);
  }

  static cc_feature_data_t participant(const char* target_uri, const char* participant_call_id) {
    cc_feature_data_t data = {};
    snprintf(data.rm_participant.target_uri, sizeof(data.rm_participant.target_uri), "%s",
             target_uri ? target_uri : "");
    snprintf(data.rm_participant.participant_call_id, sizeof(data.rm_participant.participant_call_id), "%s",
             participant_call_id);
    return data;
  }

  uint16_t call_id_ = 0;
  std::vector<uint16_t> hooks_;
};

// ---- dropping a conference participant ----

TEST_F(RemoteCallControl, DroppingAParticipantIsAReferInTheCallsDialog) {
  cc_feature_data_t data = participant("sip:conf-7@192.0.2.20", "leg-3@192.0.2.20");
  driver_->feature(call_id_, CC_FEATURE_RM_CONF_PARTICIPANT, &data);
  std::string line = next_line();
  EXPECT_EQ(line, "REFER sip:2002@127.0.0.1:" + std::to_string(peer_port_) + " SIP/2.0") << "to the far end's Contact";
  EXPECT_EQ(header("Call-ID"), vars_["callid"]) << "in the call's dialog";
  EXPECT_EQ(param(header("From"), "tag"), vars_["dtag"]);
  EXPECT_EQ(param(header("To"), "tag"), vars_["ftag"]);
  EXPECT_EQ(header("Refer-To"), "<sip:conf-7@192.0.2.20;method=BYE?Call-Id=leg-3@192.0.2.20>");
  EXPECT_EQ(header("Require"), "norefersub");
  EXPECT_EQ(header("Content-Length"), "0");
  EXPECT_EQ(header("Content-Type"), "");
  std::string referred_by = header("Referred-By");
  EXPECT_NE(referred_by.find("sip:1001@127.0.0.1"), std::string::npos) << referred_by;
  EXPECT_EQ(referred_by.find("tag="), std::string::npos) << "the party, not the dialog";
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

struct AnswerCase {
  const char* status;
  uint32_t cause;
};

// A 202 acknowledges the feature with OK; 403, 481 and 500 do so with ERROR. Even the 481, which
// says that the far end does not know the dialog, leaves this call active.
TEST_F(RemoteCallControl, TheFarEndsAnswerToTheDropIsTheFeaturesAcknowledgement) {
  const AnswerCase cases[] = {
      {"202 Accepted", CC_CAUSE_OK},
      {"403 Forbidden", CC_CAUSE_ERROR},
      {"481 Call/Transaction Does Not Exist", CC_CAUSE_ERROR},
      {"500 Server Internal Error", CC_CAUSE_ERROR},
  };
  for (const AnswerCase& row : cases) {
    SCOPED_TRACE(row.status);
    cc_feature_data_t data = participant("sip:conf-7@192.0.2.20", "leg-3@192.0.2.20");
    driver_->feature(call_id_, CC_FEATURE_RM_CONF_PARTICIPANT, &data);
    ASSERT_EQ(next_line().rfind("REFER ", 0), 0u);
    respond(row.status);
    pump();
    EXPECT_TRUE(acked(CC_FEATURE_RM_CONF_PARTICIPANT, row.cause));
    // Looks for the opposite cause, so a row that got both an OK and an ERROR acknowledgement
    // fails.
    EXPECT_FALSE(driver_->saw(CC_MSG_FEATURE_ACK, row.cause == CC_CAUSE_OK ? CC_CAUSE_ERROR : CC_CAUSE_OK));
    EXPECT_FALSE(driver_->saw(CC_MSG_RELEASE)) << "the call itself is untouched";
    EXPECT_EQ(state(), SIP_STATE_ACTIVE);
    EXPECT_TRUE(next(10).empty()) << "nothing more on the wire: " << last_;
    driver_->clear();
  }
}

TEST_F(RemoteCallControl, ChallengedDropGoesAgainInTheDialogWithCredentials) {
  cc_feature_data_t data = participant("sip:conf-7@192.0.2.20", "leg-3@192.0.2.20");
  driver_->feature(call_id_, CC_FEATURE_RM_CONF_PARTICIPANT, &data);
  ASSERT_EQ(next_line().rfind("REFER ", 0), 0u);
  std::string first = last_;
  respond("407 Proxy Authentication Required",
          "Proxy-Authenticate: Digest realm=\"test\", nonce=\"d1\", algorithm=MD5\r\n");
  std::string line = next_line();
  ASSERT_EQ(line.rfind("REFER ", 0), 0u) << line;
  EXPECT_EQ(header("Call-ID"), vars_["callid"]);
  EXPECT_EQ(header("Refer-To"), header_of(first, "Refer-To"));
  EXPECT_EQ(header("Require"), "norefersub");
  // The line reads "REFER uri SIP/2.0". The method and its blank take six characters, so the URI
  // runs from position 6 to the next blank. The digest is computed over this URI, so its uri
  // parameter must equal it.
  std::string request_uri = line.substr(6, line.find(' ', 6) - 6);
  std::string answer = header("Proxy-Authorization");
  EXPECT_NE(answer.find("nonce=\"d1\""), std::string::npos) << answer;
  EXPECT_NE(answer.find("uri=\"" + request_uri + "\""), std::string::npos) << answer;
  // stoi stops at the blank, so "102 REFER" gives 102. The repeat is a new request in the dialog
  // and needs the next number.
  int first_cseq = std::stoi(header_of(first, "CSeq"));
  EXPECT_EQ(std::stoi(header("CSeq")), first_cseq + 1);
  respond("202 Accepted");
  pump();
  EXPECT_TRUE(acked(CC_FEATURE_RM_CONF_PARTICIPANT, CC_CAUSE_OK));
  EXPECT_EQ(state(), SIP_STATE_ACTIVE);
}

struct BadParticipantCase {
  const char* name;
  const char* target_uri;
  const char* participant_call_id;
};

// Both values go into the Refer-To header. A CR LF in one would start a header of its own, and a
// closing bracket would end the URI early, so such values are refused as a whole rather than
// escaped or cut.
TEST_F(RemoteCallControl, ParticipantThatCannotBeNamedSafelyIsRefusedWithoutAnyRefer) {
  const BadParticipantCase cases[] = {
      {"no target", "", "leg-3@192.0.2.20"},
      {"no participant", "sip:conf-7@192.0.2.20", ""},
      {"header smuggled into the Call-ID", "sip:conf-7@192.0.2.20", "leg-3\r\nContact: <sip:x@192.0.2.66>"},
      {"bracket closes the URI early", "sip:conf-7@192.0.2.20>;x=1", "leg-3@192.0.2.20"},
      {"target without a terminator", nullptr, "leg-3@192.0.2.20"},
  };
  for (const BadParticipantCase& row : cases) {
    SCOPED_TRACE(row.name);
    cc_feature_data_t data = participant(row.target_uri, row.participant_call_id);
    // participant() wrote an empty string for the null target. The fill covers every byte, the
    // terminator's too, so reading the field as a C string would run past its end.
    if (row.target_uri == nullptr) {  // the whole field used, no terminator
      memset(data.rm_participant.target_uri, 'a', sizeof(data.rm_participant.target_uri));
    }
    driver_->feature(call_id_, CC_FEATURE_RM_CONF_PARTICIPANT, &data);
    EXPECT_TRUE(next(20).empty()) << last_;
    EXPECT_TRUE(acked(CC_FEATURE_RM_CONF_PARTICIPANT, CC_CAUSE_ERROR));
    EXPECT_EQ(state(), SIP_STATE_ACTIVE);
    driver_->clear();
  }
}

// ---- the server's answer to a feature REFER out of the dialog ----

TEST_F(RemoteCallControl, ServersAnswerIsTheAcknowledgementOfTheFeatureItself) {
  const AnswerCase cases[] = {
      {"202 Accepted", CC_CAUSE_OK},
      {"403 Forbidden", CC_CAUSE_ERROR},
      {"503 Service Unavailable", CC_CAUSE_ERROR},
  };
  for (const AnswerCase& row : cases) {
    SCOPED_TRACE(row.status);
    // Park goes out in a REFER with its own Call-ID and its own CCB, outside the call's dialog.
    // The CCB has to be idle again before the next row asks for another.
    driver_->feature(call_id_, CC_FEATURE_CALL_PARK, nullptr);
    ASSERT_EQ(next_line().rfind("REFER ", 0), 0u);
    EXPECT_NE(header("Call-ID"), vars_["callid"]);
    respond(row.status);
    pump();
    EXPECT_TRUE(acked(CC_FEATURE_CALL_PARK, row.cause));
    // Transfers use REFER as well, so the answer has to be reported under the feature that was
    // asked for.
    EXPECT_FALSE(acked(CC_FEATURE_XFER, row.cause)) << "not a transfer";
    EXPECT_EQ(state(1), SIP_STATE_IDLE) << "the REFER's own CCB is given back";
    EXPECT_EQ(state(), SIP_STATE_ACTIVE);
    driver_->clear();
  }
}

// ---- dialogs of shared-line calls held by another device ----

// The first element of that name in the text holds exactly this value.
bool has_element(const std::string& text, const std::string& name, const std::string& value) {
  // An element can be written as an open and close pair or as a single self-closing tag, and
  // whichever form comes first decides. Both forms can hold the empty value, but an element that
  // is absent gives false even when the value asked for is empty.
  size_t open = text.find("<" + name + ">");
  size_t empty = text.find("<" + name + "/>");
  if (empty != std::string::npos && (open == std::string::npos || empty < open)) return value.empty();
  if (open == std::string::npos) return false;
  // Comparing through the closing tag makes the match exact: a linenumber of 21 does not pass for
  // 2.
  std::string whole = "<" + name + ">" + value + "</" + name + ">";
  return text.compare(open, whole.size(), whole) == 0;
}

// The ids are assigned at run time, so the table names where an id comes from, and id_of() turns
// that into the number once the shared calls exist.
enum Source { kThisCall, kHeldElsewhere, kHeldElsewhereOffHook, kUnknown, kNone };

// Rows with sent false leave the expected texts null, because the loop moves on before it reads
// them. In a row that is sent, a null consult_local_tag means that the tag is not compared, while
// "" demands an empty element.
struct SharedCase {
  const char* name;
  uint32_t feature;
  Source first;   // the data's call id
  Source second;  // the data's second call id
  bool sent;
  const char* dialog_call_id;   // of <dialogid>, "" when empty
  const char* consult_call_id;  // of <consultdialogid>
  const char* consult_local_tag;
};

// The Call-ID and tags come from the CCB for this call and from the dialog manager for a call held
// elsewhere; an id that neither knows refuses the feature. Conference accepts either call as the
// first one. Cancel needs the first to have a CCB, so the row with the two swapped is refused.
TEST_F(RemoteCallControl, FeatureNamingASharedLineCallTakesItsDialogFromTheDialogManager) {
  const SharedCase cases[] = {
      {"conference with a call held elsewhere", CC_FEATURE_B2BCONF, kThisCall, kHeldElsewhere, true,
       "rcc-call@127.0.0.1", "held-1@far", "lt-d1"},
      {"conference from a call held elsewhere", CC_FEATURE_B2BCONF, kHeldElsewhere, kThisCall, true, "held-1@far",
       "rcc-call@127.0.0.1", nullptr},
      {"conference without a second call", CC_FEATURE_B2BCONF, kThisCall, kNone, true, "rcc-call@127.0.0.1", "", ""},
      {"conference with a call nobody knows", CC_FEATURE_B2BCONF, kThisCall, kUnknown, false, nullptr, nullptr,
       nullptr},
      {"conference from a call nobody knows", CC_FEATURE_B2BCONF, kUnknown, kThisCall, false, nullptr, nullptr,
       nullptr},
      {"cancel against a call held elsewhere", CC_FEATURE_CANCEL, kThisCall, kHeldElsewhere, true,
       "rcc-call@127.0.0.1", "held-1@far", "lt-d1"},
      {"cancel prefers the off-hook dialog", CC_FEATURE_CANCEL, kThisCall, kHeldElsewhereOffHook, true,
       "rcc-call@127.0.0.1", "offhook-2@dev", "oh-tag"},
      {"cancel against a call nobody knows", CC_FEATURE_CANCEL, kThisCall, kUnknown, false, nullptr, nullptr,
       nullptr},
      {"cancel of a call without a CCB here", CC_FEATURE_CANCEL, kHeldElsewhere, kThisCall, false, nullptr, nullptr,
       nullptr},
  };
  uint16_t held = shared_call("held-1@far", "d1");
  uint16_t held_offhook = shared_call("held-2@far", "d2");
  hook_dialog(held_offhook, "offhook-2@dev", "oh-tag");
  auto id_of = [&](Source source) -> uint16_t {
    switch (source) {
      case kThisCall: return call_id_;
      case kHeldElsewhere: return held;
      case kHeldElsewhereOffHook: return held_offhook;
      case kUnknown: return 4321;
      default: return 0;
    }
  };
  for (const SharedCase& row : cases) {
    SCOPED_TRACE(row.name);
    cc_feature_data_t data = {};
    data.cnf.call_id = id_of(row.first);
    data.cnf.target_call_id = id_of(row.second);
    driver_->feature(call_id_, row.feature, &data);
    std::string got = next(20);
    if (!row.sent) {
      EXPECT_TRUE(got.empty()) << got;
      EXPECT_TRUE(acked(row.feature, CC_CAUSE_ERROR));
      EXPECT_EQ(state(1), SIP_STATE_IDLE) << "the child made for it is given back";
      driver_->clear();
      continue;
    }
    ASSERT_EQ(got.rfind("REFER ", 0), 0u) << got;
    // Both parts of the body have a callid, and has_element() looks at the first one it finds, so
    // the text is cut at the consultdialogid element and each half is searched alone.
    size_t consult = got.find("<consultdialogid>");
    ASSERT_NE(consult, std::string::npos) << got;
    std::string dialog = got.substr(0, consult);
    std::string consult_part = got.substr(consult);
    EXPECT_TRUE(has_element(dialog, "callid", row.dialog_call_id)) << got;
    EXPECT_TRUE(has_element(consult_part, "callid", row.consult_call_id)) << got;
    if (row.consult_local_tag) {
      EXPECT_TRUE(has_element(consult_part, "localtag", row.consult_local_tag)) << got;
    }
    respond("202 Accepted");
    pump();
    EXPECT_TRUE(acked(row.feature, CC_CAUSE_OK));
    driver_->clear();
  }
}

TEST_F(RemoteCallControl, MobilityNamesTheButtonTheCallsLineSitsOn) {
  int32_t first = 0;
  int32_t second = 0;
  config_get_line_value(CFGID_LINE_Index, &first, sizeof(first), 1);
  config_get_line_value(CFGID_LINE_Index, &second, sizeof(second), 2);
  set_int(CFGID_LINE_Index, 5);      // button 1 holds line 5
  set_int(CFGID_LINE_Index + 1, 1);  // button 2 holds line 1, the call's
  driver_->feature(call_id_, CC_FEATURE_MOBILITY, nullptr);
  std::string got = next(20);
  // Restored before the first assertion, because a failing ASSERT returns at once and would leave
  // the changed buttons to later tests.
  set_int(CFGID_LINE_Index, first);
  set_int(CFGID_LINE_Index + 1, second);
  ASSERT_EQ(got.rfind("REFER ", 0), 0u) << got;
  EXPECT_TRUE(has_element(got, "softkeyevent", "Mobility")) << got;
  EXPECT_TRUE(has_element(got, "linenumber", "2")) << got;
  EXPECT_TRUE(has_element(got, "callid", vars_["callid"])) << got;
}

// ---- why a call is held, resumed or placed: the Call-Info the server reads ----

struct HoldInfoCase {
  const char* name;
  uint32_t feature;
  uint32_t purpose;
  uint32_t reason;
  const char* call_info;  // "" when the re-INVITE carries none
};

// Each expected text continues the URN prefix, so "hold" is followed by the bracket that closes
// the one opened there. Reasons 1, 2 and 7 come out as transfer, conference and dpark. Reason 0
// leaves the parameter out, and a purpose of none leaves out the whole header.
TEST_F(RemoteCallControl, HoldAndResumeCarryTheCallInformationCallControlGives) {
  const std::string urn = "<urn:x-kestrava-remotecc:";
  const HoldInfoCase cases[] = {
      {"hold for a transfer", CC_FEATURE_HOLD, CC_CALLINFO_HOLD, 1, "hold>; reason= transfer"},
      {"resume after a conference", CC_FEATURE_RESUME, CC_CALLINFO_RESUME, 2, "resume>; reason= conference"},
      {"hold without information", CC_FEATURE_HOLD, CC_CALLINFO_NONE, 0, ""},
      {"resume without a reason", CC_FEATURE_RESUME, CC_CALLINFO_RESUME, 0, "resume>"},
      {"hold for a directed park", CC_FEATURE_HOLD, CC_CALLINFO_HOLD, 7, "hold>; reason= dpark"},
  };
  for (const HoldInfoCase& row : cases) {
    SCOPED_TRACE(row.name);
    cc_feature_data_t data = {};
    cc_call_info_t& info = row.feature == CC_FEATURE_HOLD ? data.hold.call_info : data.resume.call_info;
    info.purpose = row.purpose;
    info.flags = row.reason;
    driver_->feature(call_id_, row.feature, &data);
    ASSERT_EQ(next_line().rfind("INVITE ", 0), 0u) << last_;
    EXPECT_EQ(header("Call-Info"), row.call_info[0] ? urn + row.call_info : "") << last_;
    // The re-INVITE has to be finished with its 200 and ACK before the next row, as one side
    // cannot have two INVITEs in progress in a dialog.
    respond("200 OK");
    EXPECT_EQ(next_line().rfind("ACK ", 0), 0u) << last_;
    pump();
    EXPECT_EQ(state(), SIP_STATE_ACTIVE);
    driver_->clear();
  }
}

TEST_F(RemoteCallControl, PlacedCallCarriesTheGlobalCallIdCallControlGives) {
  cc_call_info_t info = {};
  info.purpose = CC_CALLINFO_GLOBAL;
  snprintf(info.global_call_id, sizeof(info.global_call_id), "%s", "gci-0042");
  cc_caller_id_t caller = {};
  caller.called_number = STRLIB_MALLOC("2003");
  caller.calling_number = STRLIB_MALLOC("1001");
  cc_msg_body_info_t body = {};
  cc_int_setup(CC_SRC_GSM, CC_SRC_SIP, cc_get_new_call_id(), 1, &caller, 1, 2, 0, nullptr, &info, FALSE, nullptr, &body,
               FALSE);
  cc_free_caller_id(&caller);
  std::string line = next_line();
  ASSERT_EQ(line.rfind("INVITE sip:2003@", 0), 0u) << line;
  EXPECT_EQ(header("Call-Info"), "<urn:x-kestrava-remotecc:callinfo>; gci= gci-0042");
}

TEST_F(RemoteCallControl, SharedLineDialogIdentifiersAreCopiedBounded) {
  std::string long_call_id(300, 'c');
  std::string long_tag(100, 't');
  sip_shr_dialog_t dialog = {long_call_id.c_str(), long_tag.c_str(), "to-tag"};
  sip_dialog_ids_t ids = {};
  copy_dialog_data_from_shr_diag(&ids, &dialog);
  // A Call-ID of 300 characters is cut to 127 and a tag of 100 to 63, each followed by its
  // terminator, so the copies remain valid C strings.
  EXPECT_EQ(std::string(ids.callid), long_call_id.substr(0, 127));
  EXPECT_EQ(std::string(ids.localtag), long_tag.substr(0, 63));
  EXPECT_STREQ(ids.remotetag, "to-tag");
  copy_dialog_data_from_shr_diag(&ids, nullptr);  // nothing happens
  copy_dialog_data_from_shr_diag(nullptr, &dialog);
  EXPECT_STREQ(ids.remotetag, "to-tag");
}

}  // namespace
}  // namespace siptest
