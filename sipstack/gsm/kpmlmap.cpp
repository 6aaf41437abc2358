// KPML records, patterns, quarantine, NOTIFY bodies and timers (see kpmlmap.h).

#include "sipstack/gsm/kpmlmap.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Collects the keys of a call for a server that subscribes to them, and reports matches in NOTIFY
// messages. Subscription messages and timer expiries enter through kpml_process_msg, live keys
// through kpml_update_dialed_digits or kpml_dialstring, and keys that come ahead of a subscription
// through kpml_quarantine_digits. They meet in one record per line and call, kept in a list under
// a recursive lock. A matching key produces a report, after which a one-shot record is freed and a
// persistent one collects again. No record can exist until kpml_init has built the list;
// kpml_shutdown drops it with its timers.
const char kTag[] = "KPML_INFO";

// State of one line and call. A record can exist without a subscription, just to hold quarantined
// keys or a refusal mark; it then has active 0. The struct doesn't release its timers by itself,
// so release_timers must run before it is destroyed.
struct kpml_data_t {
  uint16_t line = 0;
  uint16_t call_id = 0;
  // -1 until a subscription is attached, which is why handle_terminate turns that value away
  // before it searches by sub_id.
  int32_t sub_id = -1;
  uint32_t duration = 0;  // seconds
  zprTimer_t sub_timer = nullptr;
  kpml_regex_t regex{};
  int32_t num_digits = 1;
  // One bit per accepted key, numbered as in key_bit. Set by kpml_treat_regex from the regex text,
  // not by kpml_update_data.
  uint32_t key_mask = 0;
  // 1 when the request named "#" as its enter key; '#' then ends the entry even if key_mask also
  // contains it.
  uint8_t enterkey_hash = 0;
  // Travels through the timers in place of a pointer, so an expiry that arrives after the record
  // is freed finds no match instead of stale memory.
  uint32_t kpml_id = 0;
  // Decides what follows a report. Several paths set it to KPML_ONE_SHOT just before
  // kpml_generate_notify, because that makes the report close the subscription.
  int32_t persistent = KPML_ONE_SHOT;
  int32_t flush = 0;
  uint32_t inttimer = KPML_DEFAULT_INTERDIGIT_TIMER;
  uint32_t crittimer = KPML_DEFAULT_CRITICALDIGIT_TIMER;
  uint32_t extratimer = KPML_DEFAULT_EXTRADIGIT_TIMER;
  zprTimer_t inter_digit_timer = nullptr;
  zprTimer_t critical_digit_timer = nullptr;
  zprTimer_t extra_digit_timer = nullptr;
  uint16_t longhold = 0;
  uint8_t longrepeat = 0;
  uint8_t nopartial = 0;
  std::string digits;  // at most KPML_MAX_DIGITS - 1
  unsigned char quarantine[KPML_QUARANTINE_SIZE] = {};
  // Ring indexes: equal means empty, so the ring holds at most KPML_QUARANTINE_SIZE - 1 keys.
  uint32_t q_read = 0;
  uint32_t q_write = 0;
  // Set by kpml_set_subscription_reject; subscriptions are refused while the call state is at or
  // below LSM_S_RINGIN. The first one accepted after that clears it.
  uint8_t sub_reject = 0;
  uint8_t active = 0;
  uint8_t backspace = 0;
};

using Record = std::unique_ptr<kpml_data_t>;

// Recursive, so a public function of this module reached again on the same thread while a message
// or key is being handled doesn't deadlock.
std::recursive_mutex kpml_mutex;  // "kpml lock"
// Null before kpml_init and after kpml_shutdown; the look-ups and create treat that as "no
// records". Records sit behind unique_ptr, so a raw pointer to one stays valid until that record
// is freed, whatever is added or removed around it.
std::unique_ptr<std::list<Record>> s_kpml_list;
// Not reset by kpml_shutdown, so an expiry left over from before a restart doesn't hit a new
// record.
uint32_t g_kpml_id = 0;

using Guard = std::lock_guard<std::recursive_mutex>;

// Indexed by command - KPML_TERMINATE, so the order must follow the command values.
const char* const kMsgNames[] = {"KPML_TERMINATE", "KPML_SUB", "KPML_NOT_ACK", "KPML_SUB_TIMER", "KPML_DIGIT_TIMER"};

// Answers of the pattern check besides SIP codes.
constexpr int kPatternAccepted = 0;
constexpr int kNotifyCodeOk = 200;
constexpr int kCodeNoMatch = 402;
constexpr int kCodeTimerExpired = 423;
constexpr int kCodeSubscriptionExpired = 487;
constexpr int kCodeRefused = 489;
constexpr int kCodeNotSupported = 501;
// Results of kpml_match_pattern, where 0 stands for no match; they are not sent to the server.
constexpr int kMatchEnterKey = 5;
constexpr int kMatchKey = 3;

// The longest subscription a timer can follow; longer expiries are capped.
constexpr uint32_t kMaxSubscriptionMs = 0x7FFFFFFFu;

