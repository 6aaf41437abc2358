// The enrolment client's handlers, one per cell kind of trell_clnt_state_table.

#include <openssl/crypto.h>

#include <cstring>
#include <vector>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/trell_cert.h"
#include "security/trell_clnt_private.h"
#include "security/trell_conn.h"
#include "security/trell_crypto.h"
#include "security/trell_session.h"

const char* trellReasonText(unsigned index);

namespace {

#define TRELL_DEBUG(...)                   \
  do {                                     \
    if (TrellDebug) SEC_DEBUG(__VA_ARGS__); \
  } while (0)

enum { kEncryptText = 14, kDecryptText = 15, kNoPrivateKeyText = 16, kMissingInfoText = 17 };

void endWith(TrellScb* s, unsigned status) {
  if (status != TRELL_STAT_SUCCESS) trellSetStatus(s, status);
  s->flags |= TRELL_FLAG_END;
}

void sendList(TrellScb* s, uint8_t type, TrellIE* list) {
  uint8_t* frame = nullptr;
  uint16_t size = 0;
  trellBldMsg(type, s->sessionId, list, &frame, &size);
  if (frame) trell_clnt_send_trell_msg(frame, size);
  zprFree(frame);
}

void sendEmpty(TrellScb* s, uint8_t type) {
  uint8_t frame[TRELL_HEADER_SIZE] = {TRELL_PROTOCOL_BYTE, type, 0, 0, 0, 0, 0, 0};
  trellPutU32(frame + 2, s->sessionId);
  trell_clnt_send_trell_msg(frame, sizeof(frame));
}

const TrellEvent& event(TrellScb* s) { return *s->currentEvent; }

uint16_t textLength(const char* text) { return static_cast<uint16_t>(std::strlen(text) + 1); }

void freePending(TrellScb* s) {
  if (s->pendingInput) OPENSSL_cleanse(s->pendingInput, static_cast<size_t>(s->pendingLength));
  zprFree(s->pendingInput);
  s->pendingInput = nullptr;
  s->pendingLength = 0;
}

void sendStatus(TrellScb* s, uint8_t reason, const char* text) {
  TrellIE* first = trellBldReason(nullptr, reason);
  if (first && text) trellBldReasonInfo(first, text, textLength(text));
  sendList(s, TRELL_MSG_STATUS, first);
  trellFreeGenericIEBuff(first);
}

// Signs the device id and the first auth certificate with that certificate's key.
unsigned trell_clnt_sign_digital_auth(TrellScb* s) {
  const TrellCertList* certificate = s->authCertificate;
  const size_t idLength = std::strlen(s->deviceId) + 1;
  std::vector<uint8_t> data(idLength + (certificate ? certificate->certificateLength : 0));
  std::memcpy(data.data(), s->deviceId, idLength);
  if (certificate) std::memcpy(data.data() + idLength, certificate->certificate, certificate->certificateLength);
  SEC_INFO("TRELL Clnt:auth using %s and dev-ID (%s)\n",
           certificate == nullptr ? "no cert" : certificate->type == TRELL_CERT_LSC ? "LSC" : "MIC", s->deviceId);
  uint8_t digest[20];
  const unsigned rc = trell_clnt_sha1_hash(data.data(), static_cast<int>(data.size()), digest);
  if (rc != TRELL_STAT_SUCCESS) return rc;
  const int kind = (certificate && certificate->type == TRELL_CERT_LSC) ? 2 : 0;
  return trell_clnt_encrypt_block_plugin(kind, digest, 20);
}

// The device-identity signature: the session id (little-endian) and the MIC, signed with key 0.
unsigned trellPrepareNEMB(TrellScb* s) {
  if (s->micCertificate == nullptr) return TRELL_STAT_FAILED;
  std::vector<uint8_t> data(4 + s->micCertificate->certificateLength);
  const uint32_t id = s->sessionId;
  data[0] = static_cast<uint8_t>(id);
  data[1] = static_cast<uint8_t>(id >> 8);
  data[2] = static_cast<uint8_t>(id >> 16);
  data[3] = static_cast<uint8_t>(id >> 24);
  std::memcpy(data.data() + 4, s->micCertificate->certificate, s->micCertificate->certificateLength);
  uint8_t digest[20];
  const unsigned rc = trell_clnt_sha1_hash(data.data(), static_cast<int>(data.size()), digest);
  if (rc != TRELL_STAT_SUCCESS) return rc;
  return trell_clnt_encrypt_block_plugin(0, digest, 20);
}

void sendGenericAuthRes(TrellScb* s, uint8_t reason, const char* text) {
  trell_clnt_send_genRes(s, reason, TRELL_MSG_AUTH_RES, text);
}

void freeAuthMaterial(TrellScb* s) {
  trellFreeSignature(s->authSignature, s->authSignatureLength);
  trell_clnt_free_cert_parm(s->authCertificate);
  s->authCertificate = nullptr;
  trell_clnt_free_cert_parm(s->micCertificate);
  s->micCertificate = nullptr;
}

void trell_clnt_build_AuthRes(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:trying to send AuthRes\n");
  const uint8_t reason = s->initReason == TRELL_CLNT_DECRYPT_FILE_FAILED ? TRELL_REASON_DECRYPT_FAILED
                         : s->initReason == TRELL_CLNT_PUBKEY_MISMATCH  ? TRELL_REASON_PUBKEY_MISMATCH
                                                                         : TRELL_REASON_SUCCESS;
  TrellIE* first = nullptr;
  bool itemFailed = false;
  TrellIE* last = trellBldVersion(&first, s->clientVersion);
  if (last) last = trellBldDeviceID(last, s->deviceId, textLength(s->deviceId));
  if (last == nullptr) itemFailed = true;
  if (!itemFailed && s->authSignature && s->authCertificate) {
    // The certificate and its signature go together or not at all.
    TrellIE* certificate = nullptr;
    trellBldCert(&certificate, s->authCertificate->certificate, s->authCertificate->certificateLength,
                 s->authCertificate->type);
    TrellIE* signature = certificate ? trellBldDataBlk(certificate, s->authSignature, s->authSignatureLength) : nullptr;
    if (certificate && signature) {
      signature->next = nullptr;
      last->next = certificate;
      last = signature;
    } else {
      trellFreeGenericIEBuff(certificate);
    }
  }
  if (!itemFailed && s->authString && s->authString[0]) {
    TrellIE* node = trellBldAuthString(last, s->authString, textLength(s->authString));
    if (node) last = node;
    else itemFailed = true;
  }
  if (!itemFailed && s->nembSignature && s->micCertificate) {
    TrellIE* node = trellBldNEMB(last, s->micCertificate->certificate, s->micCertificate->certificateLength,
                                 s->nembSignature, s->nembSignatureLength);
    if (node) last = node;
    else itemFailed = true;
  }
  TrellIE* reasonNode = itemFailed ? nullptr : trellBldReason(last, reason);
  uint8_t* frame = nullptr;
  uint16_t size = 0;
  if (reasonNode) trellBldMsg(TRELL_MSG_AUTH_RES, s->sessionId, first, &frame, &size);
  if (frame) {
    TRELL_DEBUG("TRELL Clnt:sending AuthRes:\n");
    trell_clnt_send_trell_msg(frame, size);
    zprFree(frame);
  } else if (itemFailed) {
    sendGenericAuthRes(s, TRELL_REASON_FAILURE, "Add IE");
  } else if (reason != TRELL_REASON_SUCCESS) {
    sendGenericAuthRes(s, reason, reasonNode ? "Build Msg." : "Add IE");
  }
  trellFreeGenericIEBuff(first);
  if (s->retryCount > 2) freeAuthMaterial(s);
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
}

void connectAfterSigning(TrellScb* s) {
  s->state = TRELL_CLNT_ST_WAIT_CONNECTING;
  trellConnect(s);
}

void reply(TrellScb* s, uint8_t type, uint8_t reason, const char* text) { trell_clnt_send_genRes(s, reason, type, text); }

void startCryptoRequest(TrellScb* s, bool encrypt) {
  const uint8_t type = encrypt ? TRELL_MSG_ENCRYPT_RES : TRELL_MSG_DECRYPT_RES;
  const char* kindText = trellReasonText(encrypt ? kEncryptText : kDecryptText);
  if (!trellSameSession(s)) return;
  if (s->keys.privateKeyLength == 0) {
    reply(s, type, TRELL_REASON_FAILURE, trellReasonText(kNoPrivateKeyText));
    return;
  }
  uint8_t* block = nullptr;
  uint16_t length = 0;
  if (!trellGetDataBlk(event(s).items, event(s).itemsLength, &block, &length, 0) || length == 0) {
    reply(s, type, TRELL_REASON_MISSING_INFO, trellReasonText(kMissingInfoText));
    return;
  }
  const unsigned rc = encrypt ? trell_clnt_encrypt_block(s->keys.privateKey, s->keys.privateKeyLength, block, length)
                              : trell_clnt_decrypt_block(s->keys.privateKey, s->keys.privateKeyLength, block, length);
  if (rc == TRELL_STAT_SUCCESS) {
    s->state = TRELL_CLNT_ST_WAIT_CRYPTO_OP;
    trell_clnt_send_ReqInProgress(s);
  } else if (rc == TRELL_STAT_BUSY) {
    freePending(s);
    s->pendingInput = static_cast<uint8_t*>(zprMalloc(length));
    if (s->pendingInput == nullptr) {
      reply(s, type, TRELL_REASON_NO_MEMORY, kindText);
      return;
    }
    std::memcpy(s->pendingInput, block, length);
    s->pendingLength = length;
    s->pendingEncrypt = encrypt ? 1 : 0;
    s->state = TRELL_CLNT_ST_WAIT_CRYPTO_OP;
    trell_clnt_send_ReqInProgress(s);
  } else {
    reply(s, type, TRELL_REASON_FAILURE, kindText);
  }
}

void copyKeys(TrellScb* s, const TrellKeyPair& k) { s->keys = k; }

}  // namespace

