/*
 * Runs certificate enrolment as a single session per process, on the thread that calls one of the
 * two start functions. trellInitSession must come first: it prepares the shared record with fresh
 * client data, which the start function then checks, completes and hands to a loop. That loop
 * drives the state machine by passing on connection events, finished crypto and key results and
 * time-outs until the machine reports TRELL_CLNT_ST_MAX. Callbacks from the machine store the
 * outcome in the client data, and the loop returns it. The client data is freed at the end, so
 * another session needs another trellInitSession; other threads take part by setting a cancel flag
 * under the record's mutex.
 */
#include "security/trell_session.h"

#include <openssl/crypto.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/trell_cert.h"
#include "security/trell_clnt_private.h"
#include "security/trell_conn.h"
#include "security/trell_crypto.h"
#include "sipstack/common/zpr_mutex.h"
#include "sipstack/common/zpr_thread.h"

// All four flags are cleared by trell_clnt_start and evaluated by trell_clnt_session_end: any of
// the last three turns the result into 1, and LSCfailed turns an end without action into a
// failure.
uint8_t LSCfailed = 0;
uint8_t UpdatedLSC = 0;
uint8_t InstalledLSC = 0;
uint8_t DeletedLSC = 0;

// trellInitSession moves IDLE to PREPARED, startTrellSession moves PREPARED to RUNNING, and the
// end of the loop goes back to IDLE. A start is refused in any state but PREPARED.
enum { TRELL_SESSION_IDLE = 0, TRELL_SESSION_PREPARED = 1, TRELL_SESSION_RUNNING = 2 };

// The helper belongs to the caller and is kept by pointer, so it must outlive the session; the
// client is allocated here and deleted by freeClientData.
struct TrellClientData {
  TrellHelperContext* helper;
  TrellClnt_t* client;
};

// Created once and then reused for every session; only `data` is replaced. The mutex covers
// changes of the state and the client's userCancel flag, the two things a cancelling thread
// touches.
struct TrellSessionData {
  int state;
  zprMutex_t mutex;
  TrellClientData* data;
};

