/*
 * Runs the enrolment session as a table-driven state machine over a single session block, scb.
 * Notifications such as connected, timeout, key or crypto done are wrapped in an event and passed
 * to trell_clnt_fsm, which calls the handler found by state and event. The handler leaves its
 * result in the block's status, state and flags; the machine then publishes the state, maps the
 * status, notifies the application and, if the end flag is set, frees the block.
 * trell_clnt_start_session has to create the block first, since events without one are refused.
 */
#include "security/trell_clnt.h"

#include <openssl/crypto.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/trell_clnt_private.h"
#include "security/trell_conn.h"
#include "security/trell_crypto.h"
#include "security/trell_session.h"

// Null while there is no session. trell_clnt_start_session sets it and endSession frees the block
// and clears it.
TrellScb* scb = nullptr;
// The latest status other than success, kept until trell_clnt_get_fsm_status reads it or a new
// session starts.
unsigned trell_last_status = 0;
int TrellDebug = 0;
int TrellVerbose = 0;

namespace {

// The state as other threads may read it (trellCancelSession runs beside the session loop):
// the session thread alone touches scb and its block, and publishes the state here after
// each event, so readers never follow scb into a block that is being written or freed.
std::atomic<unsigned> publishedState{TRELL_CLNT_ST_MAX};

#define TRELL_DEBUG(...)                   \
  do {                                     \
    if (TrellDebug) SEC_DEBUG(__VA_ARGS__); \
  } while (0)

// Indexed by the state number, so the order must follow the state constants; the assertion below
// checks only the number of names, not their order.
constexpr const char* TrellStateStr[TRELL_CLNT_ST_MAX + 1] = {
    "IDLE",         "WAIT_CONNECTING", "WAIT_AUTH",      "RETRY_TRELL",   "WAIT_SIGN_AUTH", "ACTIVE",
    "WAIT_KEY",     "WAIT_KEY_CONN_LOST", "WAIT_CRYPTO_OP", "WAIT_SIGN_NEMB", "MAX",
};
static_assert(sizeof(TrellStateStr) / sizeof(TrellStateStr[0]) == TRELL_CLNT_ST_MAX + 1, "one name per state");

constexpr const char* TrellEventStr[TRELL_S_MAX + 1] = {
    "NONE",           "START",          "CONNECTED",       "TIMEOUT",        "CANCEL",     "KEY",      "CONN_LOST",
    "AUTH_REQ",       "KEYGEN_REQ",     "ENCRYPT_REQ",     "DECRYPT_REQ",    "STORE_CERT_REQ", "FETCH_CERT_REQ",
    "DELETE_CERT_REQ", "END_SESSION_REQ", "ABORT_REQ",     "STATUS_INQ",     "TRELL_RETRY", "CRYPTO_DONE", "MAX",
};
static_assert(sizeof(TrellEventStr) / sizeof(TrellEventStr[0]) == TRELL_S_MAX + 1, "one name per event");

// One table for two uses: 0 to 13 name the client statuses, and 14 to 17 are reason texts reached
// only through trellReasonText.
constexpr const char* TrellStatusStr[18] = {
    "NO_STAT",   "SUCCESS", "TIMEOUT",       "CONN_LOST",     "TRELL_ABORT", "KEY_GEN_FAILED",
    "CONNECT_FAILED", "FENCE_ERROR", "BUSY", "AUTH_REJECTED", "FAILED",      "INVALID_PARMS",
    "CANCELLED", "IGNORED", "Encrypt",       "Decrypt",       "No private key for the operation",
    "Missing info. for the operation",
};

constexpr int kColumns = TRELL_S_MAX + 1;  // the last column is MAX
typedef std::array<std::array<TrellHandler, kColumns>, TRELL_CLNT_ST_MAX> StateTable;

StateTable makeStateTable() {
  StateTable t{};
  // These defaults have to be set before the rows below are filled in: an event a row does not
  // list is ignored, and START is answered as busy in every state until the idle row replaces that
  // entry. The MAX column holds a fence handler that trell_clnt_fsm cannot select, as it refuses
  // event numbers from TRELL_S_MAX up.
  for (auto& row : t) {
    row.fill(trell_clnt_ignore_hdlr);
    row[TRELL_S_START] = trell_clnt_busy_session_hdlr;
    row[TRELL_S_MAX] = trell_clnt_table_fence_hdlr;
  }
  auto& idle = t[TRELL_CLNT_ST_IDLE];
  idle[TRELL_S_START] = trell_clnt_start_hdlr;
  idle[TRELL_S_CANCEL] = trell_clnt_cancel_hdlr;

  auto& connecting = t[TRELL_CLNT_ST_WAIT_CONNECTING];
  connecting[TRELL_S_CONNECTED] = trell_clnt_connected_hdlr;
  connecting[TRELL_S_TIMEOUT] = trell_clnt_wait_conn_timeout_hdlr;
  connecting[TRELL_S_CANCEL] = trell_clnt_cancel_hdlr;
  connecting[TRELL_S_CONN_LOST] = trell_clnt_conn_lost_hdlr;
  // An authentication request is also accepted here, so one that is processed before the CONNECTED
  // event is not lost.
  connecting[TRELL_S_AUTH_REQ] = trell_clnt_AuthReq_hdlr;
  connecting[TRELL_S_END_SESSION_CMD] = trell_clnt_EndSession_hdlr;
  connecting[TRELL_S_ABORT_REQ] = trell_clnt_AbortReq_hdlr;

  auto& auth = t[TRELL_CLNT_ST_WAIT_AUTH];
  auth[TRELL_S_TIMEOUT] = trell_clnt_timeout_after_connected_hdlr;
  auth[TRELL_S_CANCEL] = trell_clnt_active_cancel_hdlr;
  auth[TRELL_S_CONN_LOST] = trell_clnt_conn_lost_hdlr;
  auth[TRELL_S_AUTH_REQ] = trell_clnt_AuthReq_hdlr;
  auth[TRELL_S_END_SESSION_CMD] = trell_clnt_EndSession_hdlr;
  auth[TRELL_S_ABORT_REQ] = trell_clnt_AbortReq_hdlr;
  // WAIT_AUTH is the only state that acts on the server's request to retry later.
  auth[TRELL_S_TRELL_RETRY] = trell_clnt_RetryLater_hdlr;

  // Only the timeout or a cancel leads out of this state; a late CONN_LOST falls to the ignore
  // handler.
  auto& retry = t[TRELL_CLNT_ST_RETRY_TRELL];
  retry[TRELL_S_TIMEOUT] = trell_clnt_retry_trell_timeout_hdlr;
  retry[TRELL_S_CANCEL] = trell_clnt_cancel_hdlr;

  auto& signAuth = t[TRELL_CLNT_ST_WAIT_SIGN_AUTH];
  signAuth[TRELL_S_TIMEOUT] = trell_clnt_wait_sign_auth_timeout_hdlr;
  signAuth[TRELL_S_CANCEL] = trell_clnt_wait_sign_auth_cancel_hdlr;
  signAuth[TRELL_S_CRYPTO_DONE] = trell_clnt_digital_sign_auth_hdlr;

  // This is the only row that takes key generation, encrypt, decrypt and certificate requests, so
  // such a request arriving while an earlier one is still being worked on is ignored.
  auto& active = t[TRELL_CLNT_ST_ACTIVE];
  active[TRELL_S_TIMEOUT] = trell_clnt_timeout_after_connected_hdlr;
  active[TRELL_S_CANCEL] = trell_clnt_active_cancel_hdlr;
  active[TRELL_S_CONN_LOST] = trell_clnt_conn_lost_hdlr;
  active[TRELL_S_KEYGEN_REQ] = trell_clnt_KeyGenReq_hdlr;
  active[TRELL_S_ENCRYPT_REQ] = trell_clnt_EncryptReq_hdlr;
  active[TRELL_S_DECRYPT_REQ] = trell_clnt_DecryptReq_hdlr;
  active[TRELL_S_STORE_CERT_REQ] = trell_clnt_StoreCertReq_hdlr;
  active[TRELL_S_FETCH_CERT_REQ] = trell_clnt_FetchCertReq_hdlr;
  active[TRELL_S_DELETE_CERT_REQ] = trell_clnt_DeleteCertReq_hdlr;
  active[TRELL_S_END_SESSION_CMD] = trell_clnt_EndSession_hdlr;
  active[TRELL_S_ABORT_REQ] = trell_clnt_AbortReq_hdlr;
  active[TRELL_STATUS_INQ] = trell_clnt_StatusInq_hdlr;

  // While a key is awaited, the server can still enquire the status, end the session or abort it,
  // but new requests are not taken.
  auto& key = t[TRELL_CLNT_ST_WAIT_KEY];
  key[TRELL_S_TIMEOUT] = trell_clnt_wait_key_timeout_hdlr;
  key[TRELL_S_CANCEL] = trell_clnt_wait_key_cancel_hdlr;
  key[TRELL_S_KEY] = trell_clnt_key_hdlr;
  key[TRELL_S_CONN_LOST] = trell_clnt_wait_key_conn_lost_hdlr;
  key[TRELL_S_END_SESSION_CMD] = trell_clnt_wait_key_EndSession_hdlr;
  key[TRELL_S_ABORT_REQ] = trell_clnt_wait_key_AbortReq_hdlr;
  key[TRELL_STATUS_INQ] = trell_clnt_StatusInq_hdlr;

  // Only the outstanding key result, a timeout or a cancel is acted on here; messages from the
  // server are ignored.
  auto& keyLost = t[TRELL_CLNT_ST_WAIT_KEY_CONN_LOST];
  keyLost[TRELL_S_TIMEOUT] = trell_clnt_wait_key_conn_lost_timeout_hdlr;
  keyLost[TRELL_S_CANCEL] = trell_clnt_wait_key_cancel_hdlr;
  keyLost[TRELL_S_KEY] = trell_clnt_wait_key_conn_lost_key_hdlr;

  auto& crypto = t[TRELL_CLNT_ST_WAIT_CRYPTO_OP];
  crypto[TRELL_S_TIMEOUT] = trell_clnt_wait_crypto_timeout_hdlr;
  crypto[TRELL_S_CANCEL] = trell_clnt_wait_crypto_cancel_hdlr;
  crypto[TRELL_S_CONN_LOST] = trell_clnt_wait_crypto_conn_lost_hdlr;
  crypto[TRELL_S_END_SESSION_CMD] = trell_clnt_wait_crypto_EndSession_hdlr;
  crypto[TRELL_S_ABORT_REQ] = trell_clnt_wait_crypto_AbortReq_hdlr;
  crypto[TRELL_STATUS_INQ] = trell_clnt_StatusInq_hdlr;
  crypto[TRELL_S_CRYPTO_DONE] = trell_clnt_crypto_done_hdlr;

  auto& nemb = t[TRELL_CLNT_ST_WAIT_SIGN_NEMB];
  nemb[TRELL_S_TIMEOUT] = trell_clnt_wait_sign_nemb_timeout_hdlr;
  nemb[TRELL_S_CANCEL] = trell_clnt_wait_sign_nemb_cancel_hdlr;
  nemb[TRELL_S_CONN_LOST] = trell_clnt_wait_sign_nemb_conn_lost_hdlr;
  nemb[TRELL_S_END_SESSION_CMD] = trell_clnt_wait_sign_nemb_EndSess_hdlr;
  nemb[TRELL_S_ABORT_REQ] = trell_clnt_wait_sign_nemb_AbortReq_hdlr;
  nemb[TRELL_STATUS_INQ] = trell_clnt_StatusInq_hdlr;
  nemb[TRELL_S_CRYPTO_DONE] = trell_clnt_sign_nemb_hdlr;
  return t;
}

// Filled in during program start-up, so static initialisers in other files must not raise events.
const StateTable trell_clnt_state_table = makeStateTable();
static_assert(std::tuple_size<StateTable>::value == TRELL_CLNT_ST_MAX, "one row per state");
static_assert(std::tuple_size<StateTable::value_type>::value == TRELL_S_MAX + 1, "one column per event and MAX");

unsigned raise(int eventNumber) {
  TrellEvent event;
  // Clears the key and crypto parts too, so a handler finds no stale payload in an event that
  // carries none. The event is a local that the session block points to while the handler runs, so
  // a handler must not keep that pointer.
  std::memset(&event, 0, sizeof(event));
  event.event = eventNumber;
  return trell_clnt_fsm(&event);
}

// Ends the session after a handler set the end flag.
void endSession(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:doing cleanup\n");
  // -1 marks a session without a connection, so 0 counts as a real one.
  if (s->connection != -1) trell_clnt_close_trell_connection(s->connection);
  TRELL_DEBUG("TRELL Clnt:doing key cleanup\n");
  trellDiscardKeys(s);
  zprFree(s->body);
  trell_clnt_free_cert_parm(s->authCertificate);
  if (s->authString) {
    // The auth string is wiped before its memory is returned; its length comes from its
    // terminating zero.
    OPENSSL_cleanse(s->authString, std::strlen(s->authString));
    zprFree(s->authString);
  }
  trellFreeSignature(s->authSignature, s->authSignatureLength);
  zprFree(s->pendingInput);
  trell_clnt_free_cert_parm(s->micCertificate);
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
  // Status and flags are read out now, because the block is gone by the time the end is reported.
  const unsigned status = s->currentEvent ? s->status : static_cast<unsigned>(TRELL_STAT_SUCCESS);
  int endKind = 2;
  // A stored or deleted certificate takes precedence: a session that stored one and then received
  // END_SESSION has both flags and ends with kind 1, not 0. With none of these flags the kind
  // stays 2.
  if (s->flags & (TRELL_FLAG_CERT_STORED | TRELL_FLAG_CERT_DELETED)) endKind = 1;
  else if (s->flags & (TRELL_FLAG_END_SESSION_RCVD | TRELL_FLAG_CERT_FETCHED)) endKind = 0;
  TRELL_DEBUG("TRELL Clnt:de-allocating session\n");
  zprFree(s);
  // Cleared and published before trell_clnt_session_end, so that code run from there already finds
  // no session.
  scb = nullptr;
  publishedState.store(TRELL_CLNT_ST_MAX);
  trell_clnt_session_end(endKind, status);
  SEC_INFO("TRELL Clnt:Session ended\n");
}

}  // namespace

