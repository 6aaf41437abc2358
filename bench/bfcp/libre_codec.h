#pragma once
// libre's BFCP module doing the same work as our codec in the benchmark, kept in a file of its
// own so that its names never meet ours: one encode into a reused buffer and one decode.

#include <cstddef>

class LibreCodec {
 public:
  LibreCodec();
  ~LibreCodec();
  LibreCodec(const LibreCodec&) = delete;
  LibreCodec& operator=(const LibreCodec&) = delete;

  /// HelloAck with the supported-attribute and supported-primitive lists the client sends;
  /// returns the encoded size (0 when something failed).
  size_t helloAckRoundTrip();
  /// FloorRequestStatus with its FLOOR-REQUEST-INFORMATION; the encoded size.
  size_t floorRequestStatusRoundTrip();

 private:
  struct mbuf* buffer_;
};
