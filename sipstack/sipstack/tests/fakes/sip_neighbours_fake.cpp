#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"

#include <cstring>
#include <utility>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/httpish_writer.h"
#include "sipstack/src-common/ccxml.h"

namespace sipfake {
namespace {
std::vector<Received> received_messages;
std::vector<int> reasons;
std::vector<sub_subscribe_req_t> requests;
sip_message_rec_t* kept = nullptr;
int subscribe_result = 0;
std::function<void()> datagram_action;

// A received message as text again: the start line, every header line as it arrived (cached
// ones first) and the body. The writer leaves cached headers out, so it cannot serve here.
std::string rebuild(const sip_message_rec_t* message) {
  std::string text = message->mesg_line ? message->mesg_line : "";
  text += "\r\n";
  for (const auto& entry : message->hdr_cache) {
    if (entry.line) text += std::string(entry.line) + "\r\n";
  }
  for (auto* node = reinterpret_cast<httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    if (node->line) text += std::string(node->line) + "\r\n";
  }
  text += "\r\n";
  if (message->raw_body && message->content_length > 0) text.append(message->raw_body, message->content_length);
  return text;
}

void record(sip_message_rec_t* message, const struct sockaddr_storage* source, bool stream,
            const std::string& wire = std::string()) {
  Received entry;
  entry.stream = stream;
  if (source) entry.source = *source;
  if (message) {
    entry.text = rebuild(message);
    if (message->mesg_line) entry.start_line = message->mesg_line;
  }
  entry.wire = wire.empty() ? entry.text : wire;
  entry.message = message;
  received_messages.push_back(entry);
  kept = message;
}
}  // namespace

std::vector<Received>& received() { return received_messages; }
sip_message_rec_t* last_message() { return kept; }
std::vector<int>& unreg_reasons() { return reasons; }
std::vector<sub_subscribe_req_t>& subscriptions() { return requests; }
void set_subscribe_result(int result) { subscribe_result = result; }
void on_datagram(std::function<void()> action) { datagram_action = std::move(action); }
void clear() {
  for (auto& entry : received_messages) {
    if (entry.message) httpish_msg_free(entry.message);
  }
  received_messages.clear();
  reasons.clear();
  requests.clear();
  kept = nullptr;
  subscribe_result = 0;
  datagram_action = nullptr;
}
}  // namespace sipfake

void SIPTaskProcessUDPMessage(void* buffer, uint16_t length, const struct sockaddr_storage* source) {
  const char* text = static_cast<const char*>(buffer);
  uint32_t remaining = length;
  sip_message_rec_t* message = nullptr;
  std::string copy(text, length);
  const char* cursor = copy.c_str();
  ccsip_process_network_message(&message, &cursor, &remaining, nullptr, FALSE);
  sipfake::record(message, source, false, copy);
  zprReleaseBuffer(buffer);
  if (sipfake::datagram_action) sipfake::datagram_action();
}

void SIPTaskProcessTCPMessage(sip_message_rec_t* message, const struct sockaddr_storage* source) {
  sipfake::record(message, source, true);
}

void setUnregReason(int reason, const char*) { sipfake::reasons.push_back(reason); }

int sub_int_subscribe(const sub_subscribe_req_t* request) {
  if (sipfake::subscribe_result != 0) return sipfake::subscribe_result;
  sipfake::requests.push_back(*request);
  // The subscription manager owns the body once posted.
  free_event_data(request->event_data);
  sipfake::requests.back().event_data = nullptr;
  return 0;
}