const char* trellStatusStr(unsigned status) { return status < 13 ? TrellStatusStr[status] : "IGNORED"; }
const char* trellReasonText(unsigned index) { return index < 18 ? TrellStatusStr[index] : ""; }
const char* trellStateStr(unsigned state) { return state <= TRELL_CLNT_ST_MAX ? TrellStateStr[state] : "state?!"; }
const char* trellEventStr(unsigned event) { return event <= TRELL_S_MAX ? TrellEventStr[event] : "event?!"; }

void trellSetStatus(TrellScb* s, unsigned status) {
  s->status = status;
  // Success leaves trell_last_status alone, so an earlier failure can still be read after later
  // events succeed.
  if (status == TRELL_STAT_SUCCESS) return;
  trell_last_status = status;
  SEC_ERR("TRELL Clnt:Internal error status %d (%s)\n", status, status <= 13 ? TrellStatusStr[status] : "status?!");
}

unsigned trell_clnt_fsm(TrellEvent* event) {
  TRELL_DEBUG("TRELL Clnt:<< ENTER STATE MACHINE >>\n");
  if (event == nullptr) {
    SEC_ERR("TRELL Clnt:NULL event\n");
    setTrellClntStatus(TRELL_STAT_FAILED, -1);
    return TRELL_STAT_FAILED;
  }
  if (event->event < 0 || event->event >= TRELL_S_MAX) {
    SEC_ERR("TRELL Clnt:Invalid event ID %d\n", event->event);
    setTrellClntStatus(TRELL_STAT_FAILED, -1);
    return TRELL_STAT_FAILED;
  }
  TrellScb* s = scb;
  if (s == nullptr) {
    // A cancel with no session is reported only through the return value; any other event is also
    // logged.
    if (event->event != TRELL_S_CANCEL) SEC_WARN("TRELL Clnt:No session control block\n");
    return TRELL_STAT_FAILED;
  }
  // Handlers start from success, so they need to set a status only when something goes wrong.
  s->status = TRELL_STAT_SUCCESS;
  const unsigned oldState = s->state;
  s->currentEvent = event;
  SEC_INFO("TRELL Clnt:FSM event %d(%s), state %d(%s)\n", event->event, trellEventStr(event->event), s->state,
           trellStateStr(s->state));
  trell_clnt_state_table[s->state][static_cast<size_t>(event->event)](s);
  // Kept in a local because endSession may free the block before the return.
  const unsigned result = s->status;
  SEC_INFO("TRELL Clnt:Event %d: State %d -> %d\n", event->event, oldState, s->state);
  SEC_INFO("TRELL Clnt:FSM state %d(%s) --> %d(%s)\n", oldState, trellStateStr(oldState), s->state, trellStateStr(s->state));
  // Published before the application is notified, so a callback that asks for the state gets the
  // new one.
  publishedState.store(s->state);
  setTrellClntStatus(result, -1);
  // Passes the event before this one together with the current one, so previousEvent may be
  // updated only afterwards. The block is read again below and must outlive this call.
  NotifyApp(s->previousEvent, event->event);
  s->previousEvent = event->event;
  if (s->flags & TRELL_FLAG_END) endSession(s);
  return result;
}