namespace {

// The address of this pointer is the public session handle, which is why handles are checked by
// comparing them with &trellsessionObj.
TrellSessionData* trellsessionObj = nullptr;
// Kept for setDelayTimer and trellGetRetryDelay; the session loop takes its own waiting time from
// retryDelayMs() instead.
int gRetryDelaySeconds = 0;
// Zero or less means not set, so the environment or the built-in default applies.
int gResponseTimeoutMs = 0;
int gRetryDelayMs = 0;
char trellSecureDir[260];

// Releases the mutex on every way out of a scope, early returns included. Keep the scopes small:
// the loop must not hold the lock while it runs handlers that call back into the application.
struct Hold {
  explicit Hold(TrellSessionData* s) : s_(s) { zprGetMutex(s_->mutex); }
  ~Hold() { zprReleaseMutex(s_->mutex); }
  TrellSessionData* s_;
};

// strtol stops at the first character that is no digit, so "250ms" gives 250, while "abc", "0" and
// negative numbers give the fallback.
int settingMs(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  const long value = std::strtol(text, nullptr, 10);
  return value > 0 ? static_cast<int>(value) : fallback;
}

// A value from trellSetTimeouts wins over the environment, which wins over 30 seconds. The loop
// asks again on each pass, so a change also reaches a running session.
int responseTimeoutMs() {
  return gResponseTimeoutMs > 0 ? gResponseTimeoutMs : settingMs("SPROCALL_TRELL_RESPONSE_TIMEOUT_MS", 30000);
}
int retryDelayMs() { return gRetryDelayMs > 0 ? gRetryDelayMs : settingMs("SPROCALL_TRELL_RETRY_DELAY_MS", 5000); }

// Wipes the authentication string with OPENSSL_cleanse, which the compiler does not drop as a dead
// store before a delete. Clearing `data` makes a second call harmless. The helper is left alone,
// and so is a BIO in the server entry, which has to be dealt with beforehand.
void freeClientData(TrellSessionData* record) {
  if (record->data == nullptr) return;
  if (record->data->client) {
    OPENSSL_cleanse(record->data->client->authString, sizeof(record->data->client->authString));
    delete record->data->client;
  }
  delete record->data;
  record->data = nullptr;
}

// Drops results left by an earlier session; otherwise the new loop would find a DONE state and
// feed a stale key or crypto result to the state machine. The private key is wiped before its
// buffer goes back, and the zeroed results keep no pointer that could be freed twice.
void resetControlRecords() {
  if (trell_key_ctrl.result.privateKey)
    OPENSSL_cleanse(trell_key_ctrl.result.privateKey, static_cast<size_t>(trell_key_ctrl.result.privateKeyLength));
  zprFree(trell_key_ctrl.result.publicKey);
  zprFree(trell_key_ctrl.result.privateKey);
  std::memset(&trell_key_ctrl.result, 0, sizeof(trell_key_ctrl.result));
  trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
  zprFree(trell_crypto_op.result.output);
  std::memset(&trell_crypto_op.result, 0, sizeof(trell_crypto_op.result));
  trell_crypto_op.state = TRELL_CRYPTO_IDLE;
}

// Returns 0 or a code from -13 to -22. The client data is written only after all checks have
// passed, so a rejected call leaves the session prepared and it can be started again with better
// arguments.
int validateSessionData(_TrellSession* session, const char* authString, int authMode, int initReason,
                        TrellStatusCallback callback) {
  if (session == nullptr || callback == nullptr) {
    SEC_ERR("TRELL_SESSION_NULL:Session can't be started found NULL parameters.Please refer trellStartSession API usage document");
    return -13;
  }
  if (authMode < 1 || authMode > 4) {
    SEC_ERR("TRELL_BAD_AUTH_MODE:Bad TRELL auth mode [%d] specified", authMode);
    return -20;
  }
  if (initReason < 0 || initReason > 3) {
    SEC_ERR("TRELL_BAD_INIT_REASON:Bad TRELL init reason [%d] specified", initReason);
    return -21;
  }
  // A null and an empty string both mean that there is no authentication string and pass in every
  // mode; otherwise 4 to 10 characters are needed, so "123" gives -22.
  const size_t authLength = authString ? std::strlen(authString) : 0;
  if (authLength != 0 && (authLength < 4 || authLength > 10)) {
    SEC_ERR("TRELL_BAD_STRING_SIZE:Bad sized ([%d] byte) auth string", static_cast<int>(authLength));
    return -22;
  }
  if (session != &trellsessionObj) {
    SEC_ERR("Invalid TRELL session");
    return -14;
  }
  if (trellsessionObj == nullptr) {
    SEC_ERR("TRELL context data is null");
    return -15;
  }
  {
    // A session that ran is idle again until it is prepared anew.
    Hold hold(trellsessionObj);
    if (trellsessionObj->state != TRELL_SESSION_PREPARED) {
      SEC_ERR("startTrellSession, wrong state <%d>", trellsessionObj->state);
      return -16;
    }
  }
  if (trellsessionObj->data == nullptr) {
    SEC_ERR("TRELL_SESSION Client context is NULL");
    return -17;
  }
  TrellClnt_t* client = trellsessionObj->data->client;
  if (client == nullptr) {
    SEC_ERR("TRELL_SESSION Client Context CLNT is NULL");
    return -18;
  }
  // -12 marks a session that has no outcome yet; setTrellStatus tests for this very value.
  client->status = -12;
  client->reason = -1;
  client->authMode = authMode;
  client->initReason = initReason;
  std::memset(client->authString, 0, sizeof(client->authString));
  if (authString) std::snprintf(client->authString, sizeof(client->authString), "%s", authString);
  client->callback = callback;
  resetControlRecords();
  return 0;
}

// The session loop on the caller's thread.
int startTrellSession(TrellSessionData* record) {
  if (record == nullptr) {
    SEC_ERR("startTrellSession, context data is null");
    return -15;
  }
  {
    // Testing and changing the state under one lock lets just one of two competing starters
    // through. The check in validateSessionData has released the lock by now, so this one decides.
    Hold hold(record);
    if (record->state != TRELL_SESSION_PREPARED) {
      SEC_ERR("startTrellSession, wrong state <%d>", record->state);
      return -16;
    }
    record->state = TRELL_SESSION_RUNNING;
  }
  // The state is RUNNING from here on, so an early return has to go through this helper; otherwise
  // every later trellInitSession would be refused.
  auto backToIdle = [record](int rc, const char* message) {
    SEC_ERR("%s", message);
    Hold hold(record);
    record->state = TRELL_SESSION_IDLE;
    return rc;
  };
  if (record->data == nullptr) return backToIdle(-17, "TRELL_SESSION Client context is NULL");
  TrellClnt_t* client = record->data->client;
  if (client == nullptr) return backToIdle(-18, "TRELL_SESSION Client Context CLNT is NULL");
  // TRELL_CLNT_ST_MAX stands for "no session active": it is required before the start, and
  // reaching it again ends the loop below.
  if (trell_clnt_get_fsm_state() != TRELL_CLNT_ST_MAX)
    return backToIdle(-19, "TRELL_LAST_SES_ACTIVE:Last TRELL session still running, retry later!");

  int result;
  const unsigned started = trell_clnt_start(client->deviceId, client->authString, client->authMode, client->initReason);
  // A failed start does not return at once, as the common clean-up at the end still has to run.
  if (started != TRELL_STAT_SUCCESS) {
    SEC_ERR("TRELL_CLNT_START_FAIL:**Failed to start TRELL clnt ***");
    result = -7;
  } else {
    TrellConnCtrl* connection = trell_get_conn_ctrl();
    // Time-outs are measured per state: `since` is when the loop last saw the state change or last
    // raised a time-out.
    auto since = std::chrono::steady_clock::now();
    unsigned lastState = trell_clnt_get_fsm_state();
    for (;;) {
      // trellCancelSession sets the flag from another thread under the record's lock; the
      // cancel itself runs here, without the lock, as it calls back and closes the connection.
      bool cancelled;
      {
        Hold hold(record);
        cancelled = client->userCancel == 1;
      }
      if (cancelled) {
        SEC_WARN("TRELL_USR_CANCEL:'User Cancel', canceling TRELL session !");
        trell_clnt_cancel();
        // Cleared after the cancel has run, so one request is carried out once and not again on
        // the next pass.
        Hold hold(record);
        client->userCancel = 0;
      }
      // Tested right after the cancel, which may have ended the session, and before the connection
      // is used again.
      if (trell_clnt_get_fsm_state() == TRELL_CLNT_ST_MAX) break;
      if (connection->state == TRELL_CONN_CONNECTED && connection->socket >= 0) {
        // Set before the notification so that each connection is announced once, and so that a
        // state set by the handler is not overwritten afterwards.
        connection->state = TRELL_CONN_ANNOUNCED;
        trell_conn_notify();
      }
      if (connection->state == TRELL_CONN_ANNOUNCED && connection->socket >= 0) {
        // Up to a second for the server, but not beyond the current state's time-out.
        const unsigned waiting = trell_clnt_get_fsm_state();
        const long limit = waiting == TRELL_CLNT_ST_RETRY_TRELL ? retryDelayMs() : responseTimeoutMs();
        const long spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
        // With a limit of 5,000 ms and 4,700 spent, poll waits 300 ms; once the limit has passed
        // the difference is negative and becomes 0, since a negative time-out would make poll wait
        // forever.
        const int wait = static_cast<int>(std::max(0L, std::min(1000L, limit - spent)));
        struct pollfd p = {connection->socket, POLLIN, 0};
        // poll also returns a positive count for a hang-up or an error on the socket, so a lost
        // connection reaches the reader too. An interrupted poll returns -1 and is simply repeated
        // on the next pass.
        if (poll(&p, 1, wait) > 0) trell_msg_notify();
      }
      if (trell_crypto_op.state == TRELL_CRYPTO_DONE) {
        SEC_DEBUG("TRELL_CRYPTO_DONE:TRELL crypto-op done");
        // The result is moved out and the record set to idle before the handler runs, so the
        // handler can start another operation without having its state wiped. The buffers are then
        // reachable only through `done`, and resetControlRecords no longer frees them.
        TrellCryptoResult done = trell_crypto_op.result;
        std::memset(&trell_crypto_op.result, 0, sizeof(trell_crypto_op.result));
        trell_crypto_op.state = TRELL_CRYPTO_IDLE;
        trell_crypto_done(&done);
      }
      if (trell_key_ctrl.state == TRELL_KEYGEN_DONE) {
        SEC_DEBUG("TRELL_KEY_GEN DONE:TRELL key-gen done");
        // Same hand-over as for the crypto result: the handler receives the only remaining
        // pointers to the key buffers.
        TrellKeyPair done = trell_key_ctrl.result;
        std::memset(&trell_key_ctrl.result, 0, sizeof(trell_key_ctrl.result));
        trell_key_ctrl.state = TRELL_KEYGEN_IDLE;
        trell_key_done(&done);
      }
      // A state that waits longer than its setting gets TIMEOUT: a silent server or a pending
      // reconnection then moves on instead of waiting for a cancel.
      const unsigned state = trell_clnt_get_fsm_state();
      // The state is read after all handlers have run, so progress made in this pass restarts the
      // clock rather than counting as waiting.
      const auto now = std::chrono::steady_clock::now();
      if (state != lastState) {
        lastState = state;
        since = now;
      } else if (state != TRELL_CLNT_ST_MAX) {
        const int limit = state == TRELL_CLNT_ST_RETRY_TRELL ? retryDelayMs() : responseTimeoutMs();
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count() >= limit) {
          trell_clnt_timeout_notify();
          // Restarted even if the state has stayed the same; otherwise the time-out would be
          // raised again on every pass instead of after another full limit.
          since = std::chrono::steady_clock::now();
          lastState = trell_clnt_get_fsm_state();
        }
      }
      // Key and crypto results are found by looking at their state, so this pause sets how soon
      // they are noticed. It also keeps the loop from spinning while there is no socket to poll.
      zprSleep(25);
    }
    SEC_INFO("TRELL_SESS_DONE:TRELL session finished");
    // Read now because the client is deleted below.
    result = client->status;
  }
  {
    // State change and deletion share one lock, so trellCancelSession either finds a running
    // session with a live client or an idle one without data.
    Hold hold(record);
    record->state = TRELL_SESSION_IDLE;
    // Kind 2 is what trellStartBIOSession stores. The whole BIO chain is freed before
    // freeClientData, because the entry holding its pointer is part of the client.
    if (client->entry.kind == 2 && client->entry.callerOwns && client->entry.bio) BIO_free_all(client->entry.bio);
    freeClientData(record);
  }
  SEC_INFO("Return status of Trell Session is <%d>", result);
  return result;
}

}  // namespace