// ---- helpers shared with the dispatcher -----------------------------------------------------

void trellRetryRule(TrellScb* s) {
  if (s->retryCount < 3) {
    ++s->retryCount;
    if (s->connection != -1) trell_clnt_close_trell_connection(s->connection);
    s->connection = -1;
    s->state = TRELL_CLNT_ST_RETRY_TRELL;
    s->status = TRELL_STAT_SUCCESS;
    trell_last_status = TRELL_STAT_SUCCESS;
    setTrellClntStatus(TRELL_STAT_SUCCESS, -1);
    return;
  }
  s->flags |= TRELL_FLAG_END;
}

void trellDiscardKeys(TrellScb* s) {
  if (s->keys.privateKey) OPENSSL_cleanse(s->keys.privateKey, static_cast<size_t>(s->keys.privateKeyLength));
  zprFree(s->keys.publicKey);
  zprFree(s->keys.privateKey);
  std::memset(&s->keys, 0, sizeof(s->keys));
}

void trellFreeSignature(uint8_t*& signature, uint16_t& length) {
  zprFree(signature);
  signature = nullptr;
  length = 0;
}

bool trellConnect(TrellScb* s) {
  const int handle = trell_clnt_connect_trell();
  if (handle == -1) {
    endWith(s, TRELL_STAT_CONNECT_FAILED);
    return false;
  }
  s->connection = handle;
  return true;
}

