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
//
// server: answers Hello with HelloAck, FloorRequest with a FloorRequestStatus granting floor
// request id --frid, FloorRelease with a FloorRequestStatus releasing it.
// participant: sends Hello to the peer, then a FloorRequest once Hello is answered;
// acknowledges what the server sends on its own (FloorRequestStatus with 14, FloorStatus with
// 16), and the FloorRequestStatus that answers its own request only with --ack-own-status yes.
//
// libre 1.1.0 names primitives 15-17 after an older draft (its FLOOR_STATUS_ACK is 15 and its
// GOODBYE 16), so the RFC 8855 acknowledgement 16 is sent as a plain value.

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
};

Options options;
bfcp_conn* connection = nullptr;
udp_helper* printer = nullptr;
timespec started;
sa peer;
int ownRequestTransaction = -1;  // transaction id of this side's FloorRequest
tmr lifetime;

// The acknowledgement numbers of RFC 8855, as plain values.
constexpr int kFloorRequestStatusAck = 14;
constexpr int kFloorStatusAck = 16;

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
        replyStatus(msg, BFCP_GRANTED);
        break;
      case BFCP_FLOOR_RELEASE:
        replyStatus(msg, BFCP_RELEASED);
        break;
      default:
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
