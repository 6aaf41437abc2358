#pragma once
// What call control reads of a desk phone's device configuration: the video capability and
// the call-control servers. The record never reports an incomplete configuration; only text
// that is not an XML document with a <device> root fails.

#include <string>
#include <vector>

namespace nuv {
namespace ecc {

class DeskphoneConfig {
 public:
  DeskphoneConfig();
  ~DeskphoneConfig();

  /// Video off, no servers.
  void init();
  /// Resets and parses `xml` (declared ISO-8859-1); false for an empty text, a text that is
  /// not XML, or a root other than <device>. Never throws.
  bool parse(const std::string& xml);

  bool isVideoEnabled() const { return videoEnabled_; }
  std::vector<std::string> getCorvaneAddresses() const { return corvaneAddresses_; }

 private:
  bool videoEnabled_ = false;
  std::vector<std::string> corvaneAddresses_;
};

}  // namespace ecc
}  // namespace nuv