bool trellSameSession(TrellScb* s) { return event(s).sessionId == s->sessionId; }

void trell_clnt_send_genRes(TrellScb* s, uint8_t reason, uint8_t type, const char* text) {
  TrellIE* first = trellBldReason(nullptr, reason);
  if (first == nullptr) return;
  if (text && text[0]) trellBldReasonInfo(first, text, textLength(text));
  TRELL_DEBUG("TRELL Clnt:sending trell_clnt_send_genRes:\n");
  sendList(s, type, first);
  trellFreeGenericIEBuff(first);
}

void trell_clnt_send_AbortRes(TrellScb* s) { sendEmpty(s, TRELL_MSG_ABORT_RES); }
void trell_clnt_send_ReqInProgress(TrellScb* s) { sendEmpty(s, TRELL_MSG_REQ_IN_PROGRESS); }

void trell_clnt_send_KeyGenRes(TrellScb* s) {
  TrellIE* first = nullptr;
  trellBldPubKey(&first, s->keys.publicKey, static_cast<uint16_t>(s->keys.publicKeyLength));
  if (first) sendList(s, TRELL_MSG_KEY_GEN_RES, first);
  trellFreeGenericIEBuff(first);
}

// ---- common handlers ------------------------------------------------------------------------

void trell_clnt_ignore_hdlr(TrellScb* s) { trellSetStatus(s, TRELL_STAT_IGNORED); }
void trell_clnt_busy_session_hdlr(TrellScb* s) { trellSetStatus(s, TRELL_STAT_BUSY); }
void trell_clnt_table_fence_hdlr(TrellScb* s) { trellSetStatus(s, TRELL_STAT_FENCE_ERROR); }