// Packs the id into the timer's data pointer. It is a number, not an address: the callbacks cast
// it back and must not dereference it.
void* id_as_data(uint32_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

// Bit number of a key in key_mask: digits give 0 to 9, '*' 10, '#' 11, A to D in either case 12 to
// 15, '+' 16. Gives -1 for other characters, which callers must check before shifting.
int key_bit(char key) {
  if (key >= '0' && key <= '9') return key - '0';
  switch (key) {
    case '*': return 10;
    case '#': return 11;
    case '+': return 16;
    default: break;
  }
  char upper = static_cast<char>(toupper(static_cast<unsigned char>(key)));
  if (upper >= 'A' && upper <= 'D') return 12 + (upper - 'A');
  return -1;
}

// Keeps only the length, so "4711" is logged as "****".
std::string masked(const std::string& digits) { return std::string(digits.size(), '*'); }

kpml_data_t* find(uint16_t line, uint16_t call_id) {
  if (!s_kpml_list) return nullptr;
  for (Record& r : *s_kpml_list) {
    if (r->line == line && r->call_id == call_id) return r.get();
  }
  return nullptr;
}

kpml_data_t* find_by_id(uint32_t kpml_id) {
  if (!s_kpml_list) return nullptr;
  for (Record& r : *s_kpml_list) {
    if (r->kpml_id == kpml_id) return r.get();
  }
  return nullptr;
}

kpml_data_t* find_by_sub_id(int32_t sub_id) {
  if (!s_kpml_list) return nullptr;
  for (Record& r : *s_kpml_list) {
    if (r->sub_id == sub_id) return r.get();
  }
  return nullptr;
}

// Doesn't look for an existing record of the call. Callers try find first, since of two records
// for one call find would return just the older.
kpml_data_t* create(uint16_t line, uint16_t call_id) {
  if (!s_kpml_list) return nullptr;
  auto record = std::make_unique<kpml_data_t>();
  record->line = line;
  record->call_id = call_id;
  // Incremented before use, so the first record gets 1.
  record->kpml_id = ++g_kpml_id;
  kpml_data_t* raw = record.get();
  s_kpml_list->push_back(std::move(record));
  return raw;
}

// Takes the timer by reference and nulls it, so that kpml_start_timers or handle_subscribe creates
// a new one when it is needed again.
void destroy_timer(zprTimer_t& timer) {
  if (!timer) return;
  zprCancelTimer(timer);
  zprDestroyTimer(timer);
  timer = nullptr;
}

void release_timers(kpml_data_t* r) {
  destroy_timer(r->sub_timer);
  destroy_timer(r->inter_digit_timer);
  destroy_timer(r->critical_digit_timer);
  destroy_timer(r->extra_digit_timer);
}

// The timers go first because the record's destructor leaves them alone. Every pointer to the
// record, the caller's included, is dangling afterwards; callers that continue must call find
// again.
void free_record(kpml_data_t* r) {
  if (!s_kpml_list || !r) return;
  release_timers(r);
  s_kpml_list->remove_if([r](const Record& item) { return item.get() == r; });
}

void log_list() {
  if (!KpmlDebug || !s_kpml_list) return;
  for (const Record& r : *s_kpml_list) {
    buginf("TOVAK-%s: %d/%d, %s: duration=%u regex=%s tag=%s digits=%s\n", kTag, r->line, r->call_id, "kpmlmap_show",
           r->duration, r->regex.regexData, r->regex.tag, masked(r->digits).c_str());
  }
}

// Creates the three digit timers on first use and restarts them together from zero. If one can't
// be created none is restarted, and those that were created stay in the record for the next
// attempt.
void kpml_start_timers(kpml_data_t* r) {
  zprMsgQueue_t queue = gsm_msgq;
  if (!r->inter_digit_timer) r->inter_digit_timer = zprCreateTimer("Interdigit timer", GSM_KPML_INTER_DIGIT_TIMER, GSM_TIMER_EXPIRY, queue);
  if (!r->critical_digit_timer) {
    r->critical_digit_timer = zprCreateTimer("Criticaldigit timer", GSM_KPML_CRITICAL_DIGIT_TIMER, GSM_TIMER_EXPIRY, queue);
  }
  if (!r->extra_digit_timer) r->extra_digit_timer = zprCreateTimer("Extradigit timer", GSM_KPML_EXTRA_DIGIT_TIMER, GSM_TIMER_EXPIRY, queue);
  if (!r->inter_digit_timer || !r->critical_digit_timer || !r->extra_digit_timer) {
    err_msg("KPM : %s : No memory to allocate timer\n", __func__);
    return;
  }
  zprCancelTimer(r->inter_digit_timer);
  zprCancelTimer(r->critical_digit_timer);
  zprCancelTimer(r->extra_digit_timer);
  zprStartTimer(r->inter_digit_timer, r->inttimer, id_as_data(r->kpml_id));
  zprStartTimer(r->critical_digit_timer, r->crittimer, id_as_data(r->kpml_id));
  zprStartTimer(r->extra_digit_timer, r->extratimer, id_as_data(r->kpml_id));
}

// Sends one NOTIFY to the record's current sub_id, so it must run before that field is overwritten
// or the record freed. With no_body set, code and text don't reach the server. The record itself
// is left unchanged; freeing or clearing it is the caller's part.
void kpml_generate_notify(bool no_body, kpml_data_t* r, int code, const char* text) {
  if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: RESP %u: \n", kTag, r->line, r->call_id, __func__, static_cast<unsigned>(code));
  sip_event_body_rec_t* body = nullptr;
  if (!no_body) {
    body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
    if (!body) {
      err_msg("KPM : %d/%d : %s : No memory for eventdata\n", r->line, r->call_id, __func__);
      return;
    }
    body->type = EVT_BODY_KPML_RESPONSE;
    kpml_response_t& response = body->u.kpml_response;
    sstrncpy(response.version, "1.0", sizeof(response.version));
    snprintf(response.code, sizeof(response.code), "%d", code);
    sstrncpy(response.text, text, sizeof(response.text));
    response.suppressed = 0;
    sstrncpy(response.forced_flush, r->flush ? "true" : "false", sizeof(response.forced_flush));
    // Digits travel only with a 200; a timeout, "No Match" or expiry report carries none even if
    // keys are stored.
    if (code == kNotifyCodeOk) sstrncpy(response.digits, r->digits.c_str(), sizeof(response.digits));
    sstrncpy(response.tag, r->regex.tag, sizeof(response.tag));
  }
  // Only a report ends a one-shot subscription: the "Trying" that opens it never does.
  const uint32_t terminate = !no_body && r->persistent == KPML_ONE_SHOT ? 1 : 0;
  // An accepted body belongs to the receiver. It is freed here only when the call fails, otherwise
  // it would be freed twice.
  if (sub_int_notify(CC_SRC_GSM, SUB_DEST_SIP, r->sub_id, nullptr, KPML_NOT_ACK, body, terminate) != 0 && body) {
    free_event_data(body);
  }
}

// Clears a record after a report: one-shot records go, the others collect again.
void kpml_clear_data(kpml_data_t* r, int kind) {
  switch (kind) {
    case KPML_ONE_SHOT:
      free_record(r);
      log_list();
      break;
    case KPML_PERSISTENT:
    case KPML_SINGLE_NOTIFY:
      r->digits.clear();
      kpml_start_timers(r);
      break;
    default:
      if (KpmlDebug) buginf("TOVAK-%s: %s: KPML type not specified\n", kTag, __func__);
      break;
  }
}

// Patterns describe a single key, so only the first collected character is tested. The enter key
// is checked ahead of the mask. For the pattern [0-4] the mask is 0x1F: '3' tests bit 0x08 and
// matches, '7' tests 0x80 and doesn't.
int kpml_match_pattern(const kpml_data_t* r) {
  if (r->enterkey_hash && r->digits.find('#') != std::string::npos) return kMatchEnterKey;
  if (r->digits.empty()) return 0;
  char key = r->digits[0];
  // key_bit accepts lower-case letters because patterns may use them, but a pressed key counts
  // only as upper-case A to D.
  if (key >= 'a' && key <= 'd') return 0;
  int bit = key_bit(key);
  if (bit < 0) return 0;
  return (r->key_mask & (1u << bit)) ? kMatchKey : 0;
}

// Parses into a local pattern, so a failed parse leaves the record's previous mask and backspace
// flag untouched. Must run before keys are offered, or they are tested against an old or empty
// mask.
int kpml_treat_regex(kpml_data_t* r) {
  kpml_pattern_t pattern{};
  if (kpml_parse_regex_str(r->regex.regexData, &pattern) != KPML_PATTERN_OK) {
    err_msg("KPM : %s : Regex parse error.\n", __func__);
    return kCodeNotSupported;
  }
  r->key_mask = pattern.key_mask;
  r->backspace = pattern.backspace;
  r->num_digits = 1;
  return kNotifyCodeOk;
}

// Key codes 14 and 15 become '*' and '#'; other codes are taken as the character itself.
char key_char(unsigned char key) {
  if (key == 15) return '#';
  if (key == 14) return '*';
  return static_cast<char>(key);
}

bool quarantine_empty(const kpml_data_t* r) { return r->q_read == r->q_write; }

// Offers one key to one active record; KPML_KEY_TAKEN when a report went out (the record may
// be gone then).
int offer_key(kpml_data_t* r, unsigned char key) {
  static const char fname[] = "kpml_update_dialed_digits";
  if (r->digits.size() >= KPML_MAX_DIGITS - 1) {
    if (KpmlDebug) {
      buginf("TOVAK-%s: %d/%d, %s: dial_len = [%d] too large\n", kTag, r->line, r->call_id, fname,
             static_cast<int>(r->digits.size()));
    }
    return KPML_KEY_REFUSED;
  }
  const uint16_t line = r->line;
  const uint16_t call_id = r->call_id;
  const int persistent = r->persistent;
  // Dial done isn't collected as a digit: it closes the entry at once with the same report as a
  // digit timeout.
  if (key == DP_DIAL_DONE_KEY) {
    kpml_generate_notify(false, r, kCodeTimerExpired, "Timer Expired");
  } else if (key == DP_BACKSPACE_KEY) {
    // Backspace is reported as the digits "bs" with code 200, and the dial plan removes its own
    // last digit to stay in step.
    r->digits = "bs";
    kpml_generate_notify(false, r, kNotifyCodeOk, "OK");
    dp_delete_last_digit(line, call_id);
  } else {
    r->digits.push_back(key_char(key));
    switch (kpml_match_pattern(r)) {
      case kMatchEnterKey:
        // Cuts the collected digits at the enter key. The 402 report carries no digits, and the
        // dial plan is given 0 in place of a key.
        r->digits.erase(r->digits.find('#'));
        kpml_generate_notify(false, r, kCodeNoMatch, "No Match");
        dp_store_digits(line, call_id, 0);
        break;
      case kMatchKey:
        kpml_generate_notify(false, r, kNotifyCodeOk, "OK");
        // The dial plan gets the translated character, so key code 14 is stored as '*'.
        dp_store_digits(line, call_id, static_cast<unsigned char>(key_char(key)));
        break;
      default:
        // No match: the key is dropped and the subscription stays, with all digit timers started
        // afresh. KPML_KEY_REFUSED also tells replay_quarantine to go on with the next key.
        r->digits.clear();
        if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Restart all timers\n", kTag, line, call_id, fname);
        kpml_start_timers(r);
        return KPML_KEY_REFUSED;
    }
  }
  r->digits.clear();
  // Last use of r, since a one-shot record is freed here. The caller only learns that a report
  // went out.
  kpml_clear_data(r, persistent);
  return KPML_KEY_TAKEN;
}

// Replays quarantined keys oldest first until one produces a report; the rest wait for that
// report's answer, so the server sees them in order.
void replay_quarantine(uint16_t line, uint16_t call_id) {
  kpml_data_t* r = find(line, call_id);
  if (!r || !r->active || quarantine_empty(r)) return;
  if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Update quarantined digits\n", kTag, line, call_id, __func__);
  while (r && r->active && !quarantine_empty(r)) {
    unsigned char key = r->quarantine[r->q_read];
    // The key leaves the ring before it is offered, because the record may no longer exist once
    // offer_key returns.
    r->q_read = (r->q_read + 1) % KPML_QUARANTINE_SIZE;
    if (offer_key(r, key) == KPML_KEY_TAKEN) return;
    r = find(line, call_id);
  }
}

// Copies the request into the record; a timer of 0 means the default. Neither key_mask nor
// enterkey_hash is updated here: handle_subscribe sets them once it has checked the pattern.
void kpml_update_data(kpml_data_t* r, const kpml_request_t& request) {
  r->regex = request.regex;
  r->persistent = request.persist;
  r->inttimer = request.interdigittimer ? request.interdigittimer : KPML_DEFAULT_INTERDIGIT_TIMER;
  r->crittimer = request.criticaldigittimer ? request.criticaldigittimer : KPML_DEFAULT_CRITICALDIGIT_TIMER;
  r->extratimer = request.extradigittimer ? request.extradigittimer : KPML_DEFAULT_EXTRADIGIT_TIMER;
  r->flush = request.flush;
  if (r->flush) r->digits.clear();
  r->longhold = static_cast<uint16_t>(request.longhold);
  r->longrepeat = request.longrepeat;
  r->nopartial = request.nopartial;
}

// Finds the first KPML request in a chain of bodies, null if there is none. The result points into
// the chain and is valid only as long as the chain is.
const kpml_request_t* request_of(const sip_event_body_rec_t* body) {
  for (; body; body = body->next) {
    if (body->type == EVT_BODY_KPML_REQUEST) return &body->u.kpml_request;
  }
  return nullptr;
}

// The call states in which the configuration lets the server subscribe.
bool allowed(int state, int config) {
  const bool signalling = config == CC_KPML_SIGNAL_ONLY || config == CC_KPML_BOTH;
  const bool dtmf = config == CC_KPML_DTMF_ONLY || config == CC_KPML_BOTH;
  if (state == LSM_S_OFFHOOK || state == LSM_S_PROCEED) return signalling;
  if (state == LSM_S_RINGOUT || state == LSM_S_CONNECTED || state == LSM_S_HOLDING) return dtmf;
  return false;
}

void refuse(const subs_app_msg_t* msg) {
  sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, static_cast<int32_t>(msg->sub_id), kCodeRefused, 0);
}

