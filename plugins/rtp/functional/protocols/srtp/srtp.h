#pragma once
// SRTP and SRTCP transform after RFC 3711 (AES-CM and AES-f8, HMAC-SHA1), with AES-256
// keys after RFC 6188.
//
// One SRTPContext holds the complete state of one direction of one SSRC. All per-packet
// operations work in place in caller buffers and return 0 on failure; nothing is
// allocated per packet. The caller serialises every call on one context.
//
// Sender:   SRTP_requiredSize -> copy packet into a buffer of that capacity ->
//           SRTP_updateSeqnoSend -> SRTP_encryptBuffer -> SRTP_addAuth.
// Receiver: SRTP_authenticate -> SRTP_checkReplay -> SRTP_updateSeqnoReceive ->
//           SRTP_decryptBuffer (only when `encrypted` was set).
// Each step takes the size returned by the step before.
//
// Replay protection compares whole packet indices: 48 bits (estimated ROC and SEQ, RFC 3711
// 3.3.1) for SRTP, the 31-bit index for SRTCP. A packet moves the window only once its tag
// has been checked, so an old packet whose ROC the tag does not confirm never resets it.
//
// Packets, network byte order:
//   SRTP : RTP header (12 + 4*CC [+ 4 + 4*extlen]) | encrypted payload | MKI | tag
//   SRTCP: first 8 bytes clear | encrypted rest | E(1) + index(31) | MKI | tag
#include <cstdint>

struct evp_cipher_ctx_st;
struct srtp_hmac_st;  // HMAC-SHA1 inner and outer states prepared for one key

enum SRTPType { SRTP_TYPE_SRTP = 0, SRTP_TYPE_SRTCP = 1 };

enum SRTPFlags {
  SRTP_FLAG_UNENCRYPTED_SRTCP = 1,
  SRTP_FLAG_UNENCRYPTED_SRTP = 2,
  SRTP_FLAG_UNAUTHENTICATED_SRTP = 4,
};

enum SRTPCipher { SRTP_CIPHER_NULL = 0, SRTP_CIPHER_AES_CM = 1, SRTP_CIPHER_AES_F8 = 2, SRTP_CIPHER_NONE = 3 };
enum SRTPAuth { SRTP_AUTH_HMAC_SHA1 = 0, SRTP_AUTH_NONE = 1 };

// Parameters of a context. Users compare the record bytewise, so always zero-fill it
// before setting fields.
struct SRTPParams {
  uint32_t iType;         // SRTPType
  uint32_t iFlags;        // SRTPFlags bit set
  uint8_t masterKey[32];  // 16 bytes used for 128-bit keys, 32 for 256-bit keys
  uint8_t masterSalt[16]; // first 14 bytes used
  uint32_t iKdrRoc;       // key-derivation rate, upper part
  uint16_t iKdrSeqno;     // key-derivation rate, lower part; both 0: derive once
  uint32_t iKeySize;      // 128 or 256
  uint32_t iCipher;       // SRTPCipher
  uint32_t iAuth;         // SRTPAuth
  uint16_t iAuthLen;      // tag length in bytes; 0 means 10
  uint32_t iMkiIdx;       // MKI value
  uint32_t iMkiSize;      // MKI length in bytes; 0 = no MKI
};

// An expanded AES encryption key. Where the processor has AES instructions the round keys
// are used directly; elsewhere `portable` is a libcrypto ECB context keyed once.
struct SRTPAesKey {
  uint8_t roundKeys[15 * 16];
  uint32_t rounds;               // 10 or 14; 0 before a key is set
  evp_cipher_ctx_st* portable;   // owned; null on the AES-instruction path
};

// Largest SRTP payload whose keystream is made while its tag is checked (a full-size
// Ethernet packet's).
constexpr uint32_t SRTP_KEYSTREAM_MAX = 1504;

// Print hook: level 0 information, 1 warning.
typedef void (*SRTPPrintFunc)(void* data, int level, const char* text);

