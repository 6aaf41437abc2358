// Reliable delivery: which stored record a received message duplicates, and the coupled
// message that answers it.

#include "sipstack/sipstack/ccsip_reldev.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sipstack/sipstack/ccsip_pmh.h"

namespace {

// The record starts zeroed and gets the same from user, from host and to user each time, so two
// records differ only where the arguments or a later edit make them differ.
sip_rel_dev_rec_t record(const char* call_id, uint32_t cseq, uint32_t method, const char* to_tag, bool request,
                         uint32_t code = 0) {
  sip_rel_dev_rec_t r = {};
  r.is_request = request ? 1 : 0;
  strcpy(r.call_id, call_id);
  r.cseq = cseq;
  r.method = method;
  strcpy(r.to_tag, to_tag);
  strcpy(r.from_user, "2002");
  strcpy(r.from_host, "127.0.0.1");
  strcpy(r.to_user, "1001");
  r.code = code;
  return r;
}

class SipRelDev : public ::testing::Test {
 protected:
  // The record list is global, and the tests count on slot numbers, such as 0 for the first stored
  // record, so it has to be empty at the start.
  void SetUp() override { sipRelDevAllMessagesClear(); }
  void TearDown() override { sipRelDevAllMessagesClear(); }
};

struct DuplicateCase {
  const char* name;
  sip_rel_dev_rec_t probe;
  bool duplicate;
};

TEST_F(SipRelDev, DuplicatesMatchTheIdentityAndResponsesTheCode) {
  // The stored request has code 0, and a probe with code 486 still matches it; the response stored
  // with 200 matches 200 but not 481. The to tag " ABC " matches "abc", while the call id "C1"
  // does not match "c1".
  sip_rel_dev_rec_t stored_request = record("c1", 5, sipMethodInvite, "abc", true);
  sip_rel_dev_rec_t stored_response = record("c2", 7, sipMethodBye, "t2", false, 200);
  sipRelDevMessageStore(&stored_request);
  sipRelDevMessageStore(&stored_response);
  sip_rel_dev_rec_t other_user = record("c1", 5, sipMethodInvite, "abc", true);
  strcpy(other_user.from_user, "2003");
  const DuplicateCase cases[] = {
      {"same request", record("c1", 5, sipMethodInvite, "abc", true), true},
      {"request ignores the code", record("c1", 5, sipMethodInvite, "abc", true, 486), true},
      {"to tag in another case with blanks", record("c1", 5, sipMethodInvite, " ABC ", true), true},
      {"call id differs in case", record("C1", 5, sipMethodInvite, "abc", true), false},
      {"another cseq", record("c1", 6, sipMethodInvite, "abc", true), false},
      {"another from user", other_user, false},
      {"response with the same code", record("c2", 7, sipMethodBye, "t2", false, 200), true},
      {"response with another code", record("c2", 7, sipMethodBye, "t2", false, 481), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The negative start lets the check on index show whether a match wrote a slot number: a
    // duplicate has to leave 0 or more here, a miss something below 0.
    int index = -2;
    EXPECT_EQ(sipRelDevMessageIsDuplicate(&c.probe, &index), c.duplicate);
    EXPECT_EQ(index >= 0, c.duplicate);
  }
}

TEST_F(SipRelDev, FiftySecondRecordOverwritesTheFirstSlot) {
  // The list holds 51 records. Calls 0 to 50 fill slots 0 to 50 and call-51 wraps round to slot 0,
  // so call-0 is no longer known as a duplicate.
  for (int i = 0; i < 52; ++i) {
    sip_rel_dev_rec_t r = record(("call-" + std::to_string(i)).c_str(), 1, sipMethodOptions, "", true);
    sipRelDevMessageStore(&r);
  }
  EXPECT_STREQ(gSIPRRList[0].call_id, "call-51");
  EXPECT_EQ(gSIPRRList[0].coupled_valid, 0);
  sip_rel_dev_rec_t first = record("call-0", 1, sipMethodOptions, "", true);
  EXPECT_FALSE(sipRelDevMessageIsDuplicate(&first, nullptr));
}

TEST_F(SipRelDev, CoupledMessageIsStoredAndCopiedOnlyWhenItFits) {
  sip_rel_dev_rec_t r = record("c9", 3, sipMethodInvite, "", true);
  sipRelDevMessageStore(&r);
  sip_message_rec_t* answer = httpish_msg_create();
  httpish_msg_add_respline(answer, "SIP/2.0", 486, "Busy Here");
  httpish_msg_add_text_header(answer, "To", "<sip:1001@127.0.0.1>");
  httpish_msg_add_int_header(answer, "Content-Length", 0);
  zpr_ip_addr_t dest = {};
  // The record is found by call id, CSeq and method, and its slot is returned. The message stays
  // with the test, which uses it again and then frees it.
  int index = sipRelDevCoupledMessageStore(answer, "c9", 3, sipMethodInvite, FALSE, 0, &dest, 5060, FALSE);
  ASSERT_EQ(index, 0);
  char buffer[4096];
  uint32_t length = sipRelDevGetStoredCoupledMessage(index, buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer, length).rfind("SIP/2.0 486 Busy Here\r\n", 0), 0u);
  EXPECT_EQ(sipRelDevGetStoredCoupledMessage(index, buffer, length - 1), 0u) << "a short buffer gets nothing";
  EXPECT_EQ(sipRelDevCoupledMessageStore(answer, "c9", 4, sipMethodInvite, FALSE, 0, &dest, 5060, FALSE), -1);
  httpish_msg_free(answer);
}

TEST_F(SipRelDev, DuplicateWithoutAStoredAnswerSendsNothing) {
  sip_rel_dev_rec_t r = record("c10", 1, sipMethodBye, "", true);
  sipRelDevMessageStore(&r);
  // Slot 0 holds a record but no answer; 51 is one past the last slot.
  EXPECT_EQ(sipRelDevCoupledMessageSend(0), -1);
  EXPECT_EQ(sipRelDevCoupledMessageSend(51), -1);
}

TEST_F(SipRelDev, MessageLongerThanTheStoreCannotBeCoupled) {
  sip_rel_dev_rec_t r = record("c11", 1, sipMethodInvite, "", true);
  sipRelDevMessageStore(&r);
  sip_message_rec_t* answer = httpish_msg_create();
  httpish_msg_add_respline(answer, "SIP/2.0", 200, "OK");
  // The header value alone is 3600 characters, and the status line and header name come on top of
  // it.
  std::string big(3600, 'x');
  httpish_msg_add_text_header(answer, "X-Big", big.c_str());
  zpr_ip_addr_t dest = {};
  EXPECT_EQ(sipRelDevCoupledMessageStore(answer, "c11", 1, sipMethodInvite, FALSE, 0, &dest, 5060, TRUE), -1);
  httpish_msg_free(answer);
}

}  // namespace
