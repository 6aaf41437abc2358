#pragma once
// What the SIP task would hand to the machines built on top, recorded for tests: received
// messages (as written back to text, with their source), unregistration reasons and alarm
// subscriptions. The definitions replace the weak stand-ins in the test executables.

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "sipstack/sipstack/ccsip_neighbours.h"

namespace sipfake {

struct Received {
  std::string text;       // the message as written back by the stack's writer
  std::string start_line;
  std::string wire;       // the bytes as they arrived (a stream message as the writer gives it back)
  bool stream = false;    // came from a TCP/TLS connection
  struct sockaddr_storage source = {};
  sip_message_rec_t* message = nullptr;  // kept until clear()
};

/// Messages handed to the SIP task since the last clear.
std::vector<Received>& received();
/// The last received message object (every one stays alive until clear()).
sip_message_rec_t* last_message();
std::vector<int>& unreg_reasons();
std::vector<sub_subscribe_req_t>& subscriptions();
/// Result of the next sub_int_subscribe calls (0 posted, 1 refused).
void set_subscribe_result(int result);
/// Runs after each datagram handed to the task is recorded, on the SIP task as the real
/// handling would (cleared by clear()).
void on_datagram(std::function<void()> action);
void clear();

}  // namespace sipfake