// Handles a new subscription, a refresh and an unsubscribe (expires 0). The order is: settle an
// existing record, answer an unsubscribe, arm the timers, then check call state and pattern. Each
// message gets one acknowledgement; the acknowledged flag prevents a second after the early one
// for an active record.
void handle_subscribe(subs_app_msg_t* msg) {
  static const char fname[] = "kpml_receive_subscribe";
  sip_event_body_rec_t* body = msg->u.subs_ind.event_data;
  // The body is owned here from now on and freed on every return. The message's pointer is cleared
  // so that nobody frees it again.
  msg->u.subs_ind.event_data = nullptr;
  std::unique_ptr<sip_event_body_rec_t, void (*)(sip_event_body_rec_t*)> owned(body, free_event_data);
  const int config = kpml_get_config_value();
  const uint16_t line = msg->line;
  const uint16_t call_id = msg->call_id;
  const int32_t sub_id = static_cast<int32_t>(msg->sub_id);
  if (config == CC_KPML_NONE) {
    if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: KPML disabled in config.\n", kTag, line, call_id, fname);
    // Answered rather than left to time out, so the server learns at once.
    refuse(msg);
    return;
  }
  if (line == 0 || call_id == 0) {
    err_msg("KPM : %d/%d : %s : Line or call_id not correct\n", line, call_id, fname);
    refuse(msg);
    return;
  }
  const kpml_request_t* request = request_of(body);
  const int32_t expires = msg->u.subs_ind.duration;
  bool acknowledged = false;
  bool body_less_refresh = false;
  kpml_data_t* r = find(line, call_id);
  // An active record means a refresh, or a new subscription replacing the old one on the same
  // call.
  if (r && r->active) {
    r->duration = static_cast<uint32_t>(expires < 0 ? 0 : expires);
    sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, sub_id, kNotifyCodeOk, r->duration);
    acknowledged = true;
    if (r->sub_id != sub_id) {
      const int32_t old = r->sub_id;
      const int persistent = r->persistent;
      // r->sub_id still names the old subscription, so this report goes there. One-shot is set
      // only for the length of the call, to make the report final, and then restored.
      r->persistent = KPML_ONE_SHOT;
      kpml_generate_notify(false, r, kCodeSubscriptionExpired, "Subscription Expired");
      r->persistent = persistent;
      if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Terminate previous subscription\n", kTag, line, call_id, fname);
      sub_int_subscribe_term(old, TRUE, 0, CC_SUBSCRIPTIONS_KPML_EXT);
    }
    if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Refresh Subscription\n", kTag, line, call_id, fname);
    if (request) {
      // A new request starts from a new record: old keys and quarantine go, and the new kpml_id
      // makes late expiries of the old timers harmless. create below supplies the replacement.
      kpml_clear_data(r, KPML_ONE_SHOT);
      r = nullptr;
    } else {
      // Without a body the pattern and waiting keys stay, and only the timers are rebuilt. The
      // flag skips the pattern check and the "Trying" further down.
      release_timers(r);
      body_less_refresh = true;
    }
  } else if (r) {
    // An inactive record was made by a quarantined key or a refusal mark. It is reused, not
    // replaced, so its waiting keys can be replayed below.
    if (request) kpml_update_data(r, *request);
    if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Activate Subscription\n", kTag, line, call_id, fname);
  }
  if (!r) {
    r = create(line, call_id);
    if (!r) {
      err_msg("KPM : %d/%d : %s : No memory for subscription data\n", line, call_id, fname);
      return;
    }
    if (request) kpml_update_data(r, *request);
  }
  r->sub_id = sub_id;
  r->duration = static_cast<uint32_t>(expires < 0 ? 0 : expires);

  if (expires == 0) {
    // An unsubscribe: the final report, and collection goes back to the phone.
    if (request) kpml_treat_regex(r);
    ui_control_featurekey_bksp(line, call_id, FALSE);
    dp_enable_digit_code(line, 0);
    cc_int_proceeding(CC_SRC_SIP, CC_SRC_GSM, call_id, line, nullptr);
    if (!acknowledged) sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, sub_id, kNotifyCodeOk, 0);
    r->persistent = KPML_ONE_SHOT;
    kpml_generate_notify(false, r, kCodeSubscriptionExpired, "Subscription Expired");
    r->q_read = r->q_write = 0;
    ui_inter_digit_timeout(line, call_id);
    free_record(r);
    return;
  }

  // Set before the checks below; the refusal path at the end takes it back or frees the record.
  r->active = 1;
  if (!r->sub_timer) {
    r->sub_timer = zprCreateTimer("sub timer", GSM_KPML_SUBSCRIPTION_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  }
  if (r->sub_timer) {
    // Multiplied in 64 bits: 5,000,000 seconds are 5,000,000,000 ms, which in 32 bits would wrap
    // to 705,032,704, about eight days. The cap makes it 2,147,483,647 ms instead.
    const uint64_t ms = static_cast<uint64_t>(r->duration) * 1000u;
    zprStartTimer(r->sub_timer, ms > kMaxSubscriptionMs ? kMaxSubscriptionMs : static_cast<uint32_t>(ms),
                  id_as_data(r->kpml_id));
  }
  kpml_start_timers(r);

  const int state = lsm_get_state(call_id);
  if (state == -1) {
    err_msg("KPM : %d/%d : %s : NO call\n", line, call_id, fname);
  } else if (!allowed(state, config)) {
    err_msg("KPM : %d/%d : %s : KPML disabled - Check your conifg 0- None,             1-signaling, 2-dtmf 3-both\n",
            line, call_id, fname);
  } else if (r->sub_reject && state <= LSM_S_RINGIN) {
    err_msg("KPM : %d/%d : %s : Call not in connected state\n", line, call_id, fname);
  } else {
    r->sub_reject = 0;
    if (!acknowledged) sub_int_subscribe_ack(CC_SRC_GSM, SUB_DEST_SIP, sub_id, kNotifyCodeOk, r->duration);
    if (!body_less_refresh) {
      int code = kPatternAccepted;
      // A new subscription without a request has no pattern to collect by, so it gets one closing
      // report and its record is freed. This also guarantees that request isn't null once the code
      // is kPatternAccepted.
      if (!request) {
        code = kNotifyCodeOk;
      } else if (request->longhold || request->longrepeat || request->nopartial) {
        code = kCodeNotSupported;
      } else if (kpml_treat_regex(r) != kNotifyCodeOk) {
        code = kCodeNotSupported;
      } else if (request->enterkey[0] != '\0' && strcmp(request->enterkey, "#") != 0) {
        code = kCodeNotSupported;
      }
      if (code != kPatternAccepted) {
        err_msg("KPM : %s : Error Resp code = %d\n", fname, code);
        // The subscription was already acknowledged, so an unsupported request is turned down by a
        // final report rather than by a refusing answer.
        r->persistent = KPML_ONE_SHOT;
        kpml_generate_notify(false, r, code, "Attribute not supported");
        free_record(r);
        return;
      }
      r->enterkey_hash = strcmp(request->enterkey, "#") == 0 ? 1 : 0;
      if (state <= LSM_S_PROCEED) cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call_id, line, CC_FEATURE_SUBSCRIBE, nullptr);
      // Sent ahead of the replay, so the server sees the subscription open before the first digit
      // report.
      kpml_generate_notify(true, r, kNotifyCodeOk, "Trying");
      // Copied because the replay can report a key and free a one-shot record; r must not be read
      // after it.
      const uint8_t backspace = r->backspace;
      replay_quarantine(line, call_id);
      ui_control_featurekey_bksp(line, call_id, backspace);
    }
    return;
  }
  // An active record was acknowledged at the top, so no second, contradicting answer is sent.
  if (!acknowledged) refuse(msg);
  // A refusal mark outlives the refused subscription: the call stays closed until connected.
  if (r->sub_reject) {
    r->active = 0;
    release_timers(r);
  } else {
    free_record(r);
  }
}

