/*
 * Fills a helper context with callbacks that reach the one live fake through the static `current`
 * pointer. What the client writes gathers in partialSend and is cut into whole frames in `sent`;
 * what it reads comes from `receive`, with queued errnos served first. Both directions consume
 * their queues from the front, so a test fills them in the order the client should meet them. The
 * free builders make the frames and items a test queues or hands to the client directly.
 */
#pragma once
// A scripted platform for the enrolment client: the helper context's connection members record
// what the client sends and hand it what the test queues; the certificate members read the
// security library's store; the LSC goes to a recording store.

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_rsa.h"
#include "security/trell_clnt.h"
#include "security/trell_conn.h"
#include "security/trell_helper.h"
#include "security/trell_msg.h"
#include "security/trell_session.h"

namespace sectest {

// One instance at a time: the constructor points `current` at itself and the destructor clears it.
// The callbacks use `current` unchecked, so the client must have closed its connection before the
// fake goes.
struct FakeTrellPlatform {
  static inline FakeTrellPlatform* current = nullptr;

  /// A received frame as the test reads it.
  struct Frame {
    uint8_t type;
    uint32_t sessionId;
    std::string items;
    // The parser's result is not looked at; 0 comes back if it leaves r unwritten.
    uint8_t reason() const {
      uint8_t r = 0;
      trellGetReason(reinterpret_cast<const uint8_t*>(items.data()), static_cast<uint16_t>(items.size()), &r);
      return r;
    }
    std::string reasonInfo() const {
      uint8_t* v = nullptr;
      uint16_t n = 0;
      if (!trellGetReasonInfo(reinterpret_cast<const uint8_t*>(items.data()), static_cast<uint16_t>(items.size()), &v, &n, 0))
        return "";
      // The item's length counts a closing byte that is dropped here: a length of 5 gives 4
      // characters. A length of 0 is kept apart so that n - 1 cannot go negative.
      return std::string(reinterpret_cast<char*>(v), n ? n - 1 : 0);
    }
  };

  TrellHelperContext context;
  int connectResult = 7;
  int connects = 0;
  int closes = 0;
  std::vector<Frame> sent;
  std::string partialSend;  // bytes of a frame the client is still sending
  std::deque<int> sendResults;      // per write: bytes taken (default: all), negative: errno
  std::deque<std::string> receive;  // chunks handed out by receiveData
  std::deque<int> receiveErrors;    // per read: errno before the next chunk (EAGAIN, EIO ...)
  int stores = 0;
  std::string storedCertificate, storedKey;
  int storeResult = 0;

  FakeTrellPlatform() {
    current = this;
    // Members not set below stay null or zero.
    std::memset(&context, 0, sizeof(context));
    context.connectServer = [](TrellServerEntry*, int) {
      ++current->connects;
      return current->connectResult;
    };
    context.encryptData = secEncryptData;
    context.decryptData = secDecryptData;
    context.sendData = [](int, const uint8_t* bytes, int length) { return current->onSend(bytes, length); };
    context.receiveData = [](int, uint8_t* buffer, int length) { return current->onReceive(buffer, length); };
    context.closeConnection = [](int) {
      ++current->closes;
      return 0;
    };
    context.getCertificate = secGetCertificate;
    context.lscStore = [](const uint8_t* c, int cl, const uint8_t* k, int kl, void*) {
      ++current->stores;
      // A null pointer is recorded as an empty string, so a test cannot tell it from a zero-length
      // value.
      current->storedCertificate = c ? std::string(reinterpret_cast<const char*>(c), static_cast<size_t>(cl)) : "";
      current->storedKey = k ? std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(kl)) : "";
      return current->storeResult;
    };
    std::snprintf(context.secureDir, sizeof(context.secureDir), "/tmp");
  }
  ~FakeTrellPlatform() { current = nullptr; }

