// The capture keeps a test's own traffic only: while it runs, the test sends its own SIP
// exchange and media between its own ports, and the kind of traffic another process on the
// same loopback sends at the same time (another Call-ID from a foreign port to the test's SIP
// port, an exchange on the test's port numbers at another loopback address, media to a port in
// the test's media range that only the foreign SDP names). Reads show the test's own only, and
// a wait for packets reads the running capture until it holds them.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/PacketCapture.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

/// A UDP socket bound to `address`:`port` (0: a free one).
class Socket {
 public:
  explicit Socket(const std::string& address, unsigned short port = 0) : address_(address) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at = to(address, port);
    bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    socklen_t length = sizeof at;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
  }
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  bool bound() const { return bound_; }
  unsigned short port() const { return port_; }
  const std::string& address() const { return address_; }
  void sendTo(const Socket& peer, const std::string& bytes) const { sendTo(peer.address(), peer.port(), bytes); }
  void sendTo(const std::string& address, unsigned short port, const std::string& bytes) const {
    sockaddr_in at = to(address, port);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
  }

 private:
  static sockaddr_in to(const std::string& address, unsigned short port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    return at;
  }
  std::string address_;
  int fd_ = -1;
  bool bound_ = false;
  unsigned short port_ = 0;
};

/// An INVITE of `from` (its Via and Contact) with an SDP body offering audio on
/// `mediaAddress`:`mediaPort`.
std::string invite(const Socket& from, const std::string& callId, const std::string& mediaAddress,
                   unsigned short mediaPort) {
  const std::string sdp = "v=0\r\no=- 1 1 IN IP4 " + mediaAddress + "\r\ns=-\r\nc=IN IP4 " + mediaAddress +
                          "\r\nt=0 0\r\nm=audio " + std::to_string(mediaPort) + " RTP/AVP 0 12\r\n";
  const std::string host = from.address() + ":" + std::to_string(from.port());
  return "INVITE sip:2001@" + host + " SIP/2.0\r\nVia: SIP/2.0/UDP " + host + ";branch=z9hG4bK-" + callId +
         "\r\nMax-Forwards: 70\r\nFrom: <sip:4001@" + host + ">;tag=1\r\nTo: <sip:2001@" + host +
         ">\r\nCall-ID: " + callId + "\r\nCSeq: 1 INVITE\r\nContact: <sip:4001@" + host +
         ">\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

/// A 100 Trying to an INVITE of `callId`, with no body.
std::string trying(const Socket& to, const std::string& callId) {
  const std::string host = to.address() + ":" + std::to_string(to.port());
  return "SIP/2.0 100 Trying\r\nVia: SIP/2.0/UDP " + host + ";branch=z9hG4bK-" + callId + "\r\nFrom: <sip:4001@" +
         host + ">;tag=1\r\nTo: <sip:2001@" + host + ">\r\nCall-ID: " + callId +
         "\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n";
}

/// A 12-byte RTP header (PCMU) and 20 bytes of payload.
const std::string kRtp = std::string("\x80\x00\x00\x01\x00\x00\x00\xa0\x12\x34\x56\x78", 12) + std::string(20, '\x7f');

TEST(PacketCapture, ReadsKeepOnlyTheTestsOwnCallsAndTheMediaTheyNegotiated) {
  // Given the test's own parties on 127.0.0.1 (the device sends from a port of its own, as our
  // stack does), and a stranger's on the same and another address.
  const Socket device("127.0.0.1"), deviceSends("127.0.0.1"), server("127.0.0.1"), media("127.0.0.1"),
      sharedMedia("127.0.0.1");
  const Socket stranger("127.0.0.1"), strangerDevice("127.0.0.2", device.port()),
      strangerServer("127.0.0.2", server.port());
  for (const Socket* s :
       {&device, &deviceSends, &server, &media, &sharedMedia, &stranger, &strangerDevice, &strangerServer})
    ASSERT_TRUE(s->bound()) << s->address() << ":" << s->port();
  peers::TempDir dir;
  peers::PacketCapture capture;
  // The media ports stand for a range that the stranger's stack takes its ports from too.
  const std::string why =
      capture.start(dir.path() + "/call.pcapng", dir.path() + "/tshark.log",
                    {{"127.0.0.1", device.port()}, {"127.0.0.1", server.port()}},
                    {{"127.0.0.1", media.port()}, {"127.0.0.1", sharedMedia.port()}});
  if (!why.empty()) GTEST_SKIP() << why;

  // When the test's own call and the stranger's exchanges go over the loopback together.
  deviceSends.sendTo(server, invite(device, "own-1@127.0.0.1", "127.0.0.1", media.port()));
  server.sendTo(device, trying(device, "own-1@127.0.0.1"));
  stranger.sendTo(server, invite(stranger, "foreign-1@127.0.0.1", "127.0.0.1", sharedMedia.port()));
  server.sendTo(stranger, trying(stranger, "foreign-1@127.0.0.1"));
  strangerDevice.sendTo(strangerServer, invite(strangerDevice, "foreign-2@127.0.0.2", "127.0.0.2", media.port()));
  server.sendTo(media, kRtp);
  stranger.sendTo(sharedMedia, kRtp);
  strangerServer.sendTo("127.0.0.2", media.port(), kRtp);
  capture.stop();

  // Then every read shows the test's own call and its media only.
  EXPECT_EQ(capture.callIds(), std::vector<std::string>{"own-1@127.0.0.1"});
  EXPECT_EQ(capture.fields("sip", {"sip.Call-ID", "udp.srcport"}),
            (std::vector<std::string>{"own-1@127.0.0.1\t" + std::to_string(deviceSends.port()),
                                      "own-1@127.0.0.1\t" + std::to_string(server.port())}));
  EXPECT_EQ(capture.fields("sdp", {"ip.src", "sdp.media"}),
            std::vector<std::string>{"127.0.0.1\taudio " + std::to_string(media.port()) + " RTP/AVP 0 12"});
  EXPECT_EQ(capture.fields("udp && !sip", {"ip.dst", "udp.dstport"}),
            std::vector<std::string>{"127.0.0.1\t" + std::to_string(media.port())});
  EXPECT_EQ(capture.error(), "");
}

TEST(PacketCapture, WithoutSipPortsReadsKeepTheDatagramsSentToTheMediaPorts) {
  const Socket sender("127.0.0.1"), media("127.0.0.1"), other("127.0.0.1"), sameNumber("127.0.0.2", media.port());
  for (const Socket* s : {&sender, &media, &other, &sameNumber}) ASSERT_TRUE(s->bound());
  peers::TempDir dir;
  peers::PacketCapture capture;
  const std::string why =
      capture.start(dir.path() + "/rtp.pcapng", dir.path() + "/tshark.log", {}, {{"127.0.0.1", media.port()}});
  if (!why.empty()) GTEST_SKIP() << why;

  sender.sendTo(media, kRtp);
  sender.sendTo(other, kRtp);
  sender.sendTo(sameNumber, kRtp);
  capture.stop();

  EXPECT_EQ(capture.fields("rtp", {"ip.dst", "udp.dstport", "rtp.p_type"},
                           {"udp.port==" + std::to_string(media.port()) + ",rtp"}),
            std::vector<std::string>{"127.0.0.1\t" + std::to_string(media.port()) + "\t0"});
  EXPECT_EQ(capture.error(), "");
}

TEST(PacketCapture, AWaitForPacketsReadsTheRunningCaptureUntilItHoldsThem) {
  const Socket device("127.0.0.1"), deviceSends("127.0.0.1"), server("127.0.0.1"), media("127.0.0.1");
  for (const Socket* s : {&device, &deviceSends, &server, &media}) ASSERT_TRUE(s->bound());
  peers::TempDir dir;
  peers::PacketCapture capture;
  const std::string why =
      capture.start(dir.path() + "/call.pcapng", dir.path() + "/tshark.log",
                    {{"127.0.0.1", device.port()}, {"127.0.0.1", server.port()}}, {{"127.0.0.1", media.port()}});
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string asRtp = "udp.port==" + std::to_string(media.port()) + ",rtp";
  using std::chrono::milliseconds;

  // Media that no SDP of the test's own has named yet is not the test's own.
  server.sendTo(media, kRtp);
  EXPECT_EQ(capture.waitForPackets("rtp", 1, milliseconds(500), {asRtp}), 0u);

  // Once the call's offer names the port, that packet and those that follow it, sent at the
  // pace of a call, are; the wait ends when the file holds them all.
  deviceSends.sendTo(server, invite(device, "own-1@127.0.0.1", "127.0.0.1", media.port()));
  std::thread talk([&] {
    for (int i = 0; i < 40; ++i) {
      server.sendTo(media, kRtp);
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  EXPECT_EQ(capture.waitForPackets("rtp", 41, milliseconds(60000), {asRtp}), 41u);
  talk.join();
  // A wait for more than come ends at its bound with what there was.
  EXPECT_EQ(capture.waitForPackets("rtp", 42, milliseconds(500), {asRtp}), 41u);
  capture.stop();

  // The reads after the capture see the whole file.
  EXPECT_EQ(capture.callIds(), std::vector<std::string>{"own-1@127.0.0.1"});
  EXPECT_EQ(capture.fields("rtp", {"udp.dstport"}, {asRtp}).size(), 41u);
  EXPECT_EQ(capture.error(), "");
}

}  // namespace
