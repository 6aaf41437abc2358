// The conference roster: conference-information bodies (RFC 4575, as the call-control server
// sends them in SIP INFO) decoded into the call's live roster through the application task,
// read back through the call and call-log API, and the removal of a participant.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_call_log.h"
#include "sipstack/ccapp/conf_roster.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"

namespace ccapptest {
namespace {

// Drives conference bodies through the whole receive path and reads the result back. A test builds
// its XML with document(), and receive() posts it to the application task as a CCAPP_RCVD_INFO for
// one connected call. The CCAPI getters then read the roster through a call info reference, which
// is released after use. A roster body that decodes replaces the previous one, so the order of
// receive() calls within a test matters. The RosterRecords tests skip the task and call the
// decoder, copy and free functions directly on a local roster.
constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;
constexpr cc_call_handle_t kHandle = (1u << 16) | 3u;

// One user element of the body. The order of the fields matters, because the tests fill them by
// position.
struct User {
  std::string entity;
  std::string name;
  std::string status;
  std::string call_id;
  std::string security = "Encrypted";
  std::string extra = "";  // more endpoint children, after call-info
};

// Builds a complete body whose user-count follows the size of the list. Texts are inserted without
// XML escaping, so they must not hold characters such as & or <. Another root name gives a body
// that is well formed but no roster.
std::string document(const std::vector<User>& users, int max_users = 16, const std::string& root = "conference-info") {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
                    " xmlns=\"urn:ietf:params:xml:ns:conference-info\" entity=\"sips:conf-1@conf.example\" "
                    "state=\"full\" version=\"1\">\n"
                    "  <conference-description><maximum-user-count>" +
                    std::to_string(max_users) +
                    "</maximum-user-count></conference-description>\n"
                    "  <conference-state><user-count>" +
                    std::to_string(users.size()) + "</user-count></conference-state>\n  <users>\n";
  for (const auto& user : users) {
    // An empty entity drops the attribute altogether instead of writing an empty one. The extra
    // children come after call-info, so a self or host element placed there finds the call-id
    // already decoded.
    doc += "    <user" + (user.entity.empty() ? std::string() : " entity=\"" + user.entity + "\"") + ">\n" +
           "      <display-text>" + user.name + "</display-text>\n      <endpoint>\n        <status>" + user.status +
           "</status>\n        <call-info><security>" + user.security + "</security><sip><call-id>" + user.call_id +
           "</call-id></sip></call-info>\n" + user.extra + "      </endpoint>\n    </user>\n";
  }
  return doc + "  </users>\n</" + root + ">\n";
}

// Goes into User::extra: it marks the user as the call's own participant and grants it the right
// to remove others.
const char* kSelfMayRemove =
    "<self><user-capabilities><remove-participant>true</remove-participant></user-capabilities></self>";

class ConferenceRoster : public CcappTest {
 protected:
  void SetUp() override {
    CcappTest::SetUp();
    post_state(kLine, kCall, CONNECTED);
    // Forgets the events raised by connecting the call, so that a test sees just those caused by
    // its own bodies.
    host().reset();
  }

  // The content type is a parameter so that a test can send an INFO body of another kind down the
  // same path.
  void receive(const std::string& body, const char* content_type = "application/conference-info+xml") {
    ccapp_rcvd_info_t info = {};
    info.session_id = createSessionId(kLine, kCall);
    info.package = str("conference");
    info.content_type = str(content_type);
    info.body = str(body.c_str());
    post(CCAPP_RCVD_INFO, info);
  }

  // The participants' ids of the live roster as the host lists them.
  static std::vector<std::string> listed(int capacity = 16) {
    cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
    std::vector<cc_participant_ref_t> ids(static_cast<size_t>(capacity));
    // The count goes in as the room in the array and comes back as the number of ids written. With
    // room for 16 and three participants it returns as 3.
    int count = capacity;
    CCAPI_CallInfo_getConfParticipants(info, ids.data(), &count);
    std::vector<std::string> out;
    // The ids are copied into strings while the call info is still held, so the result does not
    // depend on it after the release.
    for (int i = 0; i < count; ++i) out.push_back(ids[static_cast<size_t>(i)]);
    CCAPI_Call_releaseCallInfo(info);
    return out;
  }

