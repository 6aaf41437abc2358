#pragma once
// Stands in for the application task's queue: the test reads what the platform posts.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/src-common/ccinit.h"

struct PostedMessage {
  int command = -1;
  std::vector<uint8_t> record;

  template <typename T>
  T as() const {
    T value;
    memset(&value, 0, sizeof(value));
    memcpy(&value, record.data(), record.size() < sizeof(T) ? record.size() : sizeof(T));
    return value;
  }
};

class CcappQueue {
 public:
  CcappQueue() {
    zprPreInit();
    ccapp_msgq = zprCreateMessageQueue("CCAPPQ");
    ccapp_queue_open = true;
  }
  ~CcappQueue() {
    ccapp_queue_open = false;
    zprDestroyMessageQueue(ccapp_msgq);
    ccapp_msgq = nullptr;
    zprExit();
  }

  /// Every message posted so far, oldest first.
  std::vector<PostedMessage> take_all() {
    std::vector<PostedMessage> messages;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(ccapp_msgq, 0, &header);
      if (!buffer && !header) break;
      PostedMessage message;
      if (header) {
        message.command = header->command;
        auto* bytes = static_cast<uint8_t*>(buffer);
        if (bytes) message.record.assign(bytes, bytes + header->data_len);
        zprReleaseSysHeader(header);
      }
      if (buffer) zprReleaseBuffer(buffer);
      messages.push_back(message);
    }
    return messages;
  }
};
