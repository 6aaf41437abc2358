// Request URI, Contact and Route set: loose and strict routing on both sides of a call, the
// initial INVITE's request URI, and the ACK after a failure.

#include "sipstack/sipstack/ccsip_route.h"

#include <gtest/gtest.h>

#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/tests/sip_sender_fixture.h"

namespace {

class SipRoute : public siptest::SenderFixture {
 protected:
  // The Route value a request of the CCB gets, or "" without one.
  static std::string route_of(sip_ccb_rec_t* ccb) {
    // The message exists just to receive the header; the value is copied into a string before the
    // message is freed.
    sip_message_rec_t* message = httpish_msg_create();
    EXPECT_EQ(sipSPIAddRouteHeaders(message, ccb, nullptr, 0), 1);
    const char* value = httpish_msg_get_header_val(message, "Route", nullptr);
    std::string text = value ? value : "";
    httpish_msg_free(message);
    return text;
  }
};

struct RouteCase {
  const char* name;
  bool incoming;
  const char* record_route;
  const char* contact;
  const char* expected_route;
  const char* expected_uri;
};

// The called side keeps the Record-Route order and the calling side reverses it: b, a becomes a,
// b. When the next hop is strict, as a.example.test without lr is in the second row, its URI
// becomes the request URI and the Contact moves to the end of the Route. Hops without a port get
// 5060. For the incoming call the dir parameter of the first hop is also added to the request URI.
TEST_F(SipRoute, RouteSetsOfBothSidesFollowLooseAndStrictRouting) {
  const RouteCase cases[] = {
      {"incoming call, loose first hop", true, "<sip:a.example.test;lr;dir=in>, <sip:b.example.test:5070;lr>",
       "<sip:2002@192.0.2.7:5062>", "<sip:a.example.test:5060;lr;dir=in>,<sip:b.example.test:5070;lr>",
       "sip:2002@192.0.2.7:5062;dir=in"},
      {"outgoing call, strict last hop", false, "<sip:b.example.test;lr>, <sip:a.example.test>",
       "<sip:2002@192.0.2.7:5062>", "<sip:b.example.test:5060;lr>, <sip:2002@192.0.2.7:5062>",
       "sip:a.example.test"},
      {"outgoing call, loose route set", false, "<sip:b.example.test;lr>, <sip:a.example.test;lr>",
       "<sip:2002@192.0.2.7:5062>", "<sip:a.example.test:5060;lr>,<sip:b.example.test:5060;lr>",
       "sip:2002@192.0.2.7:5062"},
      {"no route set", false, nullptr, "<sip:2002@192.0.2.7:5062;transport=tcp>", "",
       "sip:2002@192.0.2.7:5062;transport=tcp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sip_ccb_rec_t* ccb = established_call();
    if (c.incoming) ccb->flags |= INCOMING;
    // The CCB holds a parsed Contact of its own, so one that the fixture has set is freed before
    // it is replaced.
    if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
    ccb->contact_info = sippmh_parse_contact(c.contact);
    ccb->record_route_info = c.record_route ? sippmh_parse_record_route(c.record_route) : nullptr;
    EXPECT_EQ(route_of(ccb), c.expected_route);
    ASSERT_EQ(sipSPIGenRequestURI(ccb, sipMethodBye, FALSE), 1);
    EXPECT_STREQ(ccb->req_uri, c.expected_uri);
  }
}

struct InitialCase {
  const char* name;
  const char* called;
  uint32_t user_phone;
  const char* expected;
};

// The registrar's address fills in for a missing host. user=phone is appended when user_phone is
// set, unless the URI already has a user parameter, like user=ip in the third row.
TEST_F(SipRoute, InitialInviteRequestUri) {
  const InitialCase cases[] = {
      {"no host gets the registrar and user=phone", "<sip:2002>", 1, "sip:2002@127.0.0.1;user=phone"},
      {"with host, user=phone replaces the bracket", "<sip:2002@pbx.example.test>", 1,
       "sip:2002@pbx.example.test;user=phone"},
      {"user= already there is kept", "<sip:2002@pbx.example.test;user=ip>", 1, "sip:2002@pbx.example.test;user=ip"},
      {"plain", "<sip:2002@pbx.example.test>", 0, "sip:2002@pbx.example.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sip_ccb_rec_t* ccb = outgoing_call();
    ccb->called_number = STRLIB_UPDATE(ccb->called_number, c.called);
    ccb->user_phone = c.user_phone;
    ASSERT_EQ(sipSPIGenRequestURI(ccb, sipMethodInvite, TRUE), 1);
    EXPECT_STREQ(ccb->req_uri, c.expected);
  }
}

// An ACK for a failure belongs to the INVITE's transaction and repeats its request URI, here the
// saved sent_req_uri. After a 2xx it is a request of its own and goes to the remote target. The
// response class, 4 or 2, is read from the call's history entry.
TEST_F(SipRoute, AckAfterAFailureUsesTheInvitesRequestUri) {
  sip_ccb_rec_t* ccb = established_call();
  ccb->sent_req_uri = STRLIB_UPDATE(ccb->sent_req_uri, "sip:2002@pbx.example.test");
  gCallHistory[0].last_response_class = 4;
  ASSERT_EQ(sipSPIGenRequestURI(ccb, sipMethodAck, FALSE), 1);
  EXPECT_STREQ(ccb->req_uri, "sip:2002@pbx.example.test");
  gCallHistory[0].last_response_class = 2;
  ASSERT_EQ(sipSPIGenRequestURI(ccb, sipMethodAck, FALSE), 1);
  EXPECT_EQ(std::string(ccb->req_uri).rfind("sip:2002@127.0.0.1:", 0), 0u) << "after a 2xx: the remote target";
  // The history is global, so the class is put back to 0 for the tests that follow.
  gCallHistory[0].last_response_class = 0;
}

TEST_F(SipRoute, RegistrationContactCarriesBothInstancesActiveFirst) {
  sip_ccb_rec_t* ccb = harness_->ccb(51);
  sip_sm_ccb_init(ccb, 51, 1, 1);
  sip_message_rec_t* message = httpish_msg_create();
  httpish_msg_add_reqline(message, "REGISTER", "sip:127.0.0.1", "SIP/2.0");
  ASSERT_EQ(sipSPIAddContactHeader(ccb, message), 0);
  std::string contact = httpish_msg_get_header_val(message, "Contact", nullptr);
  // The two instances differ in their last two digits, 60 and 5f, and their order in the header is
  // read from the positions where they are found.
  size_t active = contact.find("001b2c3d4e60");
  size_t wired = contact.find("001b2c3d4e5f");
  ASSERT_NE(active, std::string::npos);
  ASSERT_NE(wired, std::string::npos);
  EXPECT_LT(active, wired);
  EXPECT_EQ(contact.find("kestrava-keep-alive"), std::string::npos) << "a line's own registration";
  httpish_msg_free(message);
}

TEST_F(SipRoute, LineOfADirectoryNumber) {
  EXPECT_EQ(get_dn_line_from_dn("1001"), 1);
  EXPECT_EQ(get_dn_line_from_dn("9999"), 9);
}

}  // namespace