// Ends a subscription by its id. For shutdown, rollover and server reset the record is just freed,
// with no report, no change to the call and no termination sent back.
void handle_terminate(const subs_app_msg_t* msg) {
  static const char fname[] = "kpml_terminate";
  const int32_t sub_id = static_cast<int32_t>(msg->sub_id);
  if (sub_id == -1) {
    err_msg("KPM : %d/%d : %s : Invalid sub_id=%d\n", msg->line, msg->call_id, fname, sub_id);
    return;
  }
  const uint32_t reason = msg->u.subs_term.reason;
  const bool quiet = reason == SUB_TERM_SHUTDOWN || reason == SUB_TERM_ROLLOVER || reason == SUB_TERM_SERVER_RESET;
  if (kpml_data_t* r = find_by_sub_id(sub_id)) {
    r->persistent = KPML_ONE_SHOT;
    if (!quiet) {
      kpml_generate_notify(false, r, kCodeSubscriptionExpired, "Subscription Expired");
      const int state = lsm_get_state(r->call_id);
      // A call that hasn't got past LSM_S_PROCEED is released as well, with the congestion cause.
      if (state != -1 && state <= LSM_S_PROCEED) {
        cc_int_release(CC_SRC_SIP, CC_SRC_GSM, r->call_id, r->line, CC_CAUSE_CONGESTION, nullptr, nullptr);
      }
      ui_inter_digit_timeout(r->line, r->call_id);
    }
    free_record(r);
  }
  // Also sent when no record was found, so the subscription is closed on the SIP side even if its
  // record is already gone.
  if (!quiet) sub_int_subscribe_term(sub_id, TRUE, 0, CC_SUBSCRIPTIONS_KPML_EXT);
}