void trell_clnt_cancel_hdlr(TrellScb* s) { endWith(s, TRELL_STAT_CANCELLED); }

void trell_clnt_active_cancel_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in active cancel handler\n");
  TRELL_DEBUG("TRELL_Clnt:active cancel, send TRELL_MSG_END_SESSION\n");
  trell_clnt_send_genRes(s, TRELL_REASON_CLIENT_CANCEL, TRELL_MSG_END_SESSION, nullptr);
  trell_clnt_cancel_hdlr(s);
}

void trell_clnt_wait_key_cancel_hdlr(TrellScb* s) {
  trell_clnt_cancel_key_gen();
  trell_clnt_active_cancel_hdlr(s);
}

void trell_clnt_wait_crypto_cancel_hdlr(TrellScb* s) {
  trell_clnt_cancel_crypto_op();
  trell_clnt_active_cancel_hdlr(s);
}

void trell_clnt_wait_sign_auth_cancel_hdlr(TrellScb* s) {
  trell_clnt_cancel_crypto_op();
  endWith(s, TRELL_STAT_CANCELLED);
}

void trell_clnt_wait_sign_nemb_cancel_hdlr(TrellScb* s) {
  trell_clnt_cancel_crypto_op();
  endWith(s, TRELL_STAT_CANCELLED);
}

void trell_clnt_connected_hdlr(TrellScb* s) {
  s->state = TRELL_CLNT_ST_WAIT_AUTH;
  trell_clnt_read_trell_msg();
}

void trell_clnt_conn_lost_hdlr(TrellScb* s) {
  trellSetStatus(s, TRELL_STAT_CONN_LOST);
  trell_clnt_cancel_key_gen();
  trellRetryRule(s);
}

void trell_clnt_wait_crypto_conn_lost_hdlr(TrellScb* s) {
  trell_clnt_cancel_crypto_op();
  freePending(s);
  trell_clnt_conn_lost_hdlr(s);
}

void trell_clnt_wait_sign_nemb_conn_lost_hdlr(TrellScb* s) {
  trell_clnt_cancel_crypto_op();
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
  trell_clnt_conn_lost_hdlr(s);
}

void trell_clnt_wait_conn_timeout_hdlr(TrellScb* s) {
  trellSetStatus(s, TRELL_STAT_TIMEOUT);
  trellRetryRule(s);
}

void trell_clnt_timeout_after_connected_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:timeout-after-conn, send TRELL_MSG_END_SESSION\n");
  trell_clnt_send_genRes(s, TRELL_REASON_TIMEOUT, TRELL_MSG_END_SESSION, nullptr);
  trellSetStatus(s, TRELL_STAT_TIMEOUT);
  trellRetryRule(s);
}

void trell_clnt_retry_trell_timeout_hdlr(TrellScb* s) {
  s->state = TRELL_CLNT_ST_WAIT_CONNECTING;
  trellConnect(s);
}

void trell_clnt_RetryLater_hdlr(TrellScb* s) {
  uint16_t delay = 10;
  trellGetDelay(event(s).items, event(s).itemsLength, &delay);
  if (delay < 5 || delay > 60) delay = 10;
  s->state = TRELL_CLNT_ST_RETRY_TRELL;
  if (setDelayTimer(delay) != 0) SEC_ERR("TRELL Clnt:Failed to set delay timer\n");
  endWith(s, TRELL_STAT_BUSY);
  if (s->connection != -1) trell_clnt_close_trell_connection(s->connection);
  s->connection = -1;
}

void trell_clnt_EndSession_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in end-session handler\n");
  if (!trellSameSession(s)) return;
  uint8_t reason = TRELL_REASON_SUCCESS;
  trellGetReason(event(s).items, event(s).itemsLength, &reason);
  if (reason != TRELL_REASON_SUCCESS) {
    SEC_WARN("TRELL Clnt:end session reason 0x%x\n", reason);
    trellSetStatus(s, TRELL_STAT_FAILED);
  }
  s->flags |= TRELL_FLAG_END;
}