  // The users differ in every field that is decoded. Their entities cover a number parameter
  // closed by a semicolon, no parameter at all, and a number parameter at the very end. The first
  // user is self and the second is the host.
  static std::vector<User> three() {
    return {
        {"sip:1001@cm.example;x-kestrava-number=1001;tag", "Anna Berg", "connected", "leg-1",
         "Encrypted", kSelfMayRemove},
        {"sip:1002@cm.example", "Bo Lind", "on-hold", "leg-2", "Authenticated", "<host/>"},
        {"sip:1003@cm.example;x-kestrava-number=1003", "Cai Noor", "alerting", "leg-3", "NotAuthenticated"},
    };
  }
};

TEST_F(ConferenceRoster, EachUserBecomesAParticipantInDocumentOrder) {
  receive(document(three()));
  // The raw INFO is reported first and the roster change second. A body that is no roster raises
  // the first event alone.
  EXPECT_EQ(host().event_ids(HostEvent::kCall),
            (std::vector<int>{CCAPI_CALL_EV_RECEIVED_INFO, CCAPI_CALL_EV_CONF_PARTICIPANT_INFO}));
  ASSERT_EQ(listed(), (std::vector<std::string>{"leg-1", "leg-2", "leg-3"}));
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(CCAPI_CallInfo_getIsConference(info));
  const struct {
    const char* id;
    const char* name;
    const char* number;
    const char* uri;
    int status;
    int security;
  } expected[] = {
      {"leg-1", "Anna Berg", "1001", "1001@cm.example", 3, CC_SECURITY_ENCRYPTED},
      {"leg-2", "Bo Lind", "1002", "", 4, CC_SECURITY_AUTHENTICATED},
      // The number parameter last, with no ';' after it: no number.
      {"leg-3", "Cai Noor", "", "1003@cm.example", 2, CC_SECURITY_NOT_AUTHENTICATED},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantName(info, e.id), e.name);
    // For leg-1 the number is the text between "x-kestrava-number=" and the next semicolon. For
    // leg-2, which has no parameters, it is the user part of the address, 1002.
    EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantNumber(info, e.id), e.number);
    // The address loses its scheme and everything from the first semicolon on. An entity without a
    // semicolon, such as leg-2's, gives an empty address.
    EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantUri(info, e.id), e.uri);
    EXPECT_EQ(CCAPI_CallInfo_getConfParticipantStatus(info, e.id), e.status);
    EXPECT_EQ(CCAPI_CallInfo_getConfParticipantSecurity(info, e.id), e.security);
  }
  EXPECT_STREQ(CCAPI_CallInfo_getConfSelfParticipant(info), "leg-1");
  EXPECT_STREQ(CCAPI_CallInfo_getConfHostParticipant(info), "leg-2");
  EXPECT_TRUE(CCAPI_CallInfo_isConfSelfParticipant(info, "leg-1"));
  EXPECT_FALSE(CCAPI_CallInfo_isConfHostParticipant(info, "leg-1"));
  // A null id is answered with false, like an id that does not match.
  EXPECT_FALSE(CCAPI_CallInfo_isConfHostParticipant(info, nullptr));
  EXPECT_TRUE(CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(info));
  EXPECT_EQ(CCAPI_CallInfo_getConfParticipantMax(info), 16);
  // For an id missing from the roster the status is 0 and the texts are empty strings, not null.
  EXPECT_EQ(CCAPI_CallInfo_getConfParticipantStatus(info, "leg-9"), 0);
  EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantName(info, "leg-9"), "");
  CCAPI_Call_releaseCallInfo(info);
}

// One entity per round, each under the id leg-1, since each body replaces the one before. With
// neither a parameter nor an @, "sip:conference" gives nothing, while the bare "1004" is taken
// whole as the number. The last case sends a user without an entity attribute.
TEST_F(ConferenceRoster, EntitiesGiveNumbersAndAddresses) {
  const struct {
    const char* entity;
    const char* number;
    const char* uri;
  } cases[] = {
      {"sip:1001@host;x-kestrava-number=1001;tag", "1001", "1001@host"},
      {"sip:1001@host;x-kestrava-number=1001", "", "1001@host"},
      {"sip:1002@host", "1002", ""},
      {"sip:conference", "", ""},
      {"1004", "1004", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    receive(document({{c.entity, "Someone", "connected", "leg-1"}}));
    cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
    EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantNumber(info, "leg-1"), c.number);
    EXPECT_STREQ(CCAPI_CallInfo_getConfParticipantUri(info, "leg-1"), c.uri);
    CCAPI_Call_releaseCallInfo(info);
  }
}

