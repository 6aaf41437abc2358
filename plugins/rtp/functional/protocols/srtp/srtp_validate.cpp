// Known-answer self-test of the SRTP transform (RFC 3711 Appendix B.3 keys).
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include <cstring>

// Runs one fixed RTP packet through the send steps and back through the receive steps on a single
// context, comparing results with stored bytes. Sequence update, encryption and tagging work in
// place in one buffer, so each step feeds the next and their order matters. The first mismatch
// prints a message and sets the result to -1, which skips the later steps but still reaches the
// context's reset; 0 means they all passed.
int SRTP_validate(void) {
  static const uint8_t key[16] = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0,
                                  0xd6, 0x4f, 0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39};
  static const uint8_t salt[14] = {0x0e, 0xc6, 0x75, 0xad, 0x49, 0x8a, 0xfe,
                                   0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};
  static const uint8_t cipherText[16] = {0x4e, 0x55, 0xdc, 0x4c, 0xe7, 0x99, 0x78, 0xd8,
                                         0x8c, 0xa4, 0xd2, 0x15, 0x94, 0x9d, 0x24, 0x02};
  static const uint8_t tag[10] = {0xb7, 0x8d, 0x6a, 0xcc, 0x99, 0xea, 0x17, 0x9b, 0x8d, 0xbb};
  SRTPParams params;
  memset(&params, 0, sizeof params);
  params.iType = SRTP_TYPE_SRTP;
  memcpy(params.masterKey, key, sizeof key);
  memcpy(params.masterSalt, salt, sizeof salt);
  params.iKdrRoc = 268435455;
  params.iKdrSeqno = 65535;
  params.iKeySize = 128;
  params.iCipher = SRTP_CIPHER_AES_CM;
  params.iAuth = SRTP_AUTH_HMAC_SHA1;
  params.iAuthLen = 10;

  // Twelve header bytes are given here and 16 payload bytes follow, 28 in all; the zeros the
  // initializer leaves there are overwritten next.
  uint8_t plain[28] = {0x80, 0x0f, 0x12, 0x34, 0xde, 0xca, 0xfb, 0xad, 0xca, 0xfe, 0xba, 0xbe};
  memset(plain + 12, 0xab, 16);
  // Ten bytes longer than the packet so that SRTP_addAuth can append the tag: 28 + 10 = 38.
  uint8_t buf[38];
  memcpy(buf, plain, sizeof plain);

  SRTPContext ctx;
  SRTP_initCtx(&ctx, &params);
  int result = 0;
  uint32_t size = SRTP_updateSeqnoSend(&ctx, buf, 28, buf, 38);
  size = SRTP_encryptBuffer(&ctx, buf, size, buf, size);
  // The 12 header bytes must come through unchanged; only the 16 after them are encrypted.
  if (size != 28 || memcmp(buf, plain, 12) != 0 || memcmp(buf + 12, cipherText, 16) != 0) {
    srtpPrint(&ctx, 1, "SRTP SELFTEST FAILED: ciphertext missmatch!");
    result = -1;
  }
  if (result == 0) {
    size = SRTP_addAuth(&ctx, buf, size, 38);
    if (size != 38 || memcmp(buf + 28, tag, 10) != 0) {
      srtpPrint(&ctx, 1, "SRTP SELFTEST FAILED: auth missmatch!");
      srtpPrint(&ctx, 1, "auth          : %02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", buf[28], buf[29], buf[30],
                buf[31], buf[32], buf[33], buf[34], buf[35], buf[36], buf[37]);
      srtpPrint(&ctx, 1, "auth reference: %02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", tag[0], tag[1], tag[2],
                tag[3], tag[4], tag[5], tag[6], tag[7], tag[8], tag[9]);
      result = -1;
    }
  }
  // Success is the packet size without its tag, 38 - 10 = 28.
  if (result == 0 && SRTP_authenticate(&ctx, buf, 38) != 28) {
    srtpPrint(&ctx, 1, "HMAC VERIFICATION FAILED!");
    result = -1;
  }
  if (result == 0) {
    SRTP_decryptBuffer(&ctx, buf, 28);
    if (memcmp(buf, plain, 28) != 0) {
      srtpPrint(&ctx, 1, "DECRYPTION FAILED!");
      result = -1;
    }
  }
  SRTP_resetCtx(&ctx);
  return result;
}
