#pragma once
// Remote call control: the call-control server drives the phone with REFERs (or, for a tone,
// a BYE) whose body is a remote-call-control request. Each request is admitted against the
// configuration and the call's state, carried out as the user's own key presses would be
// (rccapp_request.cpp), and reported in NOTIFYs on the REFER's subscription: 100 when
// accepted, 200 once the call passed through the states the request expects, 201 when done at
// once, 405 when refused, failed or not seen through within 5 s; a repeated request gets 406.
// With "norefersub" no NOTIFY is sent and the REFER itself is answered 200 or 480.
//
// The phone also sends requests of its own: softkeys whose feature the server carries out,
// privacy, and services-interface events and answers (out-of-dialog REFER with norefersub).
//
// Threading: GSM task (commands 113-119, timer 7, the line manager's state reports);
// rcc_init and rcc_shutdown on the SIP task during the subscription manager's start and stop.
// rcc_yoxa_event and rcc_yoxa_device_to_user_resp may be called on any thread: they post.

#include <cstdint>

#include "sipstack/gsm/cc_msg.h"

typedef enum {
  RCC_SUB = 113,
  RCC_TERMINATE = 114,
  RCC_NOT_ACK = 115,
  RCC_SUB_RESP = 116,
  RCC_NOT = 117,
  RCC_TERM_IND = 118,
  RCC_STATE_TIMER = 119,
  RCC_YOXA_RESP = 170,  // GSM_RCC_YOXA_RESP: an answer a host thread posts to the GSM task
} rcc_msg_command_t;

/// Response codes of a request.
enum {
  RCC_RESP_ACCEPTED = 100,
  RCC_RESP_COMPLETED = 200,
  RCC_RESP_DONE = 201,
  RCC_RESP_REFUSED = 405,
  RCC_RESP_REPEATED = 406,
};

/// The BYE mark of an indication: a playtonereq that came in a BYE.
#define RCC_BYE_MARK 5
/// How long a pending request waits for the call's next expected state.
#define RCC_STATE_TIMEOUT_MS 5000u

struct rcc_data_rec_t;

void rcc_init();
void rcc_shutdown();
void rcc_process_msg(uint32_t command, void* buffer);
const char* rcc_get_msg_string(uint32_t command);
/// Every call state the line manager reports.
void rcc_update_state(uint16_t line, uint16_t call_id, int state);
/// Expiry of a request's state timer (data: its rcc id).
void rcc_state_timer_callback(void* data);
/// A feature the server carries out (a FEATURE message of no call the phone keeps).
void rcc_OOD_feature_event(cc_msg_t* msg);
/// Services-interface event of the application, and its answer to a request of the server.
void rcc_yoxa_event(int call_id, int line, int application_id, int transaction_id, const char* text);
void rcc_yoxa_device_to_user_resp(int call_id, int line, int application_id, int transaction_id,
                                  int display_priority, int app_instance, int routing_id, int conf_id,
                                  const char* text);
/// The "remote-cc" show command.
int show_rccapp_cmd(int argc, const char* argv[]);

// ---- between the intake and the execution of requests ----
/// Carries out an admitted request: its response code.
int rcc_process_request(rcc_data_rec_t* record);
/// The consultation leg of a transfer or conference setup (an initiate request of its own).
rcc_data_rec_t* rcc_create_new_req_for_conf_xfer_setup(rcc_data_rec_t* setup, int kind);
