// The program's threads against a busy application task: host threads take, read, hold and
// release snapshots, list the device's lines, buttons and servers, and call the API, while the
// task applies call updates, rosters and device updates, the configuration worker delivers
// documents that rebuild the tables, and other tasks give unregistration reasons. Run under
// ThreadSanitizer in CI (label "concurrency"); every read must find a consistent record.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sipstack/ccapp/ccapi_call.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_line.h"
#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/src-common/config_parser.h"

namespace ccapptest {
namespace {

constexpr int kRounds = 150;

std::string buttons_document() {
  std::ifstream file(SPROCALL_SOURCE_DIR "/sipstack/ccapp/tests/data/buttons.cnf.xml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string roster(int round) {
  std::string doc = "<conference-info><conference-state><user-count>2</user-count></conference-state><users>";
  for (int user = 0; user < 2; ++user) {
    doc += "<user entity=\"sip:" + std::to_string(2000 + round + user) + "@cm.example\"><display-text>User " +
           std::to_string(round) + "</display-text><endpoint>\n<status>connected</status><call-info><sip><call-id>leg-" +
           std::to_string(user) + "</call-id></sip></call-info></endpoint></user>";
  }
  return doc + "</users></conference-info>";
}

class CcappThreads : public CcappTest {
 protected:
  void configure() override { ASSERT_EQ(config_parser_main(SPROCALL_SOURCE_DIR "/sipstack/ccapp/tests/data/buttons.cnf.xml", FALSE), 0); }
};

TEST_F(CcappThreads, SnapshotsAndTablesStayWholeWhileTheTaskChangesThem) {
  bring_in_service();
  // Not yet registered: each document delivered rebuilds the tables on the task.
  ccapp_registration_restore(MGMT_STATE_REGISTERING, TRUE, FALSE);
  std::atomic<bool> done{false};
  std::atomic<long> reads{0};

  // Snapshots handed to the listener are kept and released later on another thread.
  std::mutex held_lock;
  std::deque<cc_callinfo_ref_t> held;
  host().on_call = [&](const HostEvent&, cc_callinfo_ref_t info) {
    CCAPI_Call_retainCallInfo(info);
    std::lock_guard<std::mutex> guard(held_lock);
    held.push_back(info);
  };

  std::vector<std::thread> threads;
  // Readers of calls.
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      while (!done.load()) {
        for (uint16_t call : {3, 4}) {
          cc_callinfo_ref_t info = CCAPI_Call_getCallInfo((1u << 16) | call);
          if (!info) continue;
          std::string number = CCAPI_CallInfo_getCalledPartyNumber(info);
          int caps[CCAPI_CALL_CAP_MAX];
          CCAPI_CallInfo_getCapabilitySet(info, caps);
          cc_participant_ref_t ids[4];
          int count = 4;
          CCAPI_CallInfo_getConfParticipants(info, ids, &count);
          for (int i = 0; i < count; ++i) (void)std::string(CCAPI_CallInfo_getConfParticipantName(info, ids[i]));
          cc_calllog_ref_t log = CCAPI_CallInfo_getCallLogRef(info);
          if (log) (void)std::string(log->remotePartyNumber[0]);
          CCAPI_Call_releaseCallInfo(info);
          ++reads;
        }
        std::deque<cc_callinfo_ref_t> release;
        {
          std::lock_guard<std::mutex> guard(held_lock);
          release.swap(held);
        }
        for (cc_callinfo_ref_t info : release) {
          (void)CCAPI_CallInfo_getCallState(info);
          CCAPI_Call_releaseCallInfo(info);
        }
      }
    });
  }
  // Readers of the device, its lines, buttons and servers.
  threads.emplace_back([&] {
    while (!done.load()) {
      cc_deviceinfo_ref_t device = CCAPI_Device_getDeviceInfo();
      cc_lineid_t lines[CCAPI_MAX_BUTTONS];
      uint16_t count = CCAPI_MAX_BUTTONS;
      CCAPI_DeviceInfo_getLines(device, lines, &count);
      for (uint16_t i = 0; i < count; ++i) {
        cc_lineinfo_ref_t line = CCAPI_Line_getLineInfo(lines[i]);
        if (!line) continue;
        (void)std::string(CCAPI_lineInfo_getVoiceMailNumber(line));
        (void)std::string(CCAPI_lineInfo_getName(line));
        CCAPI_Line_releaseLineInfo(line);
      }
      cc_featureinfo_ref_t features[CCAPI_MAX_BUTTONS];
      count = CCAPI_MAX_BUTTONS;
      CCAPI_DeviceInfo_getFeatures(device, features, &count);
      for (uint16_t i = 0; i < count; ++i) (void)std::string(CCAPI_featureInfo_getSpeedDialNumber(features[i]));
      cc_callserver_ref_t servers[8];
      count = 8;
      CCAPI_DeviceInfo_getCallServers(device, servers, &count);
      for (uint16_t i = 0; i < count; ++i) {
        (void)std::string(CCAPI_DeviceInfo_getCallServerName(servers[i]));
        (void)CCAPI_DeviceInfo_getCallServerStatus(servers[i]);
      }
      (void)std::string(CCAPI_DeviceInfo_getNotifyPrompt(device));
      CCAPI_Device_releaseDeviceInfo(device);
      ++reads;
    }
  });
  // Writers do a fixed amount of work; the readers run until the writers are through.
  std::vector<std::thread> writers;
  // The program's requests.
  writers.emplace_back([&] {
    for (int round = 0; round < kRounds; ++round) {
      CCAPI_Call_hold((1u << 16) | 3u, CC_HOLD_REASON_NONE);
      CCAPI_Call_storeAudioMute((1u << 16) | 3u, TRUE);
      CCAPI_Call_conferenceStart((1u << 16) | 4u, CC_SDP_DIRECTION_NO_PREFERENCE);
      CCAPI_Call_cancelTransferOrConferenceFeature((1u << 16) | 4u);
      (void)CCAPI_DeviceInfo_isPhoneIdle(nullptr);
      std::this_thread::yield();
    }
  });
  // The configuration worker.
  const std::string base = buttons_document();
  writers.emplace_back([&] {
    for (int round = 0; round < kRounds / 10; ++round) {
      std::string doc = base;
      const std::string from = "<messagesNumber>8000</messagesNumber>";
      doc.replace(doc.find(from), from.size(), "<messagesNumber>" + std::to_string(8000 + round % 7) + "</messagesNumber>");
      CCAPI_Config_response(0, doc.c_str(), 1);
      std::this_thread::yield();
    }
  });
  // Other tasks with unregistration reasons.
  writers.emplace_back([&] {
    for (int round = 0; round < kRounds; ++round) {
      setUnregReason(round % 2 ? CC_UNREG_REASON_TCP_TIMEOUT : CC_UNREG_REASON_PHONE_INITIALIZED, "Rcvd:SIP/2.0 200 OK");
      std::this_thread::yield();
    }
  });

