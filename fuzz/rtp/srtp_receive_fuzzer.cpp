// Received SRTP and SRTCP packets through the whole receiver chain. The first byte picks
// the packet type, whether tags are checked (without a tag the later steps are reached with
// arbitrary bytes), an MKI length and the flags.
#include <cstring>
#include <vector>

#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  SRTPParams p;
  memset(&p, 0, sizeof p);
  p.iType = mode & 1;
  p.iAuth = (mode & 2) ? SRTP_AUTH_NONE : SRTP_AUTH_HMAC_SHA1;
  p.iAuthLen = (mode & 0x80) ? 4 : 10;
  p.iMkiSize = (mode >> 2) & 3;
  p.iFlags = (mode >> 4) & 7;
  p.iKeySize = 128;
  p.iCipher = (mode & 0x80) ? SRTP_CIPHER_AES_F8 : SRTP_CIPHER_AES_CM;
  SRTPSession s{};
  SRTPSession_initSession(&s, 2, &p);
  std::vector<uint8_t> packet(data + 1, data + size);
  uint32_t ssrc = 1;
  uint32_t n = SRTPSession_authenticate(&s, ssrc, packet.data(), uint32_t(packet.size()));
  if (n && SRTPSession_checkReplay(&s, ssrc, packet.data(), n)) {
    int encrypted = 0;
    n = SRTPSession_updateSeqnoReceive(&s, ssrc, packet.data(), n, &encrypted);
    if (n && encrypted) SRTPSession_decryptBuffer(&s, ssrc, packet.data(), n);
  }
  // The sender chain on the same bytes, with exactly the capacity it asks for.
  std::vector<uint8_t> out(data + 1, data + size);
  uint32_t cap = SRTPSession_requiredSize(&s, 2, out.data(), uint32_t(out.size()));
  if (cap) {
    out.resize(cap);
    uint32_t m = SRTPSession_updateSeqnoSend(&s, 2, out.data(), uint32_t(size - 1), cap);
    if (m) m = SRTPSession_encryptBuffer(&s, 2, out.data(), m);
    if (m) SRTPSession_addAuth(&s, 2, out.data(), m, cap);
  }
  SRTPSession_resetSession(&s);
  return 0;
}