// Checks the right twice: as the capability getter reports it and as the removal request obeys it.
// An empty element and one without content both count as no right.
TEST_F(ConferenceRoster, TheRightToRemoveOthersNeedsTheWordTrue) {
  const struct {
    const char* right;
    bool granted;
  } cases[] = {
      {"<remove-participant>true</remove-participant>", true},
      {"<remove-participant>false</remove-participant>", false},
      {"<remove-participant></remove-participant>", false},
      {"<remove-participant/>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right);
    User self{"sip:1001@host", "Me", "connected", "leg-1", "Encrypted",
              std::string("<self><user-capabilities>") + c.right + "</user-capabilities></self>"};
    receive(document({self, {"sip:1002@host", "Other", "connected", "leg-2"}}));
    cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
    EXPECT_EQ(CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(info) != 0, c.granted);
    CCAPI_Call_releaseCallInfo(info);
    // Empties the queues, so that what is read after the removal was sent by the removal.
    queues().take();
    EXPECT_EQ(CCAPI_Call_removeConfParticipant(kHandle, "leg-2") != 0, c.granted);
    // The request is carried out on the application task, so the test waits for it before looking
    // at the queue.
    sync();
    auto sent = queues().take_gsm();
    if (!c.granted) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].feature, CC_FEATURE_RM_CONF_PARTICIPANT);
    // The message carries both the participant's entity, as it stood in the body with its scheme,
    // and its call id.
    EXPECT_EQ(sent[0].text, "sip:1002@host");
    EXPECT_EQ(sent[0].text2, "leg-2");
  }
  EXPECT_FALSE(CCAPI_Call_removeConfParticipant(kHandle, "leg-9")) << "no such participant";
  EXPECT_FALSE(CCAPI_Call_removeConfParticipant((1u << 16) | 9u, "leg-2")) << "no such call";
}

// The participant id comes from the call-id inside call-info. Self and host elements read before
// it record the id known at that moment, which is still empty.
TEST_F(ConferenceRoster, SelfAndHostTakeTheIdDecodedSoFar) {
  User self_first{"sip:1001@host", "Me", "connected", "", "Encrypted", ""};
  std::string doc = document({self_first});
  // Move self and host in front of call-info.
  std::string endpoint = "<endpoint>\n        <status>connected</status>\n";
  // The search text must match the output of document() to the space. If it does not, find()
  // returns npos and replace() throws. The call-info written by document() stays behind the
  // inserted one, with an empty call-id.
  doc.replace(doc.find(endpoint), endpoint.size(), endpoint + "<self/><host/><call-info><sip><call-id>leg-1</call-id>"
                                                              "</sip></call-info>");
  receive(doc);
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
  EXPECT_STREQ(CCAPI_CallInfo_getConfSelfParticipant(info), "");
  EXPECT_STREQ(CCAPI_CallInfo_getConfHostParticipant(info), "");
  CCAPI_Call_releaseCallInfo(info);
}

// Three participants are set up first, then each body that is not a roster must leave all three in
// place. The valid body without users comes last because it does clear the list.
TEST_F(ConferenceRoster, OtherInfoBodiesLeaveTheRosterAsItWas) {
  receive(document(three()));
  receive("Signal=5\nDuration=160\n", "application/dtmf-relay");
  EXPECT_EQ(listed().size(), 3u);
  receive(document(three(), 16, "conference-status"));
  EXPECT_EQ(listed().size(), 3u) << "another root is no roster";
  receive("<conference-info", "application/conference-info+xml");
  EXPECT_EQ(listed().size(), 3u) << "a broken body changes nothing";
  receive(document({}));
  EXPECT_TRUE(listed().empty()) << "an empty roster replaces it";
}