struct SRTPContext {
  uint32_t type;
  uint32_t flags;
  uint8_t replayWindow[16];  // 128-bit ring, most significant bit of byte 0 is position 0
  uint16_t replayPos;        // ring position of the highest index accepted so far
  uint8_t initialised;
  uint32_t roc;              // SRTCP: bits 16..30 of the index
  uint16_t seqno;            // SRTCP: bits 0..15 of the index
  uint32_t lastRoc;
  uint16_t lastSeqno;
  uint32_t deriveRoc;
  uint16_t deriveSeqno;
  uint32_t authAlgo;
  uint16_t authHashLen;      // 0 exactly when authAlgo is not HMAC-SHA1
  srtp_hmac_st* hmac;        // owned; prepared from sessionAuthKey once per key derivation
  uint8_t rekeyNeeded;
  uint8_t hasMki;
  uint32_t MKISize;
  uint32_t mkiValue;
  uint32_t kdrRoc;
  uint16_t kdrSeqno;
  uint32_t packetCountHigh;
  uint16_t packetCountLow;
  uint8_t masterKey[32];
  uint8_t masterSalt[16];    // 14 bytes + 2 zero bytes: a whole derivation block
  uint32_t cipher;
  uint8_t sessionKey[32];
  uint32_t keyBits;
  SRTPAesKey keySchedule;        // sessionKey expanded once per key derivation
  SRTPAesKey f8IvKey;            // AES-f8 only: sessionKey XOR (salt || 0x55..)
  uint8_t sessionAuthKey[32];    // 20 bytes used
  uint32_t authKeyBits;
  uint8_t sessionSalt[16];       // 14 bytes used
  uint32_t saltBits;
  // Keystream of the packet whose tag was checked last, made beside the tag (SRTP with
  // AES-CM, payloads up to SRTP_KEYSTREAM_MAX bytes); decryption of that packet uses it.
  uint8_t keystream[SRTP_KEYSTREAM_MAX + 16];
  uint32_t keystreamLen;         // 0: none kept
  uint32_t keystreamSsrc;
  uint64_t keystreamIndex;       // ROC << 16 | SEQ
  uint8_t verbose;
  SRTPPrintFunc printFunc;       // null: the "srtp" logger
  void* printData;
};

/// Zeroes the context, then loads the parameters (SRTP_updateCtx).
void SRTP_initCtx(SRTPContext* ctx, const SRTPParams* params);
/// Loads new parameters and derives the keys again; sequence, ROC and replay state stay.
void SRTP_updateCtx(SRTPContext* ctx, const SRTPParams* params);
/// Releases the crypto objects and zeroes the context.
void SRTP_resetCtx(SRTPContext* ctx);
void SRTP_setPrintFunc(SRTPContext* ctx, void* data, SRTPPrintFunc func);
void SRTP_setVerbose(SRTPContext* ctx, int on);
void SRTP_printCtx(SRTPContext* ctx);

/// Buffer size needed to protect a packet of `size` bytes.
uint32_t SRTP_requiredSize(SRTPContext* ctx, const uint8_t* packet, uint32_t size);
/// Sender step 1: sequence/ROC or next SRTCP index (written), MKI appended. New size or 0.
uint32_t SRTP_updateSeqnoSend(SRTPContext* ctx, const uint8_t* packet, uint32_t size,
                              uint8_t* buffer, uint32_t capacity);
/// Sender step 2: encrypts (input and output may be the same). Size or 0.
uint32_t SRTP_encryptBuffer(SRTPContext* ctx, const uint8_t* input, uint32_t size, uint8_t* output,
                            uint32_t capacity);
/// Sender step 3: appends the tag. size + authHashLen or 0.
uint32_t SRTP_addAuth(SRTPContext* ctx, uint8_t* buffer, uint32_t size, uint32_t capacity);
/// Sender steps 2 and 3 on `buffer` in place (capacity as for SRTP_addAuth), in one pass
/// over the packet where the processor allows; the same bytes as the two steps.
uint32_t SRTP_encryptAndAddAuth(SRTPContext* ctx, uint8_t* buffer, uint32_t size, uint32_t capacity);
/// Receiver step 1: checks the MKI (when configured) and the tag. size - authHashLen, or 0
/// when either is wrong. The packet is only read.
uint32_t SRTP_authenticate(SRTPContext* ctx, uint8_t* packet, uint32_t size);
/// Receiver step 2: 1 = accept and record, 0 = replayed or too old.
int SRTP_checkReplay(SRTPContext* ctx, const uint8_t* packet, uint32_t size);
/// Receiver step 3: ROC/sequence or SRTCP index; strips MKI and index word. New size or 0.
uint32_t SRTP_updateSeqnoReceive(SRTPContext* ctx, const uint8_t* packet, uint32_t size,
                                 int* encrypted);
/// Receiver step 4: decrypts in place. Size or 0.
uint32_t SRTP_decryptBuffer(SRTPContext* ctx, uint8_t* packet, uint32_t size);
/// Known-answer self-test: 0 passed, -1 failed.
int SRTP_validate(void);