// Names the reasons stored by setTrellStatus: -1 is the initial value, and trell_clnt_session_end
// passes 0, 1 or 2, the last of which falls to the default.
const char* trellReasonStr(int reason) {
  switch (reason) {
    case -1: return "END_NA";
    case 0: return "END_NO_ACTION";
    case 1: return "END_CERT_UPDATE";
    default: return "END_UNEXPECTED";
  }
}

// Zero or a negative value returns that setting to the environment or the default.
void trellSetTimeouts(int responseMs, int retryDelayMs) {
  gResponseTimeoutMs = responseMs;
  gRetryDelayMs = retryDelayMs;
}

// Creates the record on the first call and returns the same handle from then on. The record is
// published only once its mutex exists, since every Hold relies on it.
_TrellSession* getTrellSessionObj() {
  if (trellsessionObj == nullptr) {
    TrellSessionData* record = new (std::nothrow) TrellSessionData();
    if (record == nullptr) {
      SEC_ERR("TRELLClnt: Failed to allocate context in getTrellSessionObj");
      return nullptr;
    }
    record->mutex = zprCreateMutex("TRELL_SESSION_LOCK");
    if (record->mutex == nullptr) {
      SEC_ERR("TRELL CLNT: Failure creating TRELL SESSION LOCK\n");
      delete record;
      return nullptr;
    }
    trellsessionObj = record;
  }
  return &trellsessionObj;
}