// The answer to a NOTIFY releases the next quarantined keys. With no record, as after the final
// report of a one-shot subscription, it closes the subscription instead.
void kpml_receive_notify_response(const subs_app_msg_t* msg) {
  kpml_data_t* r = find(msg->line, msg->call_id);
  if (!r) r = find_by_sub_id(static_cast<int32_t>(msg->sub_id));
  if (!r) {
    sub_int_subscribe_term(static_cast<int32_t>(msg->sub_id), TRUE, 0, CC_SUBSCRIPTIONS_KPML_EXT);
    return;
  }
  if (msg->u.notify_result.status == SUB_STATUS_TIMED_OUT) {
    // Saved first, because free_record destroys the record that holds it.
    const int32_t sub_id = r->sub_id;
    free_record(r);
    sub_int_subscribe_term(sub_id, TRUE, 0, CC_SUBSCRIPTIONS_KPML_EXT);
    return;
  }
  replay_quarantine(r->line, r->call_id);
}

// The subscription ran out without a refresh. An unknown id is normal here: the record was freed
// while the expiry was on its way.
void handle_sub_timer(uint32_t kpml_id) {
  kpml_data_t* r = find_by_id(kpml_id);
  if (!r) return;
  r->persistent = KPML_ONE_SHOT;
  kpml_generate_notify(false, r, kCodeSubscriptionExpired, "Subscription Expired");
  ui_inter_digit_timeout(r->line, r->call_id);
  free_record(r);
}

