#pragma once
// BFCP datagrams through the Wireshark tools: written as a text dump, turned into a capture by
// text2pcap (dummy Ethernet/IP/UDP headers, both ports 5070), and read back field by field by
// tshark decoding that port as BFCP.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media/tests/bfcp/fakes/BfcpBytes.h"
#include "platform/testsupport/PeerProcess.h"

namespace bfcptest {

struct Datagram {
  bool inbound = false;  // as seen by whoever printed it
  double time = 0;       // seconds
  std::vector<uint8_t> bytes;
};

class TsharkReader {
 public:
  TsharkReader() : text2pcap_(peers::findProgram("text2pcap")), tshark_(peers::findProgram("tshark")) {}
  /// Empty when both tools are there; else what is missing.
  std::string missing() const {
    if (text2pcap_.empty()) return "text2pcap not installed (wireshark-common)";
    if (tshark_.empty()) return "tshark not installed";
    return std::string();
  }

  /// One map per datagram: field name -> tshark's value ("" when the field is absent). Fails
  /// (empty result, `error` set) when a tool fails.
  std::vector<std::map<std::string, std::string>> read(const std::vector<Datagram>& datagrams,
                                                       const std::vector<std::string>& fields,
                                                       std::string& error) const {
    peers::TempDir dir;
    std::ostringstream dump;
    dump.setf(std::ios::fixed);
    dump.precision(6);
    for (const Datagram& d : datagrams) {
      dump << (d.inbound ? "<" : ">") << " " << d.time << " ";
      for (uint8_t octet : d.bytes) {
        static const char digits[] = "0123456789abcdef";
        dump << digits[octet >> 4] << digits[octet & 15];
      }
      dump << "\n";
    }
    dir.write("dump.txt", dump.str());
    const std::string capture = dir.path() + "/bfcp.pcapng";
    std::string out, err;
    if (peers::runTool({text2pcap_, "-q", "-r",
                        "^(?<dir>[<>])\\s(?<time>\\d+\\.\\d+)\\s(?<data>[0-9a-fA-F]+)$", "-t",
                        "%s.%f", "-u", "5070,5070", dir.path() + "/dump.txt", capture},
                       "", out, &err) != 0) {
      error = "text2pcap failed: " + err;
      return {};
    }
    std::vector<std::string> argv = {tshark_, "-r", capture, "-d", "udp.port==5070,bfcp", "-T",
                                     "fields", "-E", "separator=/t", "-E", "occurrence=a",
                                     "-E", "aggregator=,"};
    for (const std::string& f : fields) {
      argv.push_back("-e");
      argv.push_back(f);
    }
    if (peers::runTool(argv, "", out, &err) != 0) {
      error = "tshark failed: " + err;
      return {};
    }
    std::vector<std::map<std::string, std::string>> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find('\t') == std::string::npos && fields.size() > 1) continue;
      std::map<std::string, std::string> row;
      size_t start = 0;
      for (const std::string& f : fields) {
        const size_t tab = line.find('\t', start);
        row[f] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        start = tab == std::string::npos ? line.size() : tab + 1;
      }
      rows.push_back(row);
    }
    if (rows.size() != datagrams.size()) error = "tshark read " + std::to_string(rows.size()) +
                                                 " of " + std::to_string(datagrams.size()) + " datagrams";
    return rows;
  }

 private:
  std::string text2pcap_;
  std::string tshark_;
};

}  // namespace bfcptest
