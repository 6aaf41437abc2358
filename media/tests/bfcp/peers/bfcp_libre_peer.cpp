// A BFCP peer on 127.0.0.1 built on libre's BFCP module (bfcp_listen over UDP, bfcp_request,
// bfcp_reply), for the live peer tests. It prints every datagram it sends or receives, one per
// line, with the seconds since it started:
//   < 0.104233 200b000000000005...   received (sent by the side under test)
//   > 0.104870 300c000800000005...   sent by this program
// Lines starting with '#' are notes (the first one, "# listening", says it is ready).
//
//   bfcp_libre_peer --role server|participant --port P --peer-port Q
//                   [--conf 5] [--user 3] [--floor 2] [--frid 9]
//                   [--ack-own-status yes|no] [--seconds 60]
//                   [--strict yes|no] [--floor-request granted|pending|refused]
//                   [--announce yes|no]
//
// server: answers Hello with HelloAck, FloorRequest with a FloorRequestStatus granting floor
// request id --frid (pending, or an Error "Unauthorized Operation", when --floor-request says
// so), FloorRelease with a FloorRequestStatus releasing it (cancelling it while pending).
// --announce yes: a grant is followed by a FloorStatus that tells the floor's state, as a
// server does for the participants that follow the floor.
// --strict yes: a server as RFC 8855 has it, answering a primitive it does not know (anything
// outside 1-17) with Error "Unknown Primitive" and a FloorRelease of another floor request id
// with Error "Floor Request ID Does Not Exist"; without it those are only noted.
// participant: sends Hello to the peer, then a FloorRequest once Hello is answered;
// acknowledges what the server sends on its own (FloorRequestStatus with 14, FloorStatus with
// 16), and the FloorRequestStatus that answers its own request only with --ack-own-status yes.
//
// libre 1.1.0 numbers the primitives as RFC 8855 does: 14 FloorRequestStatusAck, 15
// FloorStatusAck, 16 Goodbye, 17 GoodbyeAck, and no ErrorAck. The client under test keeps the
// numbering of the drafts before it (15 ErrorAck, 16 FloorStatusAck, 17 Goodbye, 18
// GoodbyeAck, besides its own 91-93), so the participant acknowledges a FloorStatus with 16,
// as a plain value.

#include <re.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

struct Options {
  bool server = true;
  uint16_t port = 0;
  uint16_t peerPort = 0;
  uint32_t conf = 5;
  uint16_t user = 3;
  uint16_t floor = 2;
  uint16_t floorRequestId = 9;
  bool ackOwnStatus = true;
  int seconds = 60;
  bool strict = false;
  std::string floorRequest = "granted";
  bool announce = false;
};

Options options;
bfcp_conn* connection = nullptr;
udp_helper* printer = nullptr;
timespec started;
sa peer;
int ownRequestTransaction = -1;  // transaction id of this side's FloorRequest
tmr lifetime;

// The acknowledgements in the numbering of the client under test, as plain values.
constexpr int kFloorRequestStatusAck = 14;
constexpr int kFloorStatusAck = 16;
// The highest primitive RFC 8855 defines (GoodbyeAck).
constexpr int kLastKnownPrimitive = 17;
// Transaction id of the FloorStatus this server sends on its own.
constexpr uint16_t kAnnounceTransaction = 0x7001;
bool pending = false;  // the floor request is queued, not granted

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec - started.tv_sec) +
         static_cast<double>(t.tv_nsec - started.tv_nsec) / 1e9;
}

void printDatagram(char direction, const mbuf* mb) {
  std::printf("%c %.6f ", direction, now());
  for (size_t i = mb->pos; i < mb->end; ++i) std::printf("%02x", mb->buf[i]);
  std::printf("\n");
  std::fflush(stdout);
}

void note(const char* text, int value) {
  std::printf("# %s %d\n", text, value);
  std::fflush(stdout);
}

bool onSend(int*, sa*, mbuf* mb, void*) {
  printDatagram('>', mb);
  return false;
}

bool onReceive(sa*, mbuf* mb, void*) {
  printDatagram('<', mb);
  return false;
}