TrellSessionData* getSessionData() { return trellsessionObj; }

// Null before trellInitSession and again after the session has ended, because the client data
// lives only in between.
TrellHelperContext* getHelperContext() {
  if (trellsessionObj == nullptr || trellsessionObj->data == nullptr) {
    SEC_ERR("TRELLClnt: getHelperContext Clientcontext is NULL");
    return nullptr;
  }
  return trellsessionObj->data->helper;
}

TrellClnt_t* getClientContext() {
  if (trellsessionObj == nullptr || trellsessionObj->data == nullptr) {
    SEC_ERR("TRELLClnt: getClientContext Clientcontext is NULL");
    return nullptr;
  }
  return trellsessionObj->data->client;
}

// The result points into the client data, so it must not be kept beyond the end of the session.
TrellServerEntry* getTrellEntry() {
  TrellClnt_t* client = getClientContext();
  return client ? &client->entry : nullptr;
}

int setDelayTimer(int seconds) {
  if (trellsessionObj == nullptr) return -1;
  gRetryDelaySeconds = seconds;
  SEC_INFO("TRELLClnt: SetDelayTimer - set with value <%d>", seconds);
  return 0;
}

int trellGetRetryDelay() { return gRetryDelaySeconds; }

// Refuses while a session runs, since the loop is using the client data. A second call before a
// start discards the earlier preparation and begins afresh.
_TrellSession* trellInitSession(const char* deviceId, TrellHelperContext* helper) {
  _TrellSession* handle = getTrellSessionObj();
  if (handle == nullptr) {
    SEC_ERR("TRELL_INIT_SESSION: Session Object found NULL. Should not reach here");
    return nullptr;
  }
  TrellSessionData* record = *handle;
  if (record == nullptr) {
    SEC_ERR("TRELL_INIT_SESSION: SessionData object found NULL. Should not reach here");
    return nullptr;
  }
  if (deviceId == nullptr) {
    SEC_ERR("TRELL_DEVICEID_NULL:Device ID NULL, can't proceed");
    return nullptr;
  }
  if (helper == nullptr) {
    SEC_ERR("TRELL_SESS_NULL:NULL Helper Context");
    return nullptr;
  }
  // One of the three LSC hooks is enough, but each of the other functions is required.
  if ((helper->lscUpdated == nullptr && helper->lscStore == nullptr && helper->lscLoad == nullptr) ||
      helper->connectServer == nullptr || helper->encryptData == nullptr || helper->decryptData == nullptr ||
      helper->sendData == nullptr || helper->receiveData == nullptr || helper->closeConnection == nullptr ||
      helper->getCertificate == nullptr) {
    SEC_ERR("TRELL_INVALID_CTX:Invalid Helper Context found");
    return nullptr;
  }
  if (helper->secureDir[0] == '\0') {
    SEC_WARN("TRELL_CTX_DATA No secure directory\n");
    // This changes the caller's own structure, so the "." is still there when the helper is used
    // again.
    std::snprintf(helper->secureDir, sizeof(helper->secureDir), ".");
  }
  {
    Hold hold(record);
    if (record->state == TRELL_SESSION_RUNNING) {
      SEC_ERR("TRELLClnt: Previous instance of TRELL is still running.To stop previous instance call trellCancelSession");
      SEC_ERR("TRELLClnt: state of session is <%d>", record->state);
      return nullptr;
    }
    if (record->state == TRELL_SESSION_PREPARED) freeClientData(record);
    record->state = TRELL_SESSION_PREPARED;
  }
  std::snprintf(trellSecureDir, sizeof(trellSecureDir), "%s", helper->secureDir);
  TrellClientData* data = new (std::nothrow) TrellClientData();
  TrellClnt_t* client = data ? new (std::nothrow) TrellClnt_t() : nullptr;
  if (client == nullptr) {
    SEC_ERR(data ? "TRELL_MALLOC_FAIL:Failed to allocate memory - clnt" : "TRELL_MALLOC_FAIL:Failed to allocate memory - ClientData");
    delete data;
    // Undoes the PREPARED state set above, so that a start does not find a prepared session
    // without data.
    Hold hold(record);
    record->state = TRELL_SESSION_IDLE;
    return nullptr;
  }
  client->status = -12;
  client->reason = -1;
  client->authMode = TRELL_CLNT_LSC_PRECED_AUTH;
  SEC_INFO("TRELL_CLNT_INIT:TRELL clnt initialized");
  // Keeps at most 63 characters of the device id; a longer one is cut without an error.
  std::snprintf(client->deviceId, sizeof(client->deviceId), "%.63s", deviceId);
  data->helper = helper;
  data->client = client;
  {
    Hold hold(record);
    record->data = data;
  }
  gRetryDelaySeconds = 0;
  SEC_INFO("TRELLClnt: SetDelayTimer - set with value <%d>", 0);
  SEC_INFO("TRELL_INIT_SESSION:Session initiated successfully");
  return handle;
}