void handle_digit_timer(uint32_t kpml_id) {
  kpml_data_t* r = find_by_id(kpml_id);
  if (!r) {
    err_msg("KPM : %s : KPML data not found.\n", __func__);
    return;
  }
  if (KpmlDebug) buginf("TOVAK-%s: %d/%d, %s: Interdigit Timer Expired\n", kTag, r->line, r->call_id, __func__);
  ui_inter_digit_timeout(r->line, r->call_id);
  kpml_generate_notify(false, r, kCodeTimerExpired, "Timer Expired");
  // A one-shot record ends here; a persistent one starts its timers again, so further silence
  // leads to another timeout report.
  kpml_clear_data(r, r->persistent);
}

// Timer messages carry the bare id, not a subs_app_msg_t. Copying the bytes makes no assumption
// about the buffer's alignment.
uint32_t id_of(const void* buffer) {
  uint32_t id = 0;
  memcpy(&id, buffer, sizeof(id));
  return id;
}

}  // namespace

// Turns a one-key pattern into a key mask. Spaces and '|' are dropped first, so "[x*#ABCD] | bs"
// becomes "[x*#ABCD]bs"; "bs" then sets backspace and is cut out, and the rest gives mask 0xFFFF.
// On an error out may be partly filled, so use it only after KPML_PATTERN_OK.
int kpml_parse_regex_str(const char* text, kpml_pattern_t* out) {
  if (!text || !out) return KPML_PATTERN_MISSING;
  std::string s;
  for (const char* c = text; *c; ++c) {
    if (*c != ' ' && *c != '|') s.push_back(*c);
  }
  out->key_mask = 0;
  out->backspace = 0;
  // A lower-case b is accepted only as the start of "bs"; the key B has to be written in upper
  // case. "bs" with nothing beside it leaves an empty pattern, reported as missing.
  for (size_t at = s.find('b'); at != std::string::npos; at = s.find('b')) {
    if (s.compare(at, 2, "bs") != 0) return KPML_PATTERN_UNSUPPORTED;
    out->backspace = 1;
    s.erase(at, 2);
  }
  if (s.empty()) return KPML_PATTERN_MISSING;
  // One key, optionally written with a count of one.
  const std::string count = s.substr(1);
  // "5", "5{1}" and "5{1,1}" all give mask 0x20. Other counts end as unsupported, since a report
  // covers one key.
  if (count.empty() || count == "{1}" || count == "{1,1}") {
    if (s[0] == 'x' || s[0] == 'X') {
      out->key_mask = KPML_ALL_DIGITS;
      return KPML_PATTERN_OK;
    }
    int bit = key_bit(s[0]);
    if (bit >= 0) {
      out->key_mask = 1u << bit;
      return KPML_PATTERN_OK;
    }
    return KPML_PATTERN_UNSUPPORTED;
  }
  if (s[0] != '[') return KPML_PATTERN_UNSUPPORTED;
  if (zpr_strcasecmp(s.c_str(), "[x*#ABCD]") == 0) {
    // Bits 0 to 15: the ten digits, '*', '#' and A to D. '+' is bit 16 and isn't included.
    out->key_mask = 0xFFFFu;
    return KPML_PATTERN_OK;
  }
  if (s.find('-') != std::string::npos) {
    // Only a single rising digit range is taken, with nothing beside it: "[2-5]" sets bits 2 to 5,
    // mask 0x3C, while "[5-2]" and "[0-9*]" are unsupported.
    if (s.size() == 5 && isdigit(static_cast<unsigned char>(s[1])) && s[2] == '-' &&
        isdigit(static_cast<unsigned char>(s[3])) && s[4] == ']' && s[1] <= s[3]) {
      for (char d = s[1]; d <= s[3]; ++d) out->key_mask |= 1u << (d - '0');
      return KPML_PATTERN_OK;
    }
    return KPML_PATTERN_UNSUPPORTED;
  }
  size_t i = 1;
  // '^' counts only as the first character of the set; later it has no key bit and makes the
  // pattern unsupported.
  const bool negated = i < s.size() && s[i] == '^';
  if (negated) ++i;
  uint32_t mask = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == ']') {
      if (i + 1 != s.size()) return KPML_PATTERN_UNSUPPORTED;
      break;
    }
    if (s[i] == 'x' || s[i] == 'X') {
      mask |= KPML_ALL_DIGITS;
      continue;
    }
    int bit = key_bit(s[i]);
    if (bit < 0) return KPML_PATTERN_UNSUPPORTED;
    mask |= 1u << bit;
  }
  // "[13#]" gives 0x002 + 0x008 + 0x800 = 0x80A. A negated set is limited to KPML_ALL_DIGITS, so
  // "[^1]" accepts the other digits but not letters.
  out->key_mask = negated ? (KPML_ALL_DIGITS & ~mask) : mask;
  return KPML_PATTERN_OK;
}