  // The task's side: calls come and go, rosters and device updates arrive.
  for (int round = 0; round < kRounds; ++round) {
    post_state(1, 3, round % 3 == 0 ? HOLD : CONNECTED);
    ccapp_session_update_t info = update(1, 4, CALL_INFORMATION);
    info.data.info.called_number = str(std::to_string(3000 + round).c_str());
    info.data.info.call_type = CC_CALL_TYPE_OUTGOING;
    post_update(info);
    post_state(1, 4, CONNECTED);
    ccapp_rcvd_info_t conference = {};
    conference.session_id = createSessionId(1, 4);
    conference.package = str("conference");
    conference.content_type = str("application/conference-info+xml");
    conference.body = str(roster(round).c_str());
    post(CCAPP_RCVD_INFO, conference);
    ccapp_feature_update_t mwi = {};
    mwi.session_id = 1;
    mwi.feature_id = DEVICE_FEATURE_MWI;
    mwi.data.mwi.line = 1;
    mwi.data.mwi.status = static_cast<uint8_t>(round % 2);
    post_feature(mwi);
    ccapp_feature_update_t server = {};
    server.session_id = 1;
    server.feature_id = DEVICE_BRIXA_CONN_STATUS;
    server.data.brixa_status.server = str(round % 2 ? "127.0.0.1" : "127.0.0.2");
    server.data.brixa_status.status = CC_BRIXA_STATUS_ACTIVE;
    post_feature(server);
    if (round % 10 == 9) post_state(1, 4, ONHOOK);
    queues().take();
  }
  for (auto& writer : writers) writer.join();
  sync();
  queues().take();
  done = true;
  for (auto& thread : threads) thread.join();
  host().on_call = nullptr;
  for (cc_callinfo_ref_t info : held) CCAPI_Call_releaseCallInfo(info);
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace ccapptest