unsigned trell_clnt_start_session(const char* deviceId, const char* authString, int authMode, int initReason) {
  if (scb != nullptr) return TRELL_STAT_BUSY;
  const size_t authLength = authString ? std::strlen(authString) : 0;
  // The auth string is either absent or 4 to 10 characters, so "abc" is refused while an empty
  // string passes. A device id of exactly 64 characters is still accepted.
  if (authMode == 0 || deviceId == nullptr || std::strlen(deviceId) > 64 ||
      (authLength != 0 && (authLength < 4 || authLength > 10)))
    return TRELL_STAT_INVALID_PARMS;
  // The flags and most pointers of the block are not set below, so this code depends on zprMalloc
  // returning zeroed memory; so does the terminating zero of the auth string, which memcpy does
  // not copy.
  TrellScb* s = static_cast<TrellScb*>(zprMalloc(sizeof(TrellScb)));
  if (s == nullptr) return TRELL_STAT_FAILED;
  if (authLength) {
    s->authString = static_cast<char*>(zprMalloc(authLength + 1));
    if (s->authString == nullptr) {
      zprFree(s);
      return TRELL_STAT_FAILED;
    }
    std::memcpy(s->authString, authString, authLength);
  }
  // Set explicitly because the cleared value 0 would make endSession close a connection that was
  // never opened.
  s->connection = -1;
  s->clientVersion = 2;
  s->serverVersion = 1;
  s->state = TRELL_CLNT_ST_IDLE;
  s->status = TRELL_STAT_SUCCESS;
  trell_last_status = TRELL_STAT_SUCCESS;
  s->previousEvent = 0;
  std::snprintf(s->deviceId, sizeof(s->deviceId), "%.64s", deviceId);
  s->authMode = authMode;
  s->initReason = initReason;
  // The block must be installed before START is raised, because the state machine finds it through
  // this pointer. If the START handler sets the end flag, the block is already freed when raise
  // returns.
  scb = s;
  publishedState.store(s->state);
  return raise(TRELL_S_START);
}