// Blocks until the session is over. Failed argument and state checks return -13 or lower, whereas
// the statuses mapped by setTrellClntStatus lie between -12 and 0, so the two can be told apart; 1
// reports a changed certificate.
int trellStartSession(_TrellSession* session, const char* server, int port, const char* authString, int authMode,
                      int initReason, TrellStatusCallback callback) {
  if (server == nullptr) {
    SEC_ERR("TRELL_START_SESSION Invalid server parameter");
    return -13;
  }
  const int rc = validateSessionData(session, authString, authMode, initReason, callback);
  if (rc != 0) return rc;
  TrellClnt_t* client = trellsessionObj->data->client;
  client->entry = TrellServerEntry{server, nullptr, port, 1, 1};
  return startTrellSession(trellsessionObj);
}

int trellStartBIOSession(_TrellSession* session, BIO* bio, int value, const char* authString, int authMode,
                         int initReason, TrellStatusCallback callback) {
  if (bio == nullptr) {
    SEC_ERR("TRELL_START_BIO Invalid BIO Parameter");
    return -13;
  }
  const int rc = validateSessionData(session, authString, authMode, initReason, callback);
  // The BIO has not been stored yet, so after a failed check it is still the caller's to free.
  if (rc != 0) return rc;
  TrellClnt_t* client = trellsessionObj->data ? trellsessionObj->data->client : nullptr;
  if (client == nullptr) {
    SEC_ERR("TRELL_START_BIO Client Context is NULL");
    return -17;
  }
  client->entry = TrellServerEntry{nullptr, bio, value, 2, 1};
  return startTrellSession(trellsessionObj);
}

