// A stream of received RTP packets (media and FEC) into one FEC decoder state and its burst-loss
// detector, as the decoder element drives them. Input: a mode
// byte, then packets as a 2-byte length followed by that many bytes (at least the 12-byte
// RTP header, as the element guarantees). Each packet lives in a buffer of exactly its size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/rtp/functional/protocols/rtp_fec/fecLossStatistics.h"
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fecDecoderState s;
  rxFecInitDecoder(&s, 22);
  startFecDecoder(&s, false);
  toggleDryRunDecoding(&s, data[0] & 1);
  mediaBurstLossDetection burst;
  mediaBurstLossDetection_create(&burst, 2);
  size_t off = 1;
  while (off + 2 <= size) {
    size_t len = size_t(data[off] << 8 | data[off + 1]);
    off += 2;
    if (len > size - off) len = size - off;
    std::vector<uint8_t> packet(data + off, data + off + len);
    off += len;
    if (packet.size() < 12) continue;
    mediaBurstLossDetection_process(&burst, uint16_t(packet[1] & 0x7F), uint16_t(packet[2] << 8 | packet[3]), 22);
    rxFecResult r;
    fecReceiveRtp(&s, packet.data(), uint16_t(packet.size() - 12), &r);
  }
  mediaBurstLossDetection_getIntervalBurstLossCounter00(&burst);
  mediaBurstLossDetection_destroy(&burst);
  stopFecDecoder(&s);
  return 0;
}
