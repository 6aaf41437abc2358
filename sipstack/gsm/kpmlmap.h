#pragma once
// KPML (RFC 4730): the server subscribes, with SUBSCRIBE/NOTIFY of the "kpml" package, to the
// keys pressed in a call and receives each key its pattern accepts in a NOTIFY. One record per
// (line, call) that has a subscription or keys pressed before one (the quarantine, replayed
// oldest first once a subscription is active; at most 255 keys, the oldest dropped).
//
// Supported patterns (every pattern matches exactly one key): a key ("0"-"9", "*", "#", "+",
// "A"-"D") or "x" for any digit, optionally followed by "{1}" or "{1,1}"; "[x*#ABCD]"; a
// digit range "[1-3]"; a set "[123*]" or a negated digit set "[^12]"; "bs" in any of them
// allows the backspace key. Anything else is answered 501.
//
// The configuration key "kpml" says what the server may see: 0 nothing, 1 signalling (keys of
// a call being dialled), 2 DTMF (keys in a call), 3 both.
//
// Threading: GSM task (commands 120-124 and the calls of digit collection); kpml_init and
// kpml_shutdown on the SIP task; the configuration getters on any thread. The record list is
// guarded by "kpml lock".

#include <cstdint>

typedef enum {
  CC_KPML_NONE = 0,
  CC_KPML_SIGNAL_ONLY = 1,
  CC_KPML_DTMF_ONLY = 2,
  CC_KPML_BOTH = 3,
} cc_kpml_config_t;

typedef enum {
  KPML_TERMINATE = 120,
  KPML_SUB = 121,
  KPML_NOT_ACK = 122,
  KPML_SUB_TIMER = 123,
  KPML_DIGIT_TIMER = 124,
} kpml_msg_command_t;

/// Persistence of a subscription.
typedef enum { KPML_ONE_SHOT = 0, KPML_PERSISTENT = 1, KPML_SINGLE_NOTIFY = 2 } kpml_persist_t;

/// Results of offering keys: none taken, refused or not matched, taken (a NOTIFY went out).
typedef enum { KPML_KEY_NOT_TAKEN = 0, KPML_KEY_REFUSED = 1, KPML_KEY_TAKEN = 2 } kpml_key_result_t;

/// Results of the pattern parser.
typedef enum { KPML_PATTERN_OK = 0, KPML_PATTERN_UNSUPPORTED = 4, KPML_PATTERN_MISSING = 5 } kpml_pattern_result_t;

/// Bits of a key mask: digits 0-9, "*" 10, "#" 11, "A"-"D" 12-15, "+" 16.
#define KPML_ALL_DIGITS 0x3FFu
/// Keys a quarantine holds.
#define KPML_QUARANTINE_SIZE 256
/// Keys a record collects.
#define KPML_MAX_DIGITS 256

/// A parsed pattern.
typedef struct {
  uint32_t key_mask;
  uint8_t backspace;
} kpml_pattern_t;

/// 1 when KPML dialling is on (signalling or both).
int kpml_get_state();
/// The configured "kpml" value (cc_kpml_config_t).
int kpml_get_config_value();

void kpml_init();
void kpml_shutdown();
void kpml_process_msg(uint32_t command, void* buffer);
const char* kpml_get_msg_string(uint32_t command);
/// Expiry of a record's timers (the timer's data is the record's id): post 124 and 123.
void kpml_inter_digit_timer_callback(void* data);
void kpml_subscription_timer_callback(void* data);
/// 1 when the server has an active subscription to the call's keys.
int kpml_is_subscribed(uint16_t call_id);

/// Keeps a key pressed before any subscription of the call took it.
void kpml_quarantine_digits(uint16_t line, uint16_t call_id, unsigned char key);
/// Drops the record of a call that has no active subscription.
void kpml_flush_quarantine_buffer(uint16_t line, uint16_t call_id);
/// Refuses subscriptions for the call until it is connected.
void kpml_set_subscription_reject(uint16_t line, uint16_t call_id);
/// Offers a key to the call's active subscriptions (kpml_key_result_t).
int kpml_update_dialed_digits(uint16_t line, uint16_t call_id, unsigned char key);
/// Offers each key of a dial string to the call's active subscriptions (kpml_key_result_t).
int kpml_dialstring(uint16_t line, uint16_t call_id, const char* keys);

/// Parses a pattern text (kpml_pattern_result_t).
int kpml_parse_regex_str(const char* text, kpml_pattern_t* out);

/// The "kpml" show command: every record (digits masked).
int show_kpmlmap_cmd(int argc, const char* argv[]);