// For a running session this only requests the cancel, and 0 is returned even when the request is
// ignored or already pending. A session that is merely prepared is discarded at once, as no loop
// is using its data.
int trellCancelSession(_TrellSession* session) {
  if (session == nullptr) {
    SEC_ERR("TRELLClnt: TrellCancelSession called with Null pointer");
    return -13;
  }
  if (session != &trellsessionObj) {
    SEC_ERR("TrellClnt: TRELLCancelSession Invalid session is received");
    return -14;
  }
  TrellSessionData* record = trellsessionObj;
  if (record == nullptr) {
    SEC_ERR("TrellClnt: TRELLCancelSession, user data is null");
    return -15;
  }
  {
    Hold hold(record);
    if (record->state != TRELL_SESSION_RUNNING) {
      freeClientData(record);
      record->state = TRELL_SESSION_IDLE;
      return 0;
    }
    if (record->data == nullptr) {
      SEC_ERR("TRELLClnt: TrellCancelSession invalid client context");
      return -17;
    }
    TrellClnt_t* client = record->data->client;
    if (client == nullptr) {
      SEC_ERR("TRELLClnt: TrellCancelSession NULL clnt pointer");
      return -18;
    }
    if (trell_clnt_get_fsm_state() == TRELL_CLNT_ST_MAX) SEC_WARN("TRELLClnt: TRELL not in use, user cancel ignored");
    else if (client->userCancel == 1) SEC_WARN("TRELLClnt: TRELL user cancel already set");
    else {
      client->userCancel = 1;
      SEC_WARN("TRELLClnt: TRELL user cancel set !!");
    }
  }
  // Slightly longer than the loop's 25 ms pause and outside the lock, so the loop can pick up the
  // flag. It is no guarantee that the session has ended: the loop may sit in poll for up to a
  // second first.
  zprSleep(35);
  return 0;
}

unsigned trell_clnt_start(const char* deviceId, const char* authString, int authMode, int initReason) {
  SEC_INFO("TRELL Clnt starting...");
  // Must precede the start, because the session itself sets these flags.
  LSCfailed = UpdatedLSC = InstalledLSC = DeletedLSC = 0;
  return trell_clnt_start_session(deviceId, authString, authMode, initReason);
}

void trell_clnt_cancel() { trell_clnt_cancel_session(); }
void trell_crypto_done(TrellCryptoResult* result) { trell_clnt_crypto_notify(result); }
void trell_key_done(TrellKeyPair* result) { trell_clnt_key_notify(result); }