unsigned trell_clnt_cancel_session() { return raise(TRELL_S_CANCEL); }
unsigned trell_clnt_trell_connected_notify() { return raise(TRELL_S_CONNECTED); }
unsigned trell_clnt_trell_conn_lost_notify() { return raise(TRELL_S_CONN_LOST); }
unsigned trell_clnt_timeout_notify() { return raise(TRELL_S_TIMEOUT); }
unsigned trell_clnt_session_timeout_notify() { return TRELL_STAT_FAILED; }

unsigned trell_clnt_key_notify(TrellKeyPair* result) {
  TrellEvent event;
  std::memset(&event, 0, sizeof(event));
  event.event = TRELL_S_KEY;
  // Only the pointers are copied, so the event and the caller share the buffers until the returned
  // status settles who owns them.
  if (result) event.key = *result;
  const unsigned status = trell_clnt_fsm(&event);
  if (status != TRELL_STAT_SUCCESS && result) {
    TRELL_DEBUG("TRELL Clnt:doing key cleanup\n");
    // The client took the buffers only on success.
    if (result->privateKey) OPENSSL_cleanse(result->privateKey, static_cast<size_t>(result->privateKeyLength));
    zprFree(result->publicKey);
    zprFree(result->privateKey);
    // Clears the caller's pointers as well, so the buffers just freed cannot be used or freed
    // again through them.
    std::memset(result, 0, sizeof(*result));
  }
  return status;
}

