#pragma once
// tshark capturing a test's own UDP traffic (SIP and media) into a file, read back field by
// field. Other tests run on the same machine at the same time, on the same loopback and often on
// the same port numbers, so the capture keeps only datagrams to or from the ports the test names,
// and every read keeps only the SIP messages of the test's own calls and the media datagrams sent
// where their SDP bodies said. Start, stop and read from the test's own thread.

#include <chrono>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace peers {

/// UDP ports of one IPv4 address that a test's party uses: one port, or a range.
struct UdpPorts {
  std::string address;
  unsigned short first = 0;
  unsigned short last = 0;  // 0: `first` alone
};

class PacketCapture {
 public:
  PacketCapture() = default;
  ~PacketCapture() {
    stop();
    closeMarker();
  }
  PacketCapture(const PacketCapture&) = delete;
  PacketCapture& operator=(const PacketCapture&) = delete;

  /// Starts tshark writing into `pcap` (its messages into `log`) every UDP datagram to or from
  /// `sip` (the SIP ports of the test's own stack and peers) or `media` (the ports their media
  /// may take). Empty when capturing; else why not.
  std::string start(const std::string& pcap, const std::string& log, const std::vector<UdpPorts>& sip,
                    const std::vector<UdpPorts>& media = {});

  /// Ends the capture once everything sent before is in the file; tshark writes its file's end
  /// when interrupted (killed, it would lose it).
  void stop();

  /// One line per datagram of the test's own that tshark shows under `filter`: the `names`'
  /// fields, tab-separated. SIP is decoded on the SIP ports; `decodes` are more of tshark's
  /// decode-as rules ("udp.port==5004,rtp"). With SIP ports, the test's own datagrams are the SIP
  /// messages of callIds() and the datagrams sent to an address and port that an SDP body of
  /// theirs names (RTCP on the port above); without, the datagrams sent to the media ports.
  /// Empty when tshark fails (error() says why). Read after stop().
  std::vector<std::string> fields(const std::string& filter, const std::vector<std::string>& names,
                                  const std::vector<std::string>& decodes = {});

  /// While capturing: waits until the file holds, for each of `wanted`, at least `count`
  /// datagrams of the test's own that fields() would show under its `filter` (with `decodes`),
  /// reading it again and again, for at most `bound` of real time. Returns how many each held
  /// at the last read. For a test that needs so much traffic before it goes on (a call that
  /// talks until both sides sent this much): a loaded machine sends it later, never less of
  /// it. Reads after stop() still see the whole file.
  struct Wanted {
    std::string filter;
    size_t count = 0;
  };
  std::vector<size_t> waitForPackets(const std::vector<Wanted>& wanted, std::chrono::milliseconds bound,
                                     const std::vector<std::string>& decodes = {});
  /// The same for one filter: how many it held at the last read.
  size_t waitForPackets(const std::string& filter, size_t count, std::chrono::milliseconds bound,
                        const std::vector<std::string>& decodes = {}) {
    return waitForPackets({{filter, count}}, bound, decodes).front();
  }

  /// The Call-IDs of the test's own SIP exchanges, in the order first seen: those all of whose
  /// messages went from one SIP port to another (or came from where a request whose top Via names
  /// a SIP port was sent from). A message from or to any other port (another process's, even on
  /// the test's own address or port number) makes its Call-ID foreign.
  const std::vector<std::string>& callIds();

  /// Empty while every tshark run worked; else what failed.
  const std::string& error() const { return error_; }

 private:
  /// Reads the SIP messages once: the own Call-IDs and the media their SDP bodies name.
  void readOwnership();
  /// The display filter that keeps only the test's own datagrams.
  std::string ownFilter();
  /// tshark's `-d` options: SIP on the SIP ports, then `decodes`.
  std::vector<std::string> decodeOptions(const std::vector<std::string>& decodes) const;
  /// tshark's lines on the file for `args`. A failure is noted in error(), except while
  /// capturing_, when the file may end in a datagram half written: then it only returns none.
  std::vector<std::string> run(const std::vector<std::string>& args);
  void closeMarker();

  std::string tshark_, pcap_, log_, error_;
  std::vector<UdpPorts> sip_, media_;
  ChildProcess process_;
  int marker_ = -1;
  unsigned short markerPort_ = 0;
  bool read_ = false;
  /// Reads are of the file while tshark still writes it (waitForPackets()).
  bool capturing_ = false;
  std::vector<std::string> callIds_;
  /// Addresses and ports that the own SDP bodies name ("127.0.0.1", 20000).
  std::vector<std::pair<std::string, unsigned short>> negotiated_;
};

}  // namespace peers
