#pragma once
// The Trell certificate-enrolment protocol's wire format and its codec.
//
//   frame:  0x55 | type (1) | session id (4, big-endian) | item-area length (2, <= 4,096) | items
//   item:   tag (1) | value length (2, big-endian) | value
//
//   tag  item                value
//    1   reason              1 byte
//    2   reason information  text with its terminating zero
//    3   certificate type    1 byte: 1 LSC, 2 MIC
//    4   certificate         count (1), then per certificate: u16 (length + 2), 0, type, DER
//    5   certificate id      u16 A, A bytes, u16 B, B bytes (A and B each 2-512)
//    6   data block          raw bytes (a signature, or a private-key operation's in/output)
//    7   version             1 byte (the client sends 2)
//    8   auth type           1 byte
//    9   public key          DER SubjectPublicKeyInfo
//   10   key size            u16, bits
//   11   auth string         text with its terminating zero
//   12   delay               u16, seconds
//   13   device id           text with its terminating zero
//   16   device identity     0, u16 certificate length, MIC DER, 0, u16 signature length, signature
//
// Builders allocate one node each ("first" builders start a list through their out-argument,
// "append" builders link the node after the one given and return it, so calls chain) and return
// null when an argument is missing, a length is 0 or memory is short; text and byte values stay
// the caller's until the message is built. Getters search an item area and return 1 when the
// item was found and taken, 0 otherwise (callers keep their defaults); none logs.

#include <cstdint>

enum TrellMsgType {
  TRELL_MSG_NONE = 0,
  TRELL_MSG_AUTH_REQ = 1,
  TRELL_MSG_AUTH_RES = 2,
  TRELL_MSG_KEY_GEN_REQ = 3,
  TRELL_MSG_KEY_GEN_RES = 4,
  TRELL_MSG_ENCRYPT_REQ = 5,
  TRELL_MSG_ENCRYPT_RES = 6,
  TRELL_MSG_DECRYPT_REQ = 7,
  TRELL_MSG_DECRYPT_RES = 8,
  TRELL_MSG_STORE_CERT_REQ = 9,
  TRELL_MSG_STORE_CERT_RES = 10,
  TRELL_MSG_FETCH_CERT_REQ = 11,
  TRELL_MSG_FETCH_CERT_RES = 12,
  TRELL_MSG_DEL_CERT_REQ = 13,
  TRELL_MSG_DEL_CERT_RES = 14,
  TRELL_MSG_END_SESSION = 15,
  TRELL_MSG_RETRY_LATER = 16,
  TRELL_MSG_REQ_IN_PROGRESS = 17,
  TRELL_MSG_STATUS_ENQUIRY = 18,
  TRELL_MSG_STATUS = 19,
  TRELL_MSG_ABORT_REQ = 20,
  TRELL_MSG_ABORT_RES = 21,
  TRELL_MSG_MAX = 22,
};

enum TrellItemTag {
  TRELL_IE_REASON = 1,
  TRELL_IE_REASON_INFO = 2,
  TRELL_IE_CERT_TYPE = 3,
  TRELL_IE_CERT = 4,
  TRELL_IE_CERT_ID = 5,
  TRELL_IE_DATA_BLK = 6,
  TRELL_IE_VERSION = 7,
  TRELL_IE_AUTH_TYPE = 8,
  TRELL_IE_PUB_KEY = 9,
  TRELL_IE_KEY_SIZE = 10,
  TRELL_IE_AUTH_STRING = 11,
  TRELL_IE_DELAY = 12,
  TRELL_IE_DEVICE_ID = 13,
  TRELL_IE_NEMB = 16,
};

/// Reason values of item 1.
enum TrellReason {
  TRELL_REASON_SUCCESS = 1,
  TRELL_REASON_FAILURE = 2,
  TRELL_REASON_NO_MEMORY = 3,
  TRELL_REASON_MISSING_INFO = 4,
  TRELL_REASON_KEYGEN_FAILED = 5,
  TRELL_REASON_CLIENT_CANCEL = 14,
  TRELL_REASON_TIMEOUT = 15,
  TRELL_REASON_CERT_TYPE = 16,
  TRELL_REASON_NO_CERT = 17,
  TRELL_REASON_KEYGEN_BUSY = 18,
  TRELL_REASON_CRYPTO_BUSY = 19,
  TRELL_REASON_PUBKEY_MISMATCH = 26,
  TRELL_REASON_DECRYPT_FAILED = 27,
};

enum {
  TRELL_PROTOCOL_BYTE = 0x55,
  TRELL_HEADER_SIZE = 8,
  TRELL_MAX_ITEMS = 4096,
  TRELL_CERT_LSC = 1,
  TRELL_CERT_MIC = 2,
  TRELL_GET_COPY = 1,  // getter flag: return an allocated copy (zprFree) instead of a reference
};