unsigned trell_clnt_crypto_notify(TrellCryptoResult* result) {
  TrellEvent event;
  std::memset(&event, 0, sizeof(event));
  event.event = TRELL_S_CRYPTO_DONE;
  if (result) event.crypto = *result;
  const unsigned status = trell_clnt_fsm(&event);
  // Ownership follows the same rule as for keys: on success the output belongs to the client,
  // otherwise it is freed here and the caller's result is emptied.
  if (status != TRELL_STAT_SUCCESS && result) {
    zprFree(result->output);
    result->output = nullptr;
    result->outputLength = 0;
  }
  return status;
}

unsigned trell_clnt_get_fsm_state() { return publishedState.load(); }
// TRELL_CLNT_ST_MAX is published when no session exists, both at start-up and after endSession, so
// any other value means an active one.
int trell_clnt_session_active() { return publishedState.load() != TRELL_CLNT_ST_MAX ? 1 : 0; }
unsigned trell_clnt_get_fsm_status() {
  const unsigned status = trell_last_status;
  // Reading resets the value, so a second call without a new failure returns 0.
  trell_last_status = 0;
  return status;
}
// The string belongs to the session block, so the pointer is good only until the session ends; it
// is null when no auth string was given.
const char* trell_clnt_get_auth_string() { return scb ? scb->authString : nullptr; }
void trell_clnt_read_trell_msg() {}

void trell_clnt_free_cert_parm(TrellCertList* list) {
  while (list) {
    // The next pointer is taken before the node is freed. Each node's certificate and extra
    // buffers go with it, so they must not be shared with another list, and an empty list is
    // accepted.
    TrellCertList* next = list->next;
    TRELL_DEBUG("free cert, %s", list->type == TRELL_CERT_LSC ? "LSC" : list->type == TRELL_CERT_MIC ? "MIC" : "(unknown cert type?!)");
    zprFree(list->certificate);
    zprFree(list->extra);
    zprFree(list);
    list = next;
  }
}
