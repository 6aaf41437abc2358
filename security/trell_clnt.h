#pragma once
// The Trell enrolment client: a single-session state machine.
//
// A session starts with the device id, an optional auth string (4-10 characters), an auth mode
// and an init reason. The client signs its authentication data with the key of a certificate it
// holds, connects, answers the server's AUTH_REQ with an AUTH_RES, then serves the server's
// requests one at a time (key-pair generation, private-key encryption and decryption,
// storing the issued certificate with the new key, fetching and deleting certificates, status
// enquiries, aborts) until the server ends the session, the user cancels or the connection
// fails for good (three reconnections at most). After every event the client reports its
// status upward; at the end it reports an end kind: 1 certificate updated, 0 no action,
// 2 unexpected.
//
// Everything runs on the thread of the session loop (trell_session.h), which raises every event:
// the start, connection notices, received messages, completed key generation and private-key
// operations, and TIMEOUT when a state has waited longer than its setting allows. No locks.
//
// States, events and handlers: trell_clnt_state_table in trell_clnt.cpp.

#include <cstdint>

/// Client states.
enum TrellClntState {
  TRELL_CLNT_ST_IDLE = 0,
  TRELL_CLNT_ST_WAIT_CONNECTING = 1,
  TRELL_CLNT_ST_WAIT_AUTH = 2,
  TRELL_CLNT_ST_RETRY_TRELL = 3,
  TRELL_CLNT_ST_WAIT_SIGN_AUTH = 4,
  TRELL_CLNT_ST_ACTIVE = 5,
  TRELL_CLNT_ST_WAIT_KEY = 6,
  TRELL_CLNT_ST_WAIT_KEY_CONN_LOST = 7,
  TRELL_CLNT_ST_WAIT_CRYPTO_OP = 8,
  TRELL_CLNT_ST_WAIT_SIGN_NEMB = 9,
  TRELL_CLNT_ST_MAX = 10,  // also "no session"
};

/// Events; the same numbers are the TrellState values the status callback receives.
enum TrellState {
  TRELL_S_NONE = 0,
  TRELL_S_START = 1,
  TRELL_S_CONNECTED = 2,
  TRELL_S_TIMEOUT = 3,
  TRELL_S_CANCEL = 4,
  TRELL_S_KEY = 5,
  TRELL_S_CONN_LOST = 6,
  TRELL_S_AUTH_REQ = 7,
  TRELL_S_KEYGEN_REQ = 8,
  TRELL_S_ENCRYPT_REQ = 9,
  TRELL_S_DECRYPT_REQ = 10,
  TRELL_S_STORE_CERT_REQ = 11,
  TRELL_S_FETCH_CERT_REQ = 12,
  TRELL_S_DELETE_CERT_REQ = 13,
  TRELL_S_END_SESSION_CMD = 14,
  TRELL_S_ABORT_REQ = 15,
  TRELL_STATUS_INQ = 16,
  TRELL_S_TRELL_RETRY = 17,
  TRELL_S_CRYPTO_DONE = 18,
  TRELL_S_MAX = 19,
};

/// Client status values.
enum TrellClntStatus {
  TRELL_STAT_NO_STAT = 0,
  TRELL_STAT_SUCCESS = 1,
  TRELL_STAT_TIMEOUT = 2,
  TRELL_STAT_CONN_LOST = 3,
  TRELL_STAT_TRELL_ABORT = 4,
  TRELL_STAT_KEY_GEN_FAILED = 5,
  TRELL_STAT_CONNECT_FAILED = 6,
  TRELL_STAT_FENCE_ERROR = 7,
  TRELL_STAT_BUSY = 8,
  TRELL_STAT_AUTH_REJECTED = 9,
  TRELL_STAT_FAILED = 10,
  TRELL_STAT_INVALID_PARMS = 11,
  TRELL_STAT_CANCELLED = 12,
  TRELL_STAT_IGNORED = 13,
};

/// Auth modes and init reasons (the caller's names).
enum TrellAuthType {
  TRELL_CLNT_AUTH_IGNORE = 0,
  TRELL_CLNT_NULL_STR_AUTH = 1,
  TRELL_CLNT_STR_AUTH = 2,
  TRELL_CLNT_LSC_PRECED_AUTH = 3,
  TRELL_CLNT_MIC_PRECED_AUTH = 4,
};
enum TrellReasonType {
  TRELL_CLNT_MANUAL_SESSION = 0,
  TRELL_CLNT_NORM_AUTO_SESSION = 1,
  TRELL_CLNT_PUBKEY_MISMATCH = 2,
  TRELL_CLNT_DECRYPT_FILE_FAILED = 3,
};

/// The six words of a generated key pair.
struct TrellKeyPair {
  int result;  // 1 success, 5 failure
  int keySize;
  uint8_t* publicKey;  // DER SubjectPublicKeyInfo
  int publicKeyLength;
  uint8_t* privateKey;  // DER PKCS #1 RSAPrivateKey
  int privateKeyLength;
};

/// The result of a private-key operation.
struct TrellCryptoResult {
  int result;  // 1 success, 10 failure
  int encrypt;
  uint8_t* output;
  int outputLength;
};

/// An event and its data.
struct TrellEvent {
  int event;
  uint32_t sessionId;  // received messages
  const uint8_t* items;
  uint16_t itemsLength;
  TrellKeyPair key;           // KEY
  TrellCryptoResult crypto;   // CRYPTO_DONE
};

/// An element of a certificate list.
struct TrellCertList {
  TrellCertList* next;
  uint8_t* certificate;
  uint16_t certificateLength;
  uint8_t* extra;
  uint16_t extraLength;
  uint8_t type;  // 1 LSC, 2 MIC
};

/// Debug switches, 0 at start.
extern int TrellDebug;
extern int TrellVerbose;

unsigned trell_clnt_start_session(const char* deviceId, const char* authString, int authMode, int initReason);
unsigned trell_clnt_cancel_session();
unsigned trell_clnt_trell_connected_notify();
unsigned trell_clnt_trell_conn_lost_notify();
unsigned trell_clnt_key_notify(TrellKeyPair* result);
unsigned trell_clnt_crypto_notify(TrellCryptoResult* result);
/// Raises TIMEOUT (the session loop calls it when a state outlived its setting).
unsigned trell_clnt_timeout_notify();
/// Kept for callers of the original interface: returns 10 and raises nothing.
unsigned trell_clnt_session_timeout_notify();
unsigned trell_clnt_fsm(TrellEvent* event);

/// The current state; 10 when no session exists. Both may be called from any thread.
unsigned trell_clnt_get_fsm_state();
int trell_clnt_session_active();
/// The last status, then cleared to 0.
unsigned trell_clnt_get_fsm_status();
const char* trell_clnt_get_auth_string();
const char* trellStatusStr(unsigned status);
const char* trellStateStr(unsigned state);
const char* trellEventStr(unsigned event);
/// The read hook called after CONNECTED and when received bytes end inside a message.
void trell_clnt_read_trell_msg();

/// Frees every element of a certificate list.
void trell_clnt_free_cert_parm(TrellCertList* list);