/// A node of an item list under construction.
struct TrellIE {
  TrellIE* next;
  uint16_t tag;
  uint16_t length;
  const uint8_t* value;
  uint8_t inlineValue[4];
  uint8_t owned;  // value is a buffer of the node's own
};

/// The type's name ("AUTH_REQ" ...) for types up to 21; "?" otherwise.
const char* trellMsgName(unsigned type);

uint16_t trellGetU16(const uint8_t* bytes);
uint32_t trellGetU32(const uint8_t* bytes);
void trellPutU16(uint8_t* bytes, uint16_t value);
void trellPutU32(uint8_t* bytes, uint32_t value);

// "First" builders.
TrellIE* trellBldVersion(TrellIE** list, uint8_t version);
TrellIE* trellBldAuthType(TrellIE** list, uint8_t authType);
TrellIE* trellBldCertType(TrellIE** list, uint8_t certType);
TrellIE* trellBldPubKey(TrellIE** list, const uint8_t* key, uint16_t length);
TrellIE* trellBldDelay(TrellIE** list, uint16_t seconds);
TrellIE* trellBldKeySize(TrellIE** list, uint16_t bits);
TrellIE* trellBldCertID(TrellIE** list, const uint8_t* a, uint16_t aLength, const uint8_t* b, uint16_t bLength);
TrellIE* trellBldCert(TrellIE** list, const uint8_t* certificate, uint16_t length, uint8_t type);
// "Append" builders.
TrellIE* trellBldReason(TrellIE* after, uint8_t reason);
TrellIE* trellBldDeviceID(TrellIE* after, const char* text, uint16_t lengthWithZero);
TrellIE* trellBldAuthString(TrellIE* after, const char* text, uint16_t lengthWithZero);
TrellIE* trellBldDataBlk(TrellIE* after, const uint8_t* bytes, uint16_t length);
TrellIE* trellBldReasonInfo(TrellIE* after, const char* text, uint16_t lengthWithZero);
TrellIE* trellBldNEMB(TrellIE* after, const uint8_t* certificate, uint16_t certificateLength, const uint8_t* signature,
                      uint16_t signatureLength);
/// Appends a certificate to a certificate node (tag 4): 1, or 0 for another tag or no memory.
int trellAddCert(TrellIE* certificateNode, const uint8_t* certificate, uint16_t length, uint8_t type);
/// Frees every node and every value a node owns.
void trellFreeGenericIEBuff(TrellIE* list);

/// Builds one frame: `*bytes` (zprMalloc) and `*size`, or null and 0 when a node is empty or
/// memory is short.
void trellBldMsg(uint8_t type, uint32_t sessionId, const TrellIE* first, uint8_t** bytes, uint16_t* size);

/// Searches the item area: with `fixedSize` 1 or 2 the value is copied into `fixed` (a longer
/// value fails); otherwise `*value` gets a reference (or a copy with TRELL_GET_COPY) and
/// `*valueLength` its length.
int trellGetIEGeneric(const uint8_t* items, uint16_t length, uint8_t tag, int fixedSize, uint8_t* fixed,
                      uint8_t** value, uint16_t* valueLength, int flags);
int trellGetReason(const uint8_t* items, uint16_t length, uint8_t* reason);
int trellGetVersion(const uint8_t* items, uint16_t length, uint8_t* version);
int trellGetAuthType(const uint8_t* items, uint16_t length, uint8_t* authType);
int trellGetCertType(const uint8_t* items, uint16_t length, uint8_t* certType);
int trellGetDelay(const uint8_t* items, uint16_t length, uint16_t* seconds);
int trellGetKeySize(const uint8_t* items, uint16_t length, uint16_t* bits);
int trellGetReasonInfo(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags);
int trellGetDeviceID(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags);
int trellGetAuthString(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags);
int trellGetPubKey(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags);
int trellGetDataBlk(const uint8_t* items, uint16_t length, uint8_t** value, uint16_t* valueLength, int flags);
/// The count byte of the certificate item, 0 when absent.
int trellGetNumCert(const uint8_t* items, uint16_t length);
/// Certificate `index` (0 = first) of the certificate item.
int trellGetCert(const uint8_t* items, uint16_t length, uint8_t** certificate, uint16_t* certificateLength,
                 uint8_t* type, int index, int flags);
int trellGetCertID(const uint8_t* items, uint16_t length, uint8_t** a, uint8_t** b, int flags);

/// Feeds bytes received from the server into the session's reassembly; complete frames become
/// events of the enrolment client (trell_clnt.h). A bad protocol byte, an item area over 4,096
/// bytes or no memory for a body raise CONN_LOST.
void trell_clnt_rx_msg(const uint8_t* bytes, uint16_t length);