namespace {
void quietEndSession(TrellScb* s, void (*cancel)()) {
  if (!trellSameSession(s)) return;
  uint8_t reason = TRELL_REASON_SUCCESS;
  trellGetReason(event(s).items, event(s).itemsLength, &reason);
  if (reason != TRELL_REASON_SUCCESS) trellSetStatus(s, TRELL_STAT_FAILED);
  cancel();
  s->flags |= TRELL_FLAG_END;
}
}  // namespace

void trell_clnt_wait_key_EndSession_hdlr(TrellScb* s) { quietEndSession(s, trell_clnt_cancel_key_gen); }
void trell_clnt_wait_crypto_EndSession_hdlr(TrellScb* s) { quietEndSession(s, trell_clnt_cancel_crypto_op); }
void trell_clnt_wait_sign_nemb_EndSess_hdlr(TrellScb* s) { quietEndSession(s, trell_clnt_cancel_crypto_op); }

void trell_clnt_AbortReq_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in abort-req handler\n");
  if (!trellSameSession(s)) return;
  trellDiscardKeys(s);
  trell_clnt_send_AbortRes(s);
}

void trell_clnt_wait_key_AbortReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  trell_clnt_cancel_key_gen();
  s->state = TRELL_CLNT_ST_ACTIVE;
  trell_clnt_send_AbortRes(s);
}

void trell_clnt_wait_crypto_AbortReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  trell_clnt_cancel_crypto_op();
  freePending(s);
  s->state = TRELL_CLNT_ST_ACTIVE;
  trell_clnt_send_AbortRes(s);
}

void trell_clnt_wait_sign_nemb_AbortReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  trell_clnt_cancel_crypto_op();
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
  s->state = TRELL_CLNT_ST_ACTIVE;
  trell_clnt_send_AbortRes(s);
}

void trell_clnt_StatusInq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  if (s->state == TRELL_CLNT_ST_WAIT_KEY) sendStatus(s, TRELL_REASON_KEYGEN_BUSY, "Generating Keys");
  else if (s->state == TRELL_CLNT_ST_WAIT_CRYPTO_OP || s->state == TRELL_CLNT_ST_WAIT_SIGN_NEMB)
    sendStatus(s, TRELL_REASON_CRYPTO_BUSY, "Encryption/Decryption");
  else sendStatus(s, TRELL_REASON_SUCCESS, nullptr);
}

// ---- authentication -------------------------------------------------------------------------

void trell_clnt_start_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in start handler\n");
  TrellCertList* certificate = nullptr;
  switch (s->authMode) {
    case TRELL_CLNT_NULL_STR_AUTH:
      if (s->initReason == TRELL_CLNT_PUBKEY_MISMATCH || s->initReason == TRELL_CLNT_DECRYPT_FILE_FAILED)
        trell_clnt_get_local_cert(&certificate);
      break;
    case TRELL_CLNT_MIC_PRECED_AUTH:
      trell_clnt_get_kestrava_cert(&certificate);
      if (certificate == nullptr) trell_clnt_get_local_cert(&certificate);
      break;
    default:
      trell_clnt_get_local_cert(&certificate);
      if (certificate == nullptr) trell_clnt_get_kestrava_cert(&certificate);
      break;
  }
  s->authCertificate = certificate;
  s->state = TRELL_CLNT_ST_WAIT_CONNECTING;
  if (certificate) {
    TRELL_DEBUG("TRELL Clnt:start handler, prepare sign auth\n");
    if (trell_clnt_sign_digital_auth(s) == TRELL_STAT_SUCCESS) {
      s->state = TRELL_CLNT_ST_WAIT_SIGN_AUTH;
      return;
    }
  }
  TRELL_DEBUG("TRELL Clnt:start handler, connect to TRELL\n");
  trellConnect(s);
}

void trell_clnt_digital_sign_auth_hdlr(TrellScb* s) {
  const TrellCryptoResult& r = event(s).crypto;
  if (r.result == 1 && r.output) {
    s->authSignature = r.output;
    s->authSignatureLength = static_cast<uint16_t>(r.outputLength);
  }
  connectAfterSigning(s);
  // A failed connect makes the notification release the output: the session lets go of it.
  if (s->status != TRELL_STAT_SUCCESS && s->authSignature == r.output) {
    s->authSignature = nullptr;
    s->authSignatureLength = 0;
  }
}

