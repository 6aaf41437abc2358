#pragma once
// The subscription manager on a started SIP task, with the call-control server played by the
// test on a UDP socket at 127.0.0.1 (CallFixture): the test sends the server's SUBSCRIBEs,
// NOTIFYs and answers and reads what the stack sent. Applications on the SIP task are played
// by recording functions; an application on another task by a recording queue.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/sipstack/ccsip_subsmanager.h"
#include "sipstack/sipstack/tests/sip_call_fixture.h"
#include "sipstack/testsupport/recording_queue.h"
#include "sipstack/src-common/ccxml.h"

namespace siptest {

/// One result an application received, with its body reduced to its type and text.
struct AppResult {
  subs_app_msg_t msg{};
  int body_type = -1;  // type of the first event record, -1 none
  int body_count = 0;
};

/// What the applications of a test received, by kind.
struct AppRecorder {
  std::vector<AppResult> results;         // subscribe results
  std::vector<AppResult> notifies;        // NOTIFY indications
  std::vector<AppResult> terms;           // termination notices
  std::vector<AppResult> indications;     // SUBSCRIBE indications
  std::vector<AppResult> notify_results;  // notify results
  std::vector<rcc_request_rec_t> rcc;     // remote-call-control requests of indications
};
AppRecorder& app();

/// Recording functions of an application on the SIP task (bodies are taken and released).
void app_on_result(subs_app_msg_t* msg);
void app_on_notify(subs_app_msg_t* msg);
void app_on_term(subs_app_msg_t* msg);
void app_on_indication(subs_app_msg_t* msg);
void app_on_notify_result(subs_app_msg_t* msg);

/// A new subscription request of an application on the SIP task.
sub_request_msg_t subscribe_request(uint32_t package, const char* target, int32_t duration, uint32_t request_id);

/// A dialog-info body.
std::string dialog_info_xml(int version, const char* state, const char* entity = "sip:1001@127.0.0.1");
/// A PIDF body for `entity` with basic `basic` and an activity element (or none).
std::string pidf_xml(const char* entity, const char* basic, const char* activity = nullptr);

class SubsFixture : public CallFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs the loop until the peer has a message (read into last_), or empty.
  std::string next_request(const std::string& method, int cycles = 80);
  /// Answers the last request the peer received (a To tag is added when it has none).
  void answer(int code, const std::string& extra = "", const std::string& body = "",
              const std::string& content_type = "");
  /// A NOTIFY of the server inside the subscription whose SUBSCRIBE (or REFER) is `request`;
  /// its answer follows when the application answers.
  void notify_in(const std::string& request, uint32_t cseq, const std::string& event, const std::string& state,
                 const std::string& body = "", const std::string& content_type = "application/dialog-info+xml",
                 const std::string& from_tag = "srv-tag");
  /// Sends a request of the server (method, Request-URI user, headers and body) from `from_socket`
  /// (-1: the server's socket).
  void server_request(const std::string& method, const std::string& call_id, uint32_t cseq,
                      const std::string& headers, const std::string& body = "", const std::string& content_type = "",
                      int from_socket = -1, const std::string& from_tag = "srv-tag",
                      const std::string& to_tag = "");
  /// The status code of a response text, 0 for a request.
  static int status_of(const std::string& text);
  /// Moves the manual clock on by `ms`, running the loop; the peer's datagrams of that time.
  std::vector<std::string> run_clock(int ms);
  /// Every message the stack sent since the fixture started (the transport's tap).
  static std::vector<std::string>& sent();
  /// The requests of `method` it sent, and its responses to requests of `method`.
  static std::vector<std::string> sent_requests(const std::string& method);
  static std::vector<std::string> sent_responses(const std::string& method);
  /// The record at the index of the subscription id, when it still has that id.
  sip_scb_rec_t* scb(uint32_t sub_id) { return find_scb_by_sub_id(sub_id); }
};

}  // namespace siptest
