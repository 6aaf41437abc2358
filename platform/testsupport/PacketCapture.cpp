#include "platform/testsupport/PacketCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace peers {
namespace {

/// How long tshark may take to start, to write what it took and to end, on a loaded machine.
constexpr int kToolMs = 60000;

/// Polls `done` every `everyMs` for at most `ms` of real time, however long each poll takes (a
/// bound for failures, not a protocol timer).
template <typename Done>
bool waitFor(Done done, int ms, int everyMs = 20) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
  }
  return done();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

unsigned short lastOf(const UdpPorts& ports) { return ports.last ? ports.last : ports.first; }

/// "port 5060" or "portrange 20000-20999", in a capture filter's words.
std::string capturePorts(const UdpPorts& ports) {
  if (lastOf(ports) == ports.first) return "port " + std::to_string(ports.first);
  return "portrange " + std::to_string(ports.first) + "-" + std::to_string(lastOf(ports));
}

/// "5060" or "20000..20999", as a member of a display filter's set.
std::string displayPorts(unsigned short first, unsigned short last) {
  return first == last ? std::to_string(first) : std::to_string(first) + ".." + std::to_string(last);
}

/// `text` as a display filter's string literal.
std::string quoted(const std::string& text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

bool within(const std::vector<UdpPorts>& all, const std::string& address, const std::string& port) {
  const unsigned long number = port.empty() ? 0 : std::stoul(port);
  for (const UdpPorts& ports : all)
    if (ports.address == address && number >= ports.first && number <= lastOf(ports)) return true;
  return false;
}

}  // namespace