void trell_clnt_wait_sign_auth_timeout_hdlr(TrellScb* s) {
  const unsigned rc = trell_clnt_sign_digital_auth(s);
  if (rc != TRELL_STAT_SUCCESS && rc != TRELL_STAT_BUSY) endWith(s, rc);
}

void trell_clnt_AuthReq_hdlr(TrellScb* s) {
  s->sessionId = event(s).sessionId;
  uint8_t version = 1, authType = 0;
  trellGetVersion(event(s).items, event(s).itemsLength, &version);
  trellGetAuthType(event(s).items, event(s).itemsLength, &authType);
  s->serverVersion = version;
  s->state = TRELL_CLNT_ST_ACTIVE;
  TRELL_DEBUG("TRELL Clnt:trying to send trell_clnt_send_AuthRes\n");
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
  if (version <= 1 || authType == TRELL_CLNT_MIC_PRECED_AUTH) {
    trell_clnt_build_AuthRes(s);
    return;
  }
  uint8_t micNemb[64];
  int micLength = sizeof(micNemb);
  if (getNEMBFromCert(0, micNemb, &micLength) != 0 || micLength == 0) {
    TRELL_DEBUG("TRELL Clnt:No NEMB in MIC \n");
    trell_clnt_build_AuthRes(s);
    return;
  }
  if (s->authMode == TRELL_CLNT_LSC_PRECED_AUTH) {
    uint8_t lscNemb[64];
    int lscLength = sizeof(lscNemb);
    getNEMBFromCert(1, lscNemb, &lscLength);
    if (lscLength == micLength && std::memcmp(lscNemb, micNemb, static_cast<size_t>(micLength)) == 0) {
      trell_clnt_build_AuthRes(s);
      return;
    }
    if (lscLength == micLength) TRELL_DEBUG("TRELL Clnt:NEMB from LSC is invalid \n");
    else TRELL_DEBUG("TRELL Clnt:No NEMB from LSC \n");
  }
  if (s->micCertificate == nullptr) {
    trell_clnt_get_kestrava_cert(&s->micCertificate);
    if (s->micCertificate == nullptr) SEC_ERR("TRELL Clnt:no MIC \n");
  }
  if (s->micCertificate && trellPrepareNEMB(s) == TRELL_STAT_SUCCESS) {
    s->state = TRELL_CLNT_ST_WAIT_SIGN_NEMB;
    return;
  }
  if (s->retryCount > 2) {
    freeAuthMaterial(s);
    sendGenericAuthRes(s, TRELL_REASON_FAILURE, "Add IE");
  }
}

void trell_clnt_sign_nemb_hdlr(TrellScb* s) {
  s->state = TRELL_CLNT_ST_ACTIVE;
  const TrellCryptoResult& r = event(s).crypto;
  if (r.result == 1 && r.output) {
    s->nembSignature = r.output;
    s->nembSignatureLength = static_cast<uint16_t>(r.outputLength);
    trell_clnt_build_AuthRes(s);
    return;
  }
  trellFreeSignature(s->nembSignature, s->nembSignatureLength);
  if (s->retryCount > 2) {
    freeAuthMaterial(s);
    sendGenericAuthRes(s, TRELL_REASON_FAILURE, "Add IE");
  }
}

void trell_clnt_wait_sign_nemb_timeout_hdlr(TrellScb* s) {
  const unsigned rc = trellPrepareNEMB(s);
  if (rc != TRELL_STAT_SUCCESS && rc != TRELL_STAT_BUSY) {
    sendGenericAuthRes(s, TRELL_REASON_FAILURE, "Add IE");
    s->state = TRELL_CLNT_ST_ACTIVE;
  }
}

// ---- key pair -------------------------------------------------------------------------------