// Can be called again without losing records, since an existing list is kept. The lock is released
// before registering, so the subscription layer isn't called with it held.
void kpml_init() {
  {
    Guard guard(kpml_mutex);
    if (!s_kpml_list) s_kpml_list = std::make_unique<std::list<Record>>();
  }
  sub_int_subnot_register(CC_SRC_GSM, SUB_DEST_SIP, CC_SUBSCRIPTIONS_KPML_EXT, nullptr, SUB_DEST_GSM, KPML_SUB, nullptr,
                          KPML_TERMINATE, 0, 0);
}

// Releases the timers before the list goes, as the records' destructors don't. No reports are
// sent, and messages still queued are dropped by kpml_process_msg.
void kpml_shutdown() {
  Guard guard(kpml_mutex);
  if (!s_kpml_list) return;
  for (Record& r : *s_kpml_list) release_timers(r.get());
  s_kpml_list.reset();
}

const char* kpml_get_msg_string(uint32_t command) {
  // Keeps the index within kMsgNames for unknown commands.
  if (command < KPML_TERMINATE || command > KPML_DIGIT_TIMER) return "KPML_UNKNOWN_CMD";
  return kMsgNames[command - KPML_TERMINATE];
}

// Takes the lock for the whole handling of a message. What buffer holds depends on the command: a
// subs_app_msg_t for the subscription commands, a bare 32-bit id for the two timers, so msg may be
// read only after checking the command.
void kpml_process_msg(uint32_t command, void* buffer) {
  static const char fname[] = "kpml_process_msg";
  if (KpmlDebug) buginf("TOVAK-%s: %s: cmd= %s\n", kTag, fname, kpml_get_msg_string(command));
  Guard guard(kpml_mutex);
  auto* msg = static_cast<subs_app_msg_t*>(buffer);
  if (!s_kpml_list) {
    if (KpmlDebug) buginf("TOVAK-%s: %s: KPML is down.\n", kTag, fname);
    // With no handler to take it over, the body of a subscribe has to be freed here or it would
    // leak.
    if (command == KPML_SUB && msg && msg->u.subs_ind.event_data) {
      free_event_data(msg->u.subs_ind.event_data);
      msg->u.subs_ind.event_data = nullptr;
    }
    return;
  }
  if (!buffer) return;
  switch (command) {
    case KPML_TERMINATE: handle_terminate(msg); break;
    case KPML_SUB: handle_subscribe(msg); break;
    case KPML_NOT_ACK: kpml_receive_notify_response(msg); break;
    case KPML_SUB_TIMER: handle_sub_timer(id_of(buffer)); break;
    case KPML_DIGIT_TIMER: handle_digit_timer(id_of(buffer)); break;
    default: err_msg("KPM : %s : Bad Cmd received: 0x%x.\n", fname, command); break;
  }
}

// Touches no record: it only posts the id, and the expiry is then handled by kpml_process_msg
// under the lock.
void kpml_inter_digit_timer_callback(void* data) {
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  app_send_message(&id, sizeof(id), SUB_DEST_GSM, KPML_DIGIT_TIMER);
}

