#pragma once
// The address of a call-control server as the page or a configuration gives it, checked before
// it becomes the authority of a URL. Only three forms are servers:
//   - a host name: dot-separated labels of 1 to 63 letters, digits, '-' (not first or last in
//     a label) and '_' (some networks use it), 253 characters at most;
//   - an IPv4 address in dotted-quad form ("192.0.2.10"); a name whose last label is all
//     digits must be one;
//   - an IPv6 address in brackets ("[fd00::1]"), without a zone.
// Anything else is refused: pasted into a URL, "127.0.0.1:41443/x?" would reach another port
// and path than the service's, and "a@b" another host. The port and path always come from the
// service being asked.

#include <string>
#include <string_view>

namespace nuv {
namespace ecc {

class ServerAddress {
 public:
  /// True when the address is one of the three forms.
  static bool isValid(std::string_view address);

  /// Why the address is refused, in a few words; empty when it is valid.
  static std::string problem(std::string_view address);

  /// The log line that refuses the address, naming it and why; empty when it is valid.
  static std::string refusal(const std::string& address);

  /// isValid, with the refusal as an error line in the configuration log.
  static bool accept(const std::string& address);

  /// scheme + "://" + address + rest (rest holds the port and path, ":8443/service" or
  /// "/file"); the empty text, with an error line in the configuration log naming the address
  /// and the problem, when the address is refused.
  static std::string url(const char* scheme, const std::string& address, const std::string& rest);
};

}  // namespace ecc
}  // namespace nuv