// The same foreign root as above, but with no roster received before it: the call must not turn
// into a conference.
TEST_F(ConferenceRoster, AFirstBodyThatIsNoRosterLeavesTheCallOutOfConference) {
  LogCapture log;
  receive(document(three(), 16, "conference-status"));
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
  EXPECT_FALSE(CCAPI_CallInfo_getIsConference(info));
  // Starts at the array's size, so the 0 read back must have been written by the call.
  int count = 4;
  cc_participant_ref_t ids[4];
  CCAPI_CallInfo_getConfParticipants(info, ids, &count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(log.contains("Not In Conference Call"));
  CCAPI_Call_releaseCallInfo(info);
  EXPECT_EQ(host().event_ids(HostEvent::kCall), (std::vector<int>{CCAPI_CALL_EV_RECEIVED_INFO}));
}

// The maximum is cut to its low 16 bits: 70000 - 65536 = 4464.
TEST_F(ConferenceRoster, TheMaximumIsReportedInSixteenBits) {
  receive(document(three(), 70000));
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
  EXPECT_EQ(CCAPI_CallInfo_getConfParticipantMax(info), 4464);
  CCAPI_Call_releaseCallInfo(info);
}

// With room for two, the first two in document order are returned and leg-3 is left out, without
// an error.
TEST_F(ConferenceRoster, AListingStopsWhenTheArrayIsFull) {
  receive(document(three()));
  EXPECT_EQ(listed(2), (std::vector<std::string>{"leg-1", "leg-2"}));
}

// The log gathers participants over several bodies, while the live roster shows just the latest.
// Anna is connected in the first body and Bo by the second. Cai stays alerting throughout, so the
// log ends with leg-1 and leg-2.
TEST_F(ConferenceRoster, TheCallLogKeepsEveryoneWhoWasEverConnected) {
  receive(document(three()));
  auto users = three();
  users[1].status = "connected";   // Bo joins
  users[0].status = "disconnected";  // Anna leaves
  receive(document(users));
  users.erase(users.begin());  // and is gone from the live roster
  receive(document(users));
  cc_callinfo_ref_t info = CCAPI_Call_getCallInfo(kHandle);
  cc_calllog_ref_t log = CCAPI_CallInfo_getCallLogRef(info);
  cc_participant_ref_t ids[8];
  int count = 8;
  CCAPI_CallLog_getConfParticipants(log, ids, &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(ids[0], "leg-1");
  EXPECT_STREQ(ids[1], "leg-2");
  EXPECT_STREQ(CCAPI_CallLog_getConfParticipantName(log, "leg-1"), "Anna Berg");
  EXPECT_STREQ(CCAPI_CallLog_getConfParticipantNumber(log, "leg-2"), "1002");
  EXPECT_STREQ(CCAPI_CallLog_getConfParticipantUri(log, "leg-3"), "") << "never connected";
  // The log still names Anna as self, although the last body no longer lists her.
  EXPECT_STREQ(CCAPI_CallLog_getConfSelfParticipant(log), "leg-1");
  EXPECT_TRUE(CCAPI_CallLog_isConfHostParticipant(log, "leg-2"));
  CCAPI_Call_releaseCallInfo(info);
  count = 8;
  // Without a log the count is still written, going from 8 to 0, so a caller never reads ids that
  // were not filled in.
  CCAPI_CallLog_getConfParticipants(nullptr, ids, &count);
  EXPECT_EQ(count, 0);
}

// The source is freed before the copy is read, so the copy must own its strings and participants.
TEST(RosterRecords, CopiesAreDeepAndFreeingLeavesAnEmptyRoster) {
  ccapp_conf_roster_t roster;
  conf_roster_init_call_conference(&roster);
  const std::string body = document({{"sip:1001@host", "Anna", "connected", "leg-1", "Encrypted", kSelfMayRemove}});
  ASSERT_TRUE(decodeInfoXML(body.c_str(), static_cast<int>(body.size()), &roster));
  ccapp_conf_roster_t copy;
  conf_roster_copy_call_conference(&copy, &roster);
  conf_roster_free_call_conference(&roster);
  ASSERT_NE(conf_roster_find(&copy, "leg-1"), nullptr);
  EXPECT_STREQ(conf_roster_find(&copy, "leg-1")->participantName, "Anna");
  EXPECT_TRUE(conf_roster_find(&copy, "leg-1")->canRemoveOthers);
  EXPECT_EQ(copy.participantCount, 1u);
  // Freeing a roster that was already freed is allowed and leaves it empty.
  conf_roster_free_call_conference(&roster);
  EXPECT_EQ(roster.participantCount, 0u);
  conf_roster_free_call_conference(&copy);
  // An empty or null body is refused through the return value.
  EXPECT_FALSE(decodeInfoXML("", 0, &roster));
  EXPECT_FALSE(decodeInfoXML(nullptr, 0, &roster));
}

// The DOCTYPE declares an external entity that points to a local file, and the display text refers
// to it. Decoding must still succeed and find leg-1, but with an empty name, so no file content
// reaches the roster.
TEST(RosterRecords, EntitiesOfTheBodyAreNotExpanded) {
  ccapp_conf_roster_t roster;
  conf_roster_init_call_conference(&roster);
  std::string body =
      "<!DOCTYPE conference-info [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>\n"
      "<conference-info><users><user entity=\"sip:1@h\"><display-text>&e;</display-text><endpoint>"
      "<call-info><sip><call-id>leg-1</call-id></sip></call-info></endpoint></user></users></conference-info>";
  ASSERT_TRUE(decodeInfoXML(body.c_str(), static_cast<int>(body.size()), &roster));
  ASSERT_NE(conf_roster_find(&roster, "leg-1"), nullptr);
  EXPECT_STREQ(conf_roster_find(&roster, "leg-1")->participantName, "");
  conf_roster_free_call_conference(&roster);
}

}  // namespace
}  // namespace ccapptest