void kpml_subscription_timer_callback(void* data) {
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  app_send_message(&id, sizeof(id), SUB_DEST_GSM, KPML_SUB_TIMER);
}

// Looks at the call id alone, whatever the line. Records that merely hold quarantined keys or a
// refusal mark don't count.
int kpml_is_subscribed(uint16_t call_id) {
  Guard guard(kpml_mutex);
  if (!s_kpml_list) return 0;
  for (const Record& r : *s_kpml_list) {
    if (r->call_id == call_id && r->active) return 1;
  }
  return 0;
}

void kpml_quarantine_digits(uint16_t line, uint16_t call_id, unsigned char key) {
  if (kpml_get_config_value() == CC_KPML_NONE) return;
  Guard guard(kpml_mutex);
  kpml_data_t* r = find(line, call_id);
  // The new record stays inactive, with no timers and sub_id -1, until a subscribe for the same
  // line and call adopts it.
  if (!r) r = create(line, call_id);
  if (!r) {
    err_msg("KPM : %s : No memory for subscription data\n", __func__);
    return;
  }
  r->quarantine[r->q_write] = key;
  r->q_write = (r->q_write + 1) % KPML_QUARANTINE_SIZE;
  // A full ring drops its oldest key.
  if (r->q_write == r->q_read) r->q_read = (r->q_read + 1) % KPML_QUARANTINE_SIZE;
}

void kpml_flush_quarantine_buffer(uint16_t line, uint16_t call_id) {
  Guard guard(kpml_mutex);
  kpml_data_t* r = find(line, call_id);
  // Keys of an active subscription are left alone: they wait for the answer to an earlier report.
  if (!r || r->active) return;
  r->q_read = r->q_write = 0;
  // The refusal mark of a dialled call stays until the call is connected.
  if (!r->sub_reject) free_record(r);
}

void kpml_set_subscription_reject(uint16_t line, uint16_t call_id) {
  if (kpml_get_config_value() == CC_KPML_NONE) return;
  Guard guard(kpml_mutex);
  kpml_data_t* r = find(line, call_id);
  // A record is created if need be just to carry the mark, so a subscription that arrives later
  // finds it.
  if (!r) r = create(line, call_id);
  if (r) r->sub_reject = 1;
}

// Offers one live key. KPML_KEY_NOT_TAKEN means that no active subscription looked at it,
// KPML_KEY_REFUSED that one did but sent no report.
int kpml_update_dialed_digits(uint16_t line, uint16_t call_id, unsigned char key) {
  if (kpml_get_config_value() == CC_KPML_NONE) return KPML_KEY_NOT_TAKEN;
  Guard guard(kpml_mutex);
  kpml_data_t* r = find(line, call_id);
  // Keys still waiting in the quarantine go first: a new key queues behind them.
  if (!r || !r->active || !quarantine_empty(r)) return KPML_KEY_NOT_TAKEN;
  return offer_key(r, key);
}

// Tests each key of the string by itself, so a persistent record can send several reports. With
// the pattern [5-9] and "15", '1' only restarts the timers and '5' is reported, giving
// KPML_KEY_TAKEN. Unlike offer_key, it stores nothing in the dial plan.
int kpml_dialstring(uint16_t line, uint16_t call_id, const char* keys) {
  if (kpml_get_config_value() == CC_KPML_NONE) return KPML_KEY_NOT_TAKEN;
  Guard guard(kpml_mutex);
  kpml_data_t* r = find(line, call_id);
  if (!r || !r->active) return KPML_KEY_NOT_TAKEN;
  if (!keys || keys[0] == '\0') return KPML_KEY_REFUSED;
  if (strlen(keys) > KPML_MAX_DIGITS - 2) {
    if (KpmlDebug) {
      buginf("TOVAK-%s: %d/%d, %s: dial_len = [%d] too large\n", kTag, line, call_id, __func__,
             static_cast<int>(strlen(keys)));
    }
    return KPML_KEY_REFUSED;
  }
  int result = KPML_KEY_REFUSED;
  // A one-shot record that reported is gone: the rest of the string is not offered to it.
  for (const char* k = keys; *k && r && r->active; ++k) {
    const int persistent = r->persistent;
    r->digits.assign(1, *k);
    // Only a mask match counts here; '#' as the enter key gives kMatchEnterKey and is passed over
    // like an unmatched key.
    if (kpml_match_pattern(r) == kMatchKey) {
      kpml_generate_notify(false, r, kNotifyCodeOk, "OK");
      r->digits.clear();
      kpml_clear_data(r, persistent);
      result = KPML_KEY_TAKEN;
      // kpml_clear_data may have freed the record, so it is looked up again; null ends the loop.
      r = find(line, call_id);
    } else {
      r->digits.clear();
      kpml_start_timers(r);
    }
  }
  return result;
}

int show_kpmlmap_cmd(int, const char*[]) {
  Guard guard(kpml_mutex);
  debugif_printf("Pending KPML requests are....\n");
  debugif_printf("\n--------------- KPML SUBSCRIPTIONS-------------------");
  debugif_printf("\nLine    Call_Id    Expire   Regx    Tag       Digits ");
  debugif_printf("\n------------------------------------------------------\n");
  if (!s_kpml_list) return 0;
  for (const Record& r : *s_kpml_list) {
    debugif_printf("%-4d %-5d  %-8lu ", r->line, r->call_id, static_cast<unsigned long>(r->duration));
    // Collected keys may be a code the user typed: only their count shows.
    debugif_printf("%-4s  %-10s  %-5s\n", r->regex.regexData, r->regex.tag, masked(r->digits).c_str());
  }
  return 0;
}