void trell_clnt_KeyGenReq_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in key-gen-req handler\n");
  if (!trellSameSession(s)) return;
  uint16_t bits = 1024;
  trellGetKeySize(event(s).items, event(s).itemsLength, &bits);
  if (s->keys.publicKeyLength > 0) {
    if (s->keys.keySize == bits) {
      trell_clnt_send_KeyGenRes(s);
      return;
    }
    trellDiscardKeys(s);
  }
  s->state = TRELL_CLNT_ST_WAIT_KEY;
  trell_clnt_send_ReqInProgress(s);
  const unsigned rc = trell_clnt_generate_keys(bits);
  if (rc == TRELL_STAT_SUCCESS) return;
  if (rc == TRELL_STAT_BUSY) {
    s->keys.keySize = bits;
    return;
  }
  trellSetStatus(s, rc);
  reply(s, TRELL_MSG_KEY_GEN_RES, TRELL_REASON_FAILURE, nullptr);
}

void trell_clnt_key_hdlr(TrellScb* s) {
  TRELL_DEBUG("TRELL Clnt:in key handler\n");
  const TrellKeyPair& k = event(s).key;
  if (k.result == 1) {
    copyKeys(s, k);
    trell_clnt_send_KeyGenRes(s);
  } else {
    trellSetStatus(s, TRELL_STAT_KEY_GEN_FAILED);
    reply(s, TRELL_MSG_KEY_GEN_RES, TRELL_REASON_KEYGEN_FAILED, nullptr);
  }
  s->state = TRELL_CLNT_ST_ACTIVE;
}

void trell_clnt_wait_key_timeout_hdlr(TrellScb* s) {
  const unsigned rc = trell_clnt_generate_keys(s->keys.keySize ? s->keys.keySize : 1024);
  if (rc != TRELL_STAT_SUCCESS && rc != TRELL_STAT_BUSY) {
    trellSetStatus(s, rc);
    reply(s, TRELL_MSG_KEY_GEN_RES, TRELL_REASON_FAILURE, nullptr);
  }
}

void trell_clnt_wait_key_conn_lost_hdlr(TrellScb* s) {
  if (s->retryCount > 2) {
    trell_clnt_cancel_key_gen();
    trell_clnt_conn_lost_hdlr(s);
    return;
  }
  s->state = TRELL_CLNT_ST_WAIT_KEY_CONN_LOST;
}

void trell_clnt_wait_key_conn_lost_key_hdlr(TrellScb* s) {
  const TrellKeyPair& k = event(s).key;
  if (k.result == 1) copyKeys(s, k);
  else trellDiscardKeys(s);
  if (s->keys.publicKeyLength > 0 && s->retryCount < 3) {
    trellRetryRule(s);
    return;
  }
  endWith(s, TRELL_STAT_CONN_LOST);
}

void trell_clnt_wait_key_conn_lost_timeout_hdlr(TrellScb* s) {
  const unsigned rc = trell_clnt_generate_keys(s->keys.keySize ? s->keys.keySize : 1024);
  if (rc == TRELL_STAT_SUCCESS || rc == TRELL_STAT_BUSY) return;
  trellDiscardKeys(s);
  endWith(s, TRELL_STAT_CONN_LOST);
}

// ---- certificates ---------------------------------------------------------------------------

void trell_clnt_StoreCertReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  const uint8_t type = TRELL_MSG_STORE_CERT_RES;
  if (s->keys.privateKeyLength == 0) {
    reply(s, type, TRELL_REASON_FAILURE, trellReasonText(kNoPrivateKeyText));
    return;
  }
  uint8_t* der = nullptr;
  uint16_t length = 0;
  uint8_t certType = 0;
  if (!trellGetCert(event(s).items, event(s).itemsLength, &der, &length, &certType, 0, 0)) {
    reply(s, type, TRELL_REASON_FAILURE, trellReasonText(kMissingInfoText));
    return;
  }
  if (certType != TRELL_CERT_LSC) {
    reply(s, type, TRELL_REASON_CERT_TYPE, "Not support cert type");
    return;
  }
  TrellCertList issued = {nullptr, der, length, nullptr, 0, TRELL_CERT_LSC};
  if (trell_clnt_check_cert(&issued, &s->keys) != 1) {
    reply(s, type, TRELL_REASON_FAILURE, "Certificate check failed");
    return;
  }
  TrellStoreCertRecord record = {der, length, s->keys.privateKey, s->keys.privateKeyLength};
  if (trell_clnt_store_cert(&record) != 1) {
    reply(s, type, TRELL_REASON_FAILURE, nullptr);
    return;
  }
  reply(s, type, TRELL_REASON_SUCCESS, nullptr);
  s->flags |= TRELL_FLAG_CERT_STORED;
}

