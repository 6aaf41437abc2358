#pragma once
// What the enrolment client's files share: the session control block and the handler helpers.

#include <cstdint>

#include "security/trell_clnt.h"
#include "security/trell_msg.h"

/// Session control block flags.
enum {
  TRELL_FLAG_END = 0x01,
  TRELL_FLAG_END_SESSION_RCVD = 0x02,
  TRELL_FLAG_CERT_FETCHED = 0x04,
  TRELL_FLAG_CERT_STORED = 0x08,
  TRELL_FLAG_CERT_DELETED = 0x10,
};

struct TrellScb {
  unsigned state;
  TrellEvent* currentEvent;
  unsigned status;
  int connection;  // -1 none
  uint8_t clientVersion;
  uint8_t serverVersion;
  uint32_t sessionId;
  uint8_t header[TRELL_HEADER_SIZE];
  uint16_t headerCount;
  uint8_t* body;
  uint16_t bodyLength;
  uint16_t bodyCount;
  uint8_t flags;
  char deviceId[65];
  char* authString;
  TrellCertList* authCertificate;
  uint8_t* authSignature;
  uint16_t authSignatureLength;
  TrellKeyPair keys;
  uint8_t retryCount;
  int authMode;
  int initReason;
  uint8_t* pendingInput;
  int pendingLength;
  int pendingEncrypt;
  uint8_t* nembSignature;
  uint16_t nembSignatureLength;
  TrellCertList* micCertificate;
  int previousEvent;
};

/// The session, or null.
extern TrellScb* scb;
extern unsigned trell_last_status;

typedef void (*TrellHandler)(TrellScb* session);

/// Sets a status other than SUCCESS: copies it to the last status and logs the internal-error line.
void trellSetStatus(TrellScb* session, unsigned status);
/// The retry rule: reconnect later while fewer than 3 retries were made, else end.
void trellRetryRule(TrellScb* session);
void trellDiscardKeys(TrellScb* session);
void trellFreeSignature(uint8_t*& signature, uint16_t& length);
/// Sends a reason (and a reason text) as a message of `type`.
void trell_clnt_send_genRes(TrellScb* session, uint8_t reason, uint8_t type, const char* text);
void trell_clnt_send_AbortRes(TrellScb* session);
void trell_clnt_send_ReqInProgress(TrellScb* session);
void trell_clnt_send_KeyGenRes(TrellScb* session);
/// Connects and records the handle; false (session ending with CONNECT_FAILED) on failure.
bool trellConnect(TrellScb* session);
/// The message's session id is the session's.
bool trellSameSession(TrellScb* session);

// Handlers, one per cell kind of the state table.
void trell_clnt_ignore_hdlr(TrellScb* s);
void trell_clnt_busy_session_hdlr(TrellScb* s);
void trell_clnt_table_fence_hdlr(TrellScb* s);
void trell_clnt_start_hdlr(TrellScb* s);
void trell_clnt_cancel_hdlr(TrellScb* s);
void trell_clnt_active_cancel_hdlr(TrellScb* s);
void trell_clnt_wait_key_cancel_hdlr(TrellScb* s);
void trell_clnt_wait_crypto_cancel_hdlr(TrellScb* s);
void trell_clnt_wait_sign_auth_cancel_hdlr(TrellScb* s);
void trell_clnt_wait_sign_nemb_cancel_hdlr(TrellScb* s);
void trell_clnt_connected_hdlr(TrellScb* s);
void trell_clnt_conn_lost_hdlr(TrellScb* s);
void trell_clnt_wait_crypto_conn_lost_hdlr(TrellScb* s);
void trell_clnt_wait_sign_nemb_conn_lost_hdlr(TrellScb* s);
void trell_clnt_wait_conn_timeout_hdlr(TrellScb* s);
void trell_clnt_timeout_after_connected_hdlr(TrellScb* s);
void trell_clnt_retry_trell_timeout_hdlr(TrellScb* s);
void trell_clnt_RetryLater_hdlr(TrellScb* s);
void trell_clnt_EndSession_hdlr(TrellScb* s);
void trell_clnt_wait_key_EndSession_hdlr(TrellScb* s);
void trell_clnt_wait_crypto_EndSession_hdlr(TrellScb* s);
void trell_clnt_wait_sign_nemb_EndSess_hdlr(TrellScb* s);
void trell_clnt_AbortReq_hdlr(TrellScb* s);
void trell_clnt_wait_key_AbortReq_hdlr(TrellScb* s);
void trell_clnt_wait_crypto_AbortReq_hdlr(TrellScb* s);
void trell_clnt_wait_sign_nemb_AbortReq_hdlr(TrellScb* s);
void trell_clnt_StatusInq_hdlr(TrellScb* s);
void trell_clnt_digital_sign_auth_hdlr(TrellScb* s);
void trell_clnt_wait_sign_auth_timeout_hdlr(TrellScb* s);
void trell_clnt_AuthReq_hdlr(TrellScb* s);
void trell_clnt_sign_nemb_hdlr(TrellScb* s);
void trell_clnt_wait_sign_nemb_timeout_hdlr(TrellScb* s);
void trell_clnt_KeyGenReq_hdlr(TrellScb* s);
void trell_clnt_key_hdlr(TrellScb* s);
void trell_clnt_wait_key_timeout_hdlr(TrellScb* s);
void trell_clnt_wait_key_conn_lost_hdlr(TrellScb* s);
void trell_clnt_wait_key_conn_lost_key_hdlr(TrellScb* s);
void trell_clnt_wait_key_conn_lost_timeout_hdlr(TrellScb* s);
void trell_clnt_StoreCertReq_hdlr(TrellScb* s);
void trell_clnt_FetchCertReq_hdlr(TrellScb* s);
void trell_clnt_DeleteCertReq_hdlr(TrellScb* s);
void trell_clnt_EncryptReq_hdlr(TrellScb* s);
void trell_clnt_DecryptReq_hdlr(TrellScb* s);
void trell_clnt_crypto_done_hdlr(TrellScb* s);
void trell_clnt_wait_crypto_timeout_hdlr(TrellScb* s);