  int onSend(const uint8_t* bytes, int length) {
    int take = length;
    if (!sendResults.empty()) {
      take = sendResults.front();
      sendResults.pop_front();
      // A queued -EAGAIN sets errno to EAGAIN and returns -1; none of the bytes are recorded, as
      // if the write had not happened.
      if (take < 0) {
        errno = -take;
        return -1;
      }
      if (take > length) take = length;
    }
    partialSend.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(take));
    // Writes and frames need not line up, so whole frames are cut off the front and the rest waits
    // for the next write. The 8-byte header must be there before the length can be read: length
    // bytes 01 02 give 8 + 258 = 266 bytes in total.
    while (partialSend.size() >= 8) {
      const size_t total = 8 + ((static_cast<uint8_t>(partialSend[6]) << 8) | static_cast<uint8_t>(partialSend[7]));
      if (partialSend.size() < total) break;
      Frame f;
      f.type = static_cast<uint8_t>(partialSend[1]);
      f.sessionId = trellGetU32(reinterpret_cast<const uint8_t*>(partialSend.data()) + 2);
      f.items = partialSend.substr(8, total - 8);
      sent.push_back(f);
      partialSend.erase(0, total);
    }
    return take;
  }

  int onReceive(uint8_t* buffer, int length) {
    // Errors go first and leave the chunks alone, so the data is still there for the read after
    // the last queued error.
    if (!receiveErrors.empty()) {
      const int error = receiveErrors.front();
      receiveErrors.pop_front();
      errno = error;
      return -1;
    }
    if (receive.empty()) {
      // Nothing queued looks like a non-blocking socket with no data yet, not like a closed one.
      errno = EAGAIN;
      return -1;
    }
    std::string& chunk = receive.front();
    if (chunk.empty()) {  // the server closed the connection
      receive.pop_front();
      return 0;
    }
    // One read serves at most one chunk: a 10-byte chunk read with length 8 gives 8 bytes, then 2.
    const int n = std::min<int>(length, static_cast<int>(chunk.size()));
    std::memcpy(buffer, chunk.data(), static_cast<size_t>(n));
    chunk.erase(0, static_cast<size_t>(n));
    // An emptied chunk must leave the queue at once, or the next read would take it for a close.
    if (chunk.empty()) receive.pop_front();
    return n;
  }

  /// Frames the client sent of `type`.
  std::vector<Frame> sentOf(uint8_t type) const {
    std::vector<Frame> out;
    for (const auto& f : sent)
      if (f.type == type) out.push_back(f);
    return out;
  }
};

/// A frame built with the library's own builders.
inline std::string frame(uint8_t type, uint32_t sessionId, TrellIE* items) {
  // Takes over `items`: the list is freed before returning, so the caller must not use it again.
  uint8_t* bytes = nullptr;
  uint16_t size = 0;
  if (items) trellBldMsg(type, sessionId, items, &bytes, &size);
  std::string out;
  if (bytes) out.assign(reinterpret_cast<char*>(bytes), size);
  else {
    // Without items, or when the builder gives no bytes, a bare header with item length 0 is
    // written by hand.
    uint8_t header[8] = {0x55, type, 0, 0, 0, 0, 0, 0};
    trellPutU32(header + 2, sessionId);
    out.assign(reinterpret_cast<char*>(header), 8);
  }
  zprFree(bytes);
  trellFreeGenericIEBuff(items);
  return out;
}

// Tag, then the length high byte first, then the value. The length has 16 bits, so a value must
// stay below 65536 bytes.
inline std::string item(uint8_t tag, const std::string& value) {
  std::string out(1, static_cast<char>(tag));
  out += static_cast<char>(value.size() >> 8);
  out += static_cast<char>(value.size() & 0xFF);
  return out + value;
}

/// A frame from raw item bytes.
inline std::string rawFrame(uint8_t type, uint32_t sessionId, const std::string& items) {
  // The item bytes are not checked, so a test can also make frames whose items are malformed.
  std::string out = {static_cast<char>(0x55), static_cast<char>(type)};
  out += static_cast<char>(sessionId >> 24);
  out += static_cast<char>(sessionId >> 16);
  out += static_cast<char>(sessionId >> 8);
  out += static_cast<char>(sessionId);
  out += static_cast<char>(items.size() >> 8);
  out += static_cast<char>(items.size() & 0xFF);
  return out + items;
}

}  // namespace sectest