void trell_clnt_FetchCertReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  TrellCertList* list = nullptr;
  trell_clnt_get_cert(&list);
  if (list == nullptr) {
    reply(s, TRELL_MSG_FETCH_CERT_RES, TRELL_REASON_NO_CERT, nullptr);
    return;
  }
  TrellIE* first = nullptr;
  trellBldCert(&first, list->certificate, list->certificateLength, list->type);
  bool complete = first != nullptr;
  for (const TrellCertList* more = list->next; first && more; more = more->next) {
    if (!trellAddCert(first, more->certificate, more->certificateLength, more->type)) {
      complete = false;
      break;
    }
  }
  if (first) {
    TrellIE* reason = trellBldReason(first, complete ? TRELL_REASON_SUCCESS : TRELL_REASON_FAILURE);
    if (reason && !complete) trellBldReasonInfo(reason, "Cert not comnplete", textLength("Cert not comnplete"));
    sendList(s, TRELL_MSG_FETCH_CERT_RES, first);
    s->flags |= TRELL_FLAG_CERT_FETCHED;
  } else {
    reply(s, TRELL_MSG_FETCH_CERT_RES, TRELL_REASON_FAILURE, nullptr);
  }
  trellFreeGenericIEBuff(first);
  trell_clnt_free_cert_parm(list);
}

void trell_clnt_DeleteCertReq_hdlr(TrellScb* s) {
  if (!trellSameSession(s)) return;
  if (trell_clnt_delete_cert() == 1) {
    reply(s, TRELL_MSG_DEL_CERT_RES, TRELL_REASON_SUCCESS, nullptr);
    s->flags |= TRELL_FLAG_CERT_DELETED;
  } else {
    reply(s, TRELL_MSG_DEL_CERT_RES, TRELL_REASON_FAILURE, nullptr);
  }
}

// ---- private-key operations -----------------------------------------------------------------

void trell_clnt_EncryptReq_hdlr(TrellScb* s) { startCryptoRequest(s, true); }
void trell_clnt_DecryptReq_hdlr(TrellScb* s) { startCryptoRequest(s, false); }

void trell_clnt_crypto_done_hdlr(TrellScb* s) {
  const TrellCryptoResult& r = event(s).crypto;
  const uint8_t type = r.encrypt ? TRELL_MSG_ENCRYPT_RES : TRELL_MSG_DECRYPT_RES;
  if (r.result == 1 && r.output) {
    TrellIE* block = trellBldDataBlk(nullptr, r.output, static_cast<uint16_t>(r.outputLength));
    if (block) sendList(s, type, block);
    trellFreeGenericIEBuff(block);
  } else {
    reply(s, type, TRELL_REASON_FAILURE, nullptr);
  }
  if (r.output) OPENSSL_cleanse(r.output, static_cast<size_t>(r.outputLength));
  zprFree(r.output);
  s->state = TRELL_CLNT_ST_ACTIVE;
}

void trell_clnt_wait_crypto_timeout_hdlr(TrellScb* s) {
  const bool encrypt = s->pendingEncrypt != 0;
  const uint8_t type = encrypt ? TRELL_MSG_ENCRYPT_RES : TRELL_MSG_DECRYPT_RES;
  if (s->pendingInput == nullptr) {
    reply(s, type, TRELL_REASON_FAILURE, nullptr);
    s->state = TRELL_CLNT_ST_ACTIVE;
    return;
  }
  const unsigned rc =
      encrypt ? trell_clnt_encrypt_block(s->keys.privateKey, s->keys.privateKeyLength, s->pendingInput, s->pendingLength)
              : trell_clnt_decrypt_block(s->keys.privateKey, s->keys.privateKeyLength, s->pendingInput, s->pendingLength);
  if (rc == TRELL_STAT_BUSY) return;
  freePending(s);
  if (rc != TRELL_STAT_SUCCESS) {
    reply(s, type, TRELL_REASON_FAILURE, trellReasonText(encrypt ? kEncryptText : kDecryptText));
    s->state = TRELL_CLNT_ST_ACTIVE;
  }
}
