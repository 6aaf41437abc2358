// The desk-phone video association callbacks, called as the link layer would from its own
// thread: link state, capability, call requests and the key-frame request sent as SIP INFO.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/ccapp/ccapp_vurl.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"

namespace ccapptest {
namespace {

using Strings = std::vector<std::string>;

class Vurl : public CcappTest {
 protected:
  void SetUp() override {
    CcappTest::SetUp();
    post_state(1, 3, CONNECTED);
    ccapp_session_update_t callref = update(1, 3, CALL_CALLREF);
    callref.data.value = 0x5501;
    post_update(callref);
    post_state(1, 4, HOLD);  // a call the device does not know
    settle();
  }
  void TearDown() override {
    vurl_callbacks.linkDown();
    CcappTest::TearDown();
  }
  void settle() {
    sync();
    queues().take();
    neighbours().take();
  }
  Strings asked() {
    sync();
    return neighbours().take();
  }
};

TEST_F(Vurl, LinkUpReplaysTheCallsAndLinkDownStopsTheMedia) {
  EXPECT_FALSE(vurlIsLinkUp());
  vurl_callbacks.linkUp(0x2C0200C0u);  // 192.0.2.44 as the link reports it
  EXPECT_TRUE(vurlIsLinkUp());
  EXPECT_EQ(vurl_peer_address(), 0xC000022Cu);
  EXPECT_EQ(asked(), (Strings{"vurl_info", "vurl_state"})) << "only the call with a reference";
  vurl_callbacks.reqCallState((1u << 16) | 3u);
  vurl_callbacks.reqCallInfo((1u << 16) | 4u);
  vurl_callbacks.reqAllCallState();
  EXPECT_EQ(asked(), (Strings{"vurl_state", "vurl_state"}));
  vurl_callbacks.udpPortRange(0x14000);
  EXPECT_EQ(asked(), Strings{"enable_vurl 1 c000022c 16384"});
  vurl_callbacks.linkDown();
  EXPECT_FALSE(vurlIsLinkUp());
  EXPECT_EQ(asked(), Strings{"enable_vurl 0 00000000 0"});
  vurl_callbacks.reqAllCallState();
  EXPECT_TRUE(asked().empty()) << "nothing goes to a link that is down";
}

TEST_F(Vurl, AnOldLinkVersionDisablesTheAssociation) {
  vurl_callbacks.linkUp(0x2C0200C0u);
  vurl_callbacks.udpPortRange(16384);
  neighbours().take();
  vurl_callbacks.version(2);
  EXPECT_TRUE(asked().empty());
  vurl_callbacks.version(1);
  EXPECT_EQ(asked(), Strings{"enable_vurl 0 00000000 0"});
}

TEST_F(Vurl, TheDevicesVideoCapabilityIsStoredAndCleared) {
  vurl_callbacks.capUpdate();
  vurl_callbacks.capEmpty();
  vurl_callbacks.openMMRxChanACK();
  vurl_callbacks.flowCntrlCmd();
  EXPECT_EQ(asked(), (Strings{"h264_cap 2 66", "h264_cap 0 (null)"}));
}

TEST_F(Vurl, TheDeviceCanDialHangUpAndAnswer) {
  vurl_callbacks.makeCall("2001", 1);
  sync();
  auto sent = queues().take_gsm();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg_id, CC_MSG_DIALSTRING);
  EXPECT_EQ(sent[0].text, "2001");
  EXPECT_EQ(sent[0].call_id, 21) << "a new call";
  vurl_callbacks.hangUpCall((1u << 16) | 3u);
  vurl_callbacks.answerCall((1u << 16) | 4u);
  sync();
  sent = queues().take_gsm();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].msg_id, CC_MSG_ONHOOK);
  EXPECT_EQ(sent[0].call_id, 3);
  EXPECT_EQ(sent[1].feature, CC_FEATURE_RESUME) << "answering the held call resumes it";
}

TEST_F(Vurl, AKeyFrameRequestIsAPictureFastUpdateOnTheCall) {
  const struct {
    uint32_t reference;
    int command;
    Strings asked;
    bool sent;
  } cases[] = {
      {0x5501, 1, {"info 10003 application/media_control+xml"}, true},
      // No call has that reference: handed on for handle 0, which no call answers.
      {0x7777, 1, {"info 0 application/media_control+xml"}, false},
      {0x5501, 2, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    vurl_callbacks.miscCmd(0, 0, c.reference, c.command);
    EXPECT_EQ(asked(), c.asked);
    std::vector<SentMessage> infos;
    for (const auto& sent : queues().take()) {
      if (sent.msg_id == CC_MSG_INFO) infos.push_back(sent);
    }
    if (!c.sent) {
      EXPECT_TRUE(infos.empty());
      continue;
    }
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].call_id, 3);
    EXPECT_EQ(infos[0].text2, "|application/media_control+xml");
    EXPECT_EQ(infos[0].text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
              "        <media_control>\n"
              "          <vc_primitive>\n"
              "            <to_encoder>\n"
              "              <picture_fast_update/>\n"
              "            </to_encoder>\n"
              "          </vc_primitive>\n"
              "        </media_control>");
  }
}

}  // namespace
}  // namespace ccapptest
