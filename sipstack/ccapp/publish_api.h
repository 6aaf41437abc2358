#pragma once
// The publish API: how the stack's applications publish event state (RFC 3903 PUBLISH). A
// request record goes to the SIP task (command 111), whose PUBLISH handler keeps one
// publication per handle, sends, refreshes and retransmits it, and posts every outcome back
// to the application's task as a result record. Do-not-disturb is the only user.
//
// Callable from any task: the functions only build and post a record.

#include <cstdint>

struct sip_event_body_rec_t;

/// Command of a publish request on the SIP queue.
#define SIP_PUBLISH_REQUEST_CMD 111

/// Room for the target and the second address of a request.
#define PUB_ADDRESS_SIZE 256

/// A publish request (command 111).
typedef struct {
  int32_t pub_handle;  // 0 for a new publication, else the handle of an earlier result
  int32_t app_handle;  // the application's own id, echoed in every result
  char target[PUB_ADDRESS_SIZE];          // the PUBLISH goes to "sip:" + target
  char second_address[PUB_ADDRESS_SIZE];  // kept with the publication, not sent
  int32_t expires;      // seconds; 0 with no body removes the publication
  int32_t event_package;  // subs_event_package_t
  struct sip_event_body_rec_t* event_data;  // passes with the request
  int32_t callback_task;  // 0 GSM, 2 SIP, 3 MiscApp
  int32_t callback_msg;   // command of the results
} pub_req_msg_t;

/// Result codes besides SIP status codes.
enum {
  PUBLISH_RESULT_TIMEOUT = 408,         // retransmissions used up
  PUBLISH_RESULT_NO_PCB = 1001,         // a modification named no publication
  PUBLISH_RESULT_NO_RESOURCES = 1002,   // the publication could not be made or queued
  PUBLISH_RESULT_SEND_FAILED = 1003,    // not sent, or a challenge could not be answered
  PUBLISH_RESULT_ALL_ENDED = 1004,      // every publication ended (shutdown, fail-over)
};

/// A publish result, posted to the request's callback task under its callback message.
typedef struct {
  int32_t resp_code;  // SIP status, or one of the result codes above
  int32_t pub_handle;
  int32_t app_handle;
} pub_rsp_msg_t;

/// A new publication. 0 posted; 1 not (the body is released).
int publish_init(int32_t app_handle, const char* target, const char* second_address, int32_t expires,
                 int32_t event_package, struct sip_event_body_rec_t* body, int32_t callback_task,
                 int32_t callback_msg);
/// A modification of the publication `pub_handle` (no expires, no addresses). 0 posted; 1 not.
int publish_update(int32_t pub_handle, int32_t event_package, struct sip_event_body_rec_t* body,
                   int32_t callback_task, int32_t callback_msg);
/// Removal of the publication: expires 0, no body. 0 posted; 1 not.
int publish_terminate(int32_t pub_handle, int32_t event_package, int32_t callback_task, int32_t callback_msg);
/// Posts a result to `callback_task` (used by the PUBLISH handler). 0 posted; 1 not.
int publish_int_response(const pub_rsp_msg_t* result, int32_t callback_task, int32_t callback_msg);