// The primitive number as received. libre stores it in its enum type as it came off the wire, so
// a number the enum does not list (an unknown primitive from the peer under test) is read as the
// underlying integer: reading it through the enum type would be undefined behaviour.
int primitiveOf(const bfcp_msg* msg) {
  std::underlying_type_t<bfcp_prim> raw;
  static_assert(sizeof raw == sizeof msg->prim, "the primitive is stored as its underlying type");
  std::memcpy(&raw, &msg->prim, sizeof raw);
  return static_cast<int>(raw);
}

void acknowledge(const bfcp_msg* msg, int primitive) {
  const int err = bfcp_reply(connection, msg, static_cast<bfcp_prim>(primitive), 0);
  if (err != 0) note("reply failed", err);
}

void refuse(const bfcp_msg* msg, bfcp_err code) {
  const int err = bfcp_ereply(connection, msg, code);
  if (err != 0) note("error reply failed", err);
}

// A FloorStatus telling that the floor is granted to request --frid, sent once (no
// retransmission: the test counts what goes over the wire).
void announceGrant(const bfcp_msg* request) {
  bfcp_reqstatus requestStatus{BFCP_GRANTED, 0};
  uint16_t floorRequestId = options.floorRequestId;
  uint16_t floor = options.floor;
  mbuf* mb = mbuf_alloc(128);
  if (mb == nullptr) return;
  int err = bfcp_msg_encode(mb, BFCP_VER1, false, BFCP_FLOOR_STATUS, options.conf,
                            kAnnounceTransaction, request->userid, 2, BFCP_FLOOR_ID, 0, &floor,
                            BFCP_FLOOR_REQ_INFO, 2, &floorRequestId, BFCP_OVERALL_REQ_STATUS, 1,
                            &floorRequestId, BFCP_REQUEST_STATUS, 0, &requestStatus,
                            BFCP_FLOOR_REQ_STATUS, 0, &floor);
  if (err == 0) {
    mb->pos = 0;
    err = udp_send(static_cast<udp_sock*>(bfcp_sock(connection)), &request->src, mb);
  }
  if (err != 0) note("floor status not sent", err);
  mem_deref(mb);
}

// The FLOOR-REQUEST-ID of a FloorRelease, or -1 without one.
int floorRequestIdOf(const bfcp_msg* msg) {
  const bfcp_attr* attr = bfcp_msg_attr(msg, BFCP_FLOOR_REQUEST_ID);
  return attr != nullptr ? attr->v.u16 : -1;
}

void replyStatus(const bfcp_msg* msg, bfcp_reqstat status) {
  bfcp_reqstatus requestStatus{status, 0};
  uint16_t floorRequestId = options.floorRequestId;
  uint16_t floor = options.floor;
  const int err = bfcp_reply(connection, msg, BFCP_FLOOR_REQUEST_STATUS, 1,
                             BFCP_FLOOR_REQ_INFO, 2, &floorRequestId,
                             BFCP_OVERALL_REQ_STATUS, 1, &floorRequestId,
                             BFCP_REQUEST_STATUS, 0, &requestStatus,
                             BFCP_FLOOR_REQ_STATUS, 0, &floor);
  if (err != 0) note("reply failed", err);
}

void onFloorRequestAnswer(int err, const bfcp_msg* msg, void*) {
  if (err != 0 || msg == nullptr) {
    note("floor request failed", err);
    return;
  }
  ownRequestTransaction = msg->tid;
  note("floor request answered, primitive", primitiveOf(msg));
  if (options.ackOwnStatus) acknowledge(msg, kFloorRequestStatusAck);
}

void onHelloAnswer(int err, const bfcp_msg* msg, void*) {
  if (err != 0 || msg == nullptr) {
    note("hello failed", err);
    return;
  }
  note("hello answered, primitive", primitiveOf(msg));
  uint16_t floor = options.floor;
  err = bfcp_request(connection, &peer, BFCP_VER1, BFCP_FLOOR_REQUEST, options.conf,
                     options.user, onFloorRequestAnswer, nullptr, 1, BFCP_FLOOR_ID, 0, &floor);
  if (err != 0) note("floor request not sent", err);
}

