#include "config/ServerAddress.h"

#include <arpa/inet.h>

#include "config/ConfigLog.h"

namespace nuv {
namespace ecc {

namespace {

constexpr size_t kMaxNameLength = 253;
constexpr size_t kMaxLabelLength = 63;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character as a log line shows it: printable ASCII in quotes, any other byte in hex.
std::string shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

bool isIpv4(const std::string& text) {
  in_addr address;
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool isIpv6(const std::string& text) {
  in6_addr address;
  return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

// The problem of a text that is neither bracketed nor holds a colon: a host name or an IPv4
// address.
std::string nameProblem(std::string_view name) {
  if (name.size() > kMaxNameLength) return "longer than 253 characters";
  std::string_view last;
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find('.', start);
    const std::string_view label =
        name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty()) return "an empty label (two dots, or a dot at either end)";
    if (label.size() > kMaxLabelLength) return "a label longer than 63 characters";
    for (char c : label)
      if (!isLetter(c) && !isDigit(c) && c != '-' && c != '_')
        return "the character " + shown(c) +
               " (a host name holds letters, digits, '-' and '_'; a port or path does not "
               "belong in a server address)";
    if (label.front() == '-' || label.back() == '-') return "a label that begins or ends with '-'";
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  bool numeric = true;
  for (char c : last) numeric = numeric && isDigit(c);
  if (numeric && !isIpv4(std::string(name))) return "not an IPv4 address (four numbers of 0 to 255)";
  return std::string();
}

}  // namespace

bool ServerAddress::isValid(std::string_view address) { return problem(address).empty(); }

std::string ServerAddress::problem(std::string_view address) {
  if (address.empty()) return "no address";
  if (address.front() == '[') {
    if (address.size() < 2 || address.back() != ']' ||
        !isIpv6(std::string(address.substr(1, address.size() - 2))))
      return "not an IPv6 address in brackets (and nothing after them)";
    return std::string();
  }
  if (address.find(':') != std::string_view::npos) {
    return isIpv6(std::string(address)) ? "an IPv6 address must be written in brackets"
                                        : "a port or other URL part does not belong in a server address";
  }
  return nameProblem(address);
}

std::string ServerAddress::refusal(const std::string& address) {
  const std::string why = problem(address);
  if (why.empty()) return why;
  return "Server address [" + address + "] refused: " + why +
         "; a server is a host name, an IPv4 address or an IPv6 address in brackets";
}

bool ServerAddress::accept(const std::string& address) {
  const std::string line = refusal(address);
  if (line.empty()) return true;
  NUV_LOG(configLogger(), NUVLogLevel_Error, line);
  return false;
}

std::string ServerAddress::url(const char* scheme, const std::string& address, const std::string& rest) {
  if (!accept(address)) return std::string();
  return std::string(scheme) + "://" + address + rest;
}

}  // namespace ecc
}  // namespace nuv