void setTrellClntStatus(unsigned clientStatus, int reason) {
  // Indexed by the state machine's status: 0 gives -12, 1 gives 0, 2 to 9 give -11 to -4, and
  // anything above 13 gives -1. A new status needs an entry here and a wider bound below.
  static const int kMap[14] = {-12, 0, -11, -10, -9, -8, -7, -6, -5, -4, -1, -3, -2, -1};
  const int value = clientStatus <= 13 ? kMap[clientStatus] : -1;
  SEC_DEBUG("status %d reason %d", value, reason);
  setTrellStatus(value, reason);
}

void setTrellStatus(int value, int reason) {
  TrellClnt_t* client = (trellsessionObj && trellsessionObj->data) ? trellsessionObj->data->client : nullptr;
  if (client == nullptr) {
    SEC_ERR("TRELLClnt: setTrellStatus Session Clientcontext CLNT is NULL");
    return;
  }
  // -1 is the general failure and must not hide a more precise one: a status of -9 stays -9, while
  // 0 or 1 becomes -1.
  if (value == -1) {
    if (client->status >= 0) client->status = -1;
  } else {
    client->status = value;
  }
  client->reason = reason;
  // Reason 0 with the status still at its initial -12 counts as success.
  if (reason == 0 && client->status == -12) client->status = 0;
  SEC_DEBUG("TRELL status:%s, reason:%s", client->status < 0 ? "status n/a" : trellStatusStr(static_cast<unsigned>(client->status)),
            trellReasonStr(reason));
}

// Runs the application's handler on the calling thread and takes no lock itself, so the handler
// may call trellCancelSession, which needs the record's mutex.
int NotifyApp(int previousEvent, int event) {
  if (trellsessionObj == nullptr) {
    SEC_ERR("TRELLClnt: NotifyApp Session is NULL");
    return -1;
  }
  TrellClnt_t* client = trellsessionObj->data ? trellsessionObj->data->client : nullptr;
  if (client == nullptr) {
    SEC_ERR("TRELLClnt: NotifyApp Session sessiondata Clientcontext CLNT is NULL");
    return -1;
  }
  SEC_INFO("TRELLClnt: Calling callback handler <%d>  <%d>", previousEvent, event);
  if (client->callback) client->callback(&trellsessionObj, previousEvent, event);
  return 0;
}

void trell_clnt_session_end(int endKind, unsigned lastStatus) {
  if (endKind == 1) {
    SEC_INFO("END_CERT_UPDATE, clear TRELL AuthMode");
    const int changed = (InstalledLSC || UpdatedLSC || DeletedLSC) ? 1 : 0;
    // One number serves as both values: 1 and END_CERT_UPDATE if a certificate was installed,
    // updated or deleted, otherwise 0 and END_NO_ACTION.
    setTrellStatus(changed, changed);
    SEC_INFO("LSC change: %s", InstalledLSC ? "!! INSTALLED NEW !!"
                               : UpdatedLSC ? "!! UPDATED EXISTING!!"
                               : DeletedLSC ? "** DELETED EXISTING **"
                                            : "** no change **");
    if (changed) notifyCertUpdate();
  } else if (endKind == 0) {
    SEC_INFO("END_NO_ACTION, clear TRELL AuthMode");
    int value;
    // A failed LSC operation outweighs a last status of success.
    if (LSCfailed) {
      SEC_WARN("there was failure in LSC install/update");
      value = -1;
    } else {
      value = lastStatus == TRELL_STAT_SUCCESS ? 0 : -1;
    }
    setTrellStatus(value, 0);
  } else {
    SEC_ERR("** END_UNEXPECTED **, don't clear TRELL AuthMode");
    // An earlier specific error survives this, as setTrellStatus replaces only non-negative values
    // with -1.
    setTrellStatus(-1, 2);
  }
}

// Only raises the cancel flag, so the loop cancels the session on its next pass. Unlike
// trellCancelSession it neither checks the state nor waits; on a session that is only prepared the
// flag stays set and cancels it as soon as its loop begins.
void FakeTrellSucceeded() {
  TrellClnt_t* client = (trellsessionObj && trellsessionObj->data) ? trellsessionObj->data->client : nullptr;
  if (client == nullptr) {
    SEC_ERR("TRELLClnt: Unable to set TrellClnt_t->userCancel as TrellClnt_t is NULL.");
    return;
  }
  Hold hold(trellsessionObj);
  client->userCancel = 1;
}
