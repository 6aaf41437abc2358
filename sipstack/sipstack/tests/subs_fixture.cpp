// The subscription manager's test fixture (subs_fixture.h).

#include "sipstack/sipstack/tests/subs_fixture.h"

#include <arpa/inet.h>

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/sipstack/ccsip_transport_send.h"

// The real dispatch and subscription manager run here: nothing is recorded in their place.
namespace sipfake {
// Plays the call-control server and the applications for subscription tests. What the stack
// delivers to an application goes through the app_on_ callbacks into one shared recorder, and
// every text passed to the wire tap is appended to sent(). SetUp empties both before the stack
// starts, and TearDown empties them after the base fixture is torn down. Most server traffic is
// derived from requests the stack sent: next_request picks one out, answer mirrors its headers,
// and notify_in turns its dialog round. server_request instead builds a request from its arguments
// alone.
void clear() {}
}  // namespace sipfake

namespace siptest {

namespace {

// One instance serves all tests of the process. It is assigned over, not recreated, so a reference
// from app() stays valid, but references to elements of its vectors do not.
AppRecorder recorder;

// Copies the message, then takes the body out of it. The copy still holds the old body pointer,
// whose records are released here, so tests should look at body_type and body_count instead.
AppResult take(subs_app_msg_t* msg, sip_event_body_rec_t** body) {
  AppResult result;
  result.msg = *msg;
  if (body && *body) {
    result.body_type = (*body)->type;
    for (const sip_event_body_rec_t* record = *body; record; record = record->next) {
      ++result.body_count;
      // Copied by value now, because the record it sits in is released after the loop.
      if (record->type == EVT_BODY_REMOTECC_REQUEST) recorder.rcc.push_back(record->u.rcc_request);
    }
    // Released only after the walk over the list. Clearing the pointer changes the caller's
    // message too, so nobody later finds a body there that is already gone.
    free_event_data(*body);
    *body = nullptr;
  }
  return result;
}

}  // namespace

AppRecorder& app() { return recorder; }

// Results, terminations and notify results pass no body to take, so their body_type stays -1 and
// their body_count 0.
void app_on_result(subs_app_msg_t* msg) { recorder.results.push_back(take(msg, nullptr)); }
void app_on_notify(subs_app_msg_t* msg) {
  recorder.notifies.push_back(take(msg, &msg->u.notify_ind.event_data));
}
void app_on_term(subs_app_msg_t* msg) { recorder.terms.push_back(take(msg, nullptr)); }
void app_on_indication(subs_app_msg_t* msg) {
  recorder.indications.push_back(take(msg, &msg->u.subs_ind.event_data));
}
void app_on_notify_result(subs_app_msg_t* msg) { recorder.notify_results.push_back(take(msg, nullptr)); }

sub_request_msg_t subscribe_request(uint32_t package, const char* target, int32_t duration, uint32_t request_id) {
  sub_request_msg_t message = {};
  sub_subscribe_req_t& request = message.subscribe;
  // No subscription exists yet, so there is no id to name.
  request.sub_id = -1;
  request.event_package = package;
  request.duration = duration;
  sstrncpy(request.target, target, sizeof(request.target));
  request.request_id = request_id;
  request.subs_result_cb = app_on_result;
  request.notify_cb = app_on_notify;
  request.term_cb = app_on_term;
  request.callback_task = -1;
  request.line = 1;
  request.auto_resubscribe = 1;
  return message;
}

// The arguments go into the XML unescaped, so they must already be valid inside an attribute
// value.
std::string dialog_info_xml(int version, const char* state, const char* entity) {
  return std::string("<?xml version=\"1.0\"?><dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"") +
         std::to_string(version) + "\" state=\"" + state + "\" entity=\"" + entity + "\"></dialog-info>";
}

std::string pidf_xml(const char* entity, const char* basic, const char* activity) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                     "<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
                     "xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
                     "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" entity=\"" + entity + "\">"
                     "<tuple id=\"t1\"><status><basic>" + basic + "</basic></status></tuple>";
  // The activity is used as an element name: "busy" gives <rpid:busy/>. With null the whole person
  // element is left out and only the tuple remains.
  if (activity) {
    text += std::string("<dm:person id=\"p1\"><rpid:activities><rpid:") + activity +
            "/></rpid:activities></dm:person>";
  }
  return text + "</presence>";
}

// A static inside the function, because the tap is a lambda without captures and can reach the
// list only through a static function.
std::vector<std::string>& SubsFixture::sent() {
  static std::vector<std::string> texts;
  return texts;
}

std::vector<std::string> SubsFixture::sent_requests(const std::string& method) {
  std::vector<std::string> out;
  for (const std::string& text : sent()) {
    // Searching from position 0 matches only at the start of the text, and the added space keeps a
    // longer method name from matching. Responses start with "SIP/2.0" and so drop out.
    if (text.rfind(method + " ", 0) == 0) out.push_back(text);
  }
  return out;
}

std::vector<std::string> SubsFixture::sent_responses(const std::string& method) {
  std::vector<std::string> out;
  for (const std::string& text : sent()) {
    std::string cseq = sip_header(text, "CSeq");
    // A response names its method only at the end of CSeq. For "7 NOTIFY" the last 6 of 8
    // characters are compared, from offset 2. The size check keeps that offset from wrapping below
    // zero.
    if (status_of(text) != 0 && cseq.size() > method.size() &&
        cseq.compare(cseq.size() - method.size(), method.size(), method) == 0) {
      out.push_back(text);
    }
  }
  return out;
}

void SubsFixture::SetUp() {
  recorder = AppRecorder{};
  sent().clear();
  // Installed before the base SetUp, so that messages sent while the stack starts are recorded as
  // well.
  sip_wire_tap = [](const char* text, uint32_t length) { sent().emplace_back(text, length); };
  CallFixture::SetUp();
  pump(4);  // the registrations the applications posted at start
}

void SubsFixture::TearDown() {
  // The base goes first while the tap is still set, so messages sent during the shutdown have
  // somewhere to go; only then is the tap removed and the list emptied.
  CallFixture::TearDown();
  sip_wire_tap = nullptr;
  sent().clear();
  recorder = AppRecorder{};
}

// Reads at most 8 messages and drops those of other methods, which can still be found in sent(). A
// wait that yields nothing ends the search at once with an empty string.
std::string SubsFixture::next_request(const std::string& method, int cycles) {
  for (int i = 0; i < 8; ++i) {
    std::string got = next(cycles);
    if (got.empty()) return {};
    if (got.rfind(method + " ", 0) == 0) return got;
  }
  return {};
}

void SubsFixture::answer(int code, const std::string& extra, const std::string& body,
                         const std::string& content_type) {
  std::string request = last_;
  std::string to = header_of(request, "To");
  // A request inside a dialog already carries the server's tag and keeps it. The added tag equals
  // the default from_tag of notify_in, so a later NOTIFY belongs to the same dialog.
  if (to.find(";tag=") == std::string::npos) to += ";tag=srv-tag";
  // Via, From, Call-ID and CSeq are returned unchanged, since the stack matches a response to its
  // request by them. Each header line in extra must end with its own CRLF.
  std::string text = "SIP/2.0 " + std::to_string(code) + " Answer\r\nVia: " + header_of(request, "Via") +
                     "\r\nFrom: " + header_of(request, "From") + "\r\nTo: " + to +
                     "\r\nCall-ID: " + header_of(request, "Call-ID") + "\r\nCSeq: " + header_of(request, "CSeq") +
                     "\r\nContact: <sip:srv@127.0.0.1:${peer}>\r\n" + extra;
  if (!content_type.empty()) text += "Content-Type: " + content_type + "\r\n";
  text += "Content-Length: ${len}\r\n\r\n" + body;
  send(text);
}

void SubsFixture::notify_in(const std::string& request, uint32_t cseq, const std::string& event,
                            const std::string& state, const std::string& body, const std::string& content_type,
                            const std::string& from_tag) {
  std::string contact = header_of(request, "Contact");
  std::string uri = contact.substr(contact.find('<') + 1);
  uri = uri.substr(0, uri.find_first_of(";>"));
  std::string to_of_request = header_of(request, "To");
  size_t tag = to_of_request.find(";tag=");
  // A refresh already has a tag in To. It is cut off because from_tag is appended below, and the
  // header must not carry two.
  if (tag != std::string::npos) to_of_request.resize(tag);
  // From and To change places because the server is now the sender. The random part of the branch
  // makes a NOTIFY with a repeated CSeq a new transaction rather than a retransmission.
  std::string text = "NOTIFY " + uri + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:${peer};branch=z9hG4bKn" +
                     std::to_string(cseq) + "x" + std::to_string(rand()) + "\r\nFrom: " + to_of_request + ";tag=" +
                     from_tag + "\r\nTo: " + header_of(request, "From") + "\r\nCall-ID: " +
                     header_of(request, "Call-ID") + "\r\nCSeq: " + std::to_string(cseq) +
                     " NOTIFY\r\nContact: <sip:srv@127.0.0.1:${peer}>\r\nEvent: " + event +
                     "\r\nSubscription-State: " + state + "\r\nMax-Forwards: 70\r\n";
  if (!body.empty()) text += "Content-Type: " + content_type + "\r\n";
  text += "Content-Length: ${len}\r\n\r\n" + body;
  send(text);
}

void SubsFixture::server_request(const std::string& method, const std::string& call_id, uint32_t cseq,
                                 const std::string& headers, const std::string& body, const std::string& content_type,
                                 int from_socket, const std::string& from_tag, const std::string& to_tag) {
  int fd = from_socket == -1 ? peer_ : from_socket;
  std::string text = method + " sip:1001@127.0.0.1:${port} SIP/2.0\r\nVia: SIP/2.0/UDP " +
                     (from_socket == -1 ? std::string("127.0.0.1:${peer}") : "127.0.0.3:" +
                                                                                 std::to_string(bound_port(fd))) +
                     ";branch=z9hG4bKs" + std::to_string(cseq) + "x" + std::to_string(rand()) +
                     "\r\nFrom: <sip:srv@127.0.0.1>;tag=" + from_tag + "\r\nTo: <sip:1001@127.0.0.1>" +
                     (to_tag.empty() ? "" : ";tag=" + to_tag) + "\r\nCall-ID: " + call_id + "\r\nCSeq: " +
                     std::to_string(cseq) + " " + method + "\r\nContact: <sip:srv@127.0.0.1:${peer}>\r\n" +
                     "Max-Forwards: 70\r\n" + headers;
  if (!content_type.empty()) text += "Content-Type: " + content_type + "\r\n";
  text += "Content-Length: ${len}\r\n\r\n" + body;
  std::string wire = fill(text);
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(harness_->local_port());
  sendto(fd, wire.data(), wire.size(), 0, reinterpret_cast<struct sockaddr*>(&to), sizeof(to));
  // Gives the stack a few cycles to act on the request before the test looks at the results.
  pump(4);
}

int SubsFixture::status_of(const std::string& text) {
  if (text.rfind("SIP/2.0 ", 0) != 0) return 0;
  // "SIP/2.0 " is 8 characters long, so for "SIP/2.0 200 OK" the number is read from "200 OK";
  // atoi stops at the space.
  return atoi(text.c_str() + 8);
}

std::vector<std::string> SubsFixture::run_clock(int ms) {
  std::vector<std::string> texts;
  for (auto& seen : advance(ms)) texts.push_back(seen.second);
  return texts;
}

}  // namespace siptest

// The stack's KPML and remote-call-control applications do not register: the tests take the
// packages themselves.
void kpml_init_left_out() __asm__("__wrap__Z9kpml_initv");
void kpml_init_left_out() {}
void rcc_init_left_out() __asm__("__wrap__Z8rcc_initv");
void rcc_init_left_out() {}