void onMessage(const bfcp_msg* msg, void*) {
  const int primitive = primitiveOf(msg);
  if (options.server) {
    switch (primitive) {
      case BFCP_HELLO: {
        bfcp_prim primitives[] = {BFCP_FLOOR_REQUEST, BFCP_FLOOR_RELEASE,
                                  BFCP_FLOOR_REQUEST_STATUS, BFCP_HELLO, BFCP_HELLO_ACK};
        bfcp_supprim supported{primitives, sizeof primitives / sizeof *primitives};
        bfcp_reply(connection, msg, BFCP_HELLO_ACK, 1, BFCP_SUPPORTED_PRIMS, 0, &supported);
        break;
      }
      case BFCP_FLOOR_REQUEST:
        if (options.floorRequest == "refused") {
          refuse(msg, BFCP_UNAUTH_OPERATION);
        } else if (options.floorRequest == "pending") {
          pending = true;
          replyStatus(msg, BFCP_PENDING);
        } else {
          replyStatus(msg, BFCP_GRANTED);
          if (options.announce) announceGrant(msg);
        }
        break;
      case BFCP_FLOOR_RELEASE: {
        const int floorRequestId = floorRequestIdOf(msg);
        note("release of floor request", floorRequestId);
        if (options.strict && floorRequestId != options.floorRequestId)
          refuse(msg, BFCP_FLOOR_REQ_ID_NOT_EXIST);
        else
          replyStatus(msg, pending ? BFCP_CANCELLED : BFCP_RELEASED);
        pending = false;
        break;
      }
      default:
        if (options.strict && (primitive < BFCP_FLOOR_REQUEST || primitive > kLastKnownPrimitive))
          refuse(msg, BFCP_UNKNOWN_PRIM);
        else
          note("noted primitive", primitive);  // acknowledgements
        break;
    }
    return;
  }
  switch (primitive) {
    case BFCP_FLOOR_REQUEST_STATUS:
      // A repeat of the answer to this side's own request is acknowledged only when asked to.
      if (msg->tid != ownRequestTransaction || options.ackOwnStatus)
        acknowledge(msg, kFloorRequestStatusAck);
      break;
    case BFCP_FLOOR_STATUS:
      acknowledge(msg, kFloorStatusAck);
      break;
    default:
      note("noted primitive", primitive);
      break;
  }
}

void onLifetimeOver(void*) { re_cancel(); }

void onSignal(int) { re_cancel(); }

bool parse(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--role")
      options.server = value == "server";
    else if (name == "--port")
      options.port = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (name == "--peer-port")
      options.peerPort = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (name == "--conf")
      options.conf = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    else if (name == "--user")
      options.user = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (name == "--floor")
      options.floor = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (name == "--frid")
      options.floorRequestId = static_cast<uint16_t>(std::atoi(value.c_str()));
    else if (name == "--ack-own-status")
      options.ackOwnStatus = value == "yes";
    else if (name == "--seconds")
      options.seconds = std::atoi(value.c_str());
    else if (name == "--strict")
      options.strict = value == "yes";
    else if (name == "--floor-request")
      options.floorRequest = value;
    else if (name == "--announce")
      options.announce = value == "yes";
    else
      return false;
  }
  return options.port != 0 && options.peerPort != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!parse(argc, argv)) {
    std::fprintf(stderr, "usage: see the top of bfcp_libre_peer.cpp\n");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &started);
  if (libre_init() != 0) return 1;
  sa local;
  sa_set_str(&local, "127.0.0.1", options.port);
  sa_set_str(&peer, "127.0.0.1", options.peerPort);
  int err = bfcp_listen(&connection, BFCP_UDP, &local, nullptr, onMessage, nullptr);
  if (err != 0) {
    std::fprintf(stderr, "bfcp_listen failed: %d\n", err);
    return 1;
  }
  udp_register_helper(&printer, static_cast<udp_sock*>(bfcp_sock(connection)), 0, onSend,
                      onReceive, nullptr);
  std::printf("# listening 127.0.0.1:%u as %s\n", options.port,
              options.server ? "server" : "participant");
  std::fflush(stdout);
  if (!options.server) {
    err = bfcp_request(connection, &peer, BFCP_VER1, BFCP_HELLO, options.conf, options.user,
                       onHelloAnswer, nullptr, 0);
    if (err != 0) note("hello not sent", err);
  }
  tmr_init(&lifetime);
  tmr_start(&lifetime, static_cast<uint64_t>(options.seconds) * 1000, onLifetimeOver, nullptr);
  re_main(onSignal);
  tmr_cancel(&lifetime);
  mem_deref(printer);
  mem_deref(connection);
  libre_close();
  return 0;
}