std::string PacketCapture::start(const std::string& pcap, const std::string& log, const std::vector<UdpPorts>& sip,
                                 const std::vector<UdpPorts>& media) {
  tshark_ = findProgram("tshark");
  if (tshark_.empty()) return "tshark is not installed (scripts/install-deps installs it)";
  if (sip.empty() && media.empty()) return "no ports to capture";
  pcap_ = pcap;
  log_ = log;
  sip_ = sip;
  media_ = media;
  read_ = false;
  // The end marker's socket, on a port of its own that no read counts as the test's.
  closeMarker();
  marker_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (marker_ < 0 || bind(marker_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      getsockname(marker_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
    return "no socket for the capture's end marker";
  markerPort_ = ntohs(at.sin_port);
  std::string filter = "(host 127.0.0.1 and port " + std::to_string(markerPort_) + ")";
  for (const std::vector<UdpPorts>* all : {&sip_, &media_})
    for (const UdpPorts& ports : *all)
      filter += " or (host " + ports.address + " and " + capturePorts(ports) + ")";
  if (!process_.start({tshark_, "-i", "any", "-f", "udp and (" + filter + ")", "-w", pcap}, log))
    return "tshark did not start";
  // tshark says "Capturing on" before its capture process has opened the interface; the file's
  // header is written once it has.
  if (!waitFor([&] { return fileText(log_).find("Capturing on") != std::string::npos && !fileText(pcap_).empty(); },
               kToolMs))
    return "tshark does not capture: " + fileText(log_);
  return "";
}

void PacketCapture::stop() {
  read_ = false;  // the reads after the capture decide on the whole file, whatever a wait read
  if (!process_.running()) return;
  // Interrupted, the capture loses what the kernel holds for it and it has not yet read: a
  // datagram sent last and found in the file says that everything before it is there too.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(markerPort_);
  const std::vector<std::string> marked{tshark_, "-r", pcap_, "-Y", "udp.dstport == " + std::to_string(markerPort_)};
  waitFor([&] {
    sendto(marker_, "end", 3, 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
    std::string out;
    runTool(marked, "", out);  // the file is still being written: its last packet may be cut short
    return !out.empty();
  }, kToolMs);
  closeMarker();
  kill(process_.pid(), SIGINT);
  waitFor([&] { return fileText(log_).find("captured") != std::string::npos; }, kToolMs);
  process_.stop();
}

void PacketCapture::closeMarker() {
  if (marker_ >= 0) close(marker_);
  marker_ = -1;
}

std::vector<std::string> PacketCapture::fields(const std::string& filter, const std::vector<std::string>& names,
                                               const std::vector<std::string>& decodes) {
  std::vector<std::string> args = decodeOptions(decodes);
  args.insert(args.end(), {"-Y", "(" + filter + ") && (" + ownFilter() + ")", "-T", "fields"});
  for (const std::string& name : names) args.insert(args.end(), {"-e", name});
  return run(args);
}

std::vector<size_t> PacketCapture::waitForPackets(const std::vector<Wanted>& wanted, std::chrono::milliseconds bound,
                                                  const std::vector<std::string>& decodes) {
  std::vector<size_t> seen(wanted.size(), 0);
  if (!process_.running()) return seen;
  capturing_ = true;
  bool stalled = false;
  waitFor([&] {
    // Each read runs tshark over the file, which takes a loaded machine seconds: the test's own
    // SIP and media are read again only while they are unknown or a count stopped growing (the
    // SDP that names its media may have come since).
    if (stalled || negotiated_.empty()) read_ = false;
    stalled = false;
    bool all = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (seen[i] >= wanted[i].count) continue;
      const size_t now = fields(wanted[i].filter, {"frame.number"}, decodes).size();
      stalled = stalled || now <= seen[i];
      seen[i] = now;
      all = all && now >= wanted[i].count;
    }
    return all;
  }, static_cast<int>(bound.count()), 200);
  capturing_ = false;
  return seen;
}

const std::vector<std::string>& PacketCapture::callIds() {
  readOwnership();
  return callIds_;
}

void PacketCapture::readOwnership() {
  if (read_) return;
  read_ = true;
  callIds_.clear();
  negotiated_.clear();
  if (sip_.empty()) return;
  std::vector<std::string> args = decodeOptions({});
  args.insert(args.end(), {"-Y", "sip", "-T", "fields", "-E", "occurrence=a", "-E", "aggregator=,"});
  for (const char* name : {"ip.src", "udp.srcport", "ip.dst", "udp.dstport", "sip.Call-ID", "sip.Method",
                           "sip.Via.sent-by.address", "sip.Via.sent-by.port", "sdp.connection_info.address",
                           "sdp.media.port"})
    args.insert(args.end(), {"-e", name});
  std::vector<std::vector<std::string>> messages;
  for (const std::string& line : run(args)) {
    std::vector<std::string> field = split(line, '\t');
    if (field.size() >= 10 && !field[4].empty()) messages.push_back(std::move(field));
  }
  // A party may send from a port other than the one it receives on (our stack sends from an
  // ephemeral port): a request whose top Via names one of the SIP ports makes its source a
  // sender of the test's own.
  std::set<std::pair<std::string, std::string>> senders;
  for (const std::vector<std::string>& m : messages) {
    const std::string viaPort = split(m[7], ',').front();
    if (!m[5].empty() && within(sip_, split(m[6], ',').front(), viaPort.empty() ? "5060" : viaPort))
      senders.emplace(m[0], m[1]);
  }
  auto own = [&](const std::string& address, const std::string& port) {
    return within(sip_, address, port) || senders.count({address, port}) > 0;
  };
  struct Exchange {
    bool foreign = false;
    std::vector<std::pair<std::string, unsigned short>> media;
  };
  std::vector<std::string> order;
  std::map<std::string, Exchange> exchanges;
  for (const std::vector<std::string>& m : messages) {
    Exchange& exchange = exchanges[m[4]];
    if (std::find(order.begin(), order.end(), m[4]) == order.end()) order.push_back(m[4]);
    if (!own(m[0], m[1]) || !own(m[2], m[3])) exchange.foreign = true;
    for (const std::string& address : split(m[8], ','))
      for (const std::string& port : split(m[9], ','))
        if (!address.empty() && !port.empty() && port != "0")
          exchange.media.emplace_back(address, static_cast<unsigned short>(std::stoul(port)));
  }
  for (const std::string& id : order) {
    const Exchange& exchange = exchanges[id];
    if (exchange.foreign) continue;
    callIds_.push_back(id);
    negotiated_.insert(negotiated_.end(), exchange.media.begin(), exchange.media.end());
  }
}

std::string PacketCapture::ownFilter() {
  readOwnership();
  // By destination address: the ports each one receives on.
  std::map<std::string, std::set<std::string>> to;
  if (sip_.empty()) {
    for (const UdpPorts& ports : media_) to[ports.address].insert(displayPorts(ports.first, lastOf(ports)));
  } else {
    for (const auto& media : negotiated_) to[media.first].insert(displayPorts(media.second, media.second + 1));
  }
  std::vector<std::string> clauses;
  if (!callIds_.empty()) {
    std::string ids;
    for (const std::string& id : callIds_) ids += (ids.empty() ? "" : ", ") + quoted(id);
    clauses.push_back("sip && sip.Call-ID in {" + ids + "}");
  }
  for (const auto& address : to) {
    std::string ports;
    for (const std::string& port : address.second) ports += (ports.empty() ? "" : ", ") + port;
    clauses.push_back("!sip && ip.dst == " + address.first + " && udp.dstport in {" + ports + "}");
  }
  if (clauses.empty()) return "frame.number == 0";  // nothing of the test's own: no frame is number 0
  std::string filter;
  for (const std::string& clause : clauses) filter += (filter.empty() ? "(" : " || (") + clause + ")";
  return filter;
}

std::vector<std::string> PacketCapture::decodeOptions(const std::vector<std::string>& decodes) const {
  std::vector<std::string> options;
  std::set<std::string> sipPorts;
  for (const UdpPorts& ports : sip_)
    sipPorts.insert(lastOf(ports) == ports.first ? std::to_string(ports.first)
                                                 : std::to_string(ports.first) + "-" + std::to_string(lastOf(ports)));
  for (const std::string& ports : sipPorts) options.insert(options.end(), {"-d", "udp.port==" + ports + ",sip"});
  for (const std::string& decode : decodes) options.insert(options.end(), {"-d", decode});
  return options;
}

std::vector<std::string> PacketCapture::run(const std::vector<std::string>& args) {
  std::vector<std::string> argv{tshark_, "-r", pcap_};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out, errors;
  if (runTool(argv, "", out, &errors) != 0) {
    if (!capturing_) error_ += "tshark failed: " + errors + "\nthe capture's log: " + fileText(log_) + "\n";
    return {};
  }
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace peers
