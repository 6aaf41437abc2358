#pragma once
// The model descriptions that classify device records. They are configuration data: the
// entries shipped here are neutral placeholders in the counts the server's catalogue has
// (11 soft clients; 103 desk-phone exclusions = 1 personal communicator + the 11 soft clients
// + 91 other devices), and a deployment replaces them with its own catalogue's names:
//  - soft clients: the descriptions under which the call-control server lists the desktop
//    soft-client framework, the two virtual-desktop thin clients, the tablet client and the
//    two phone clients;
//  - desk-phone exclusions: the personal-communicator soft client, the soft clients above
//    and every other device that is not a desk phone (gateways, adapters, bridges, room
//    systems, expansion modules, generic SIP devices, mobile clients, the CTI remote device).
// Thread-safe; a replacement applies to every later classification.

#include <string>
#include <vector>

namespace nuv {
namespace ecc {

class PhoneModelLists {
 public:
  static bool isSoftClientDescription(const std::string& description);
  static bool isExcludedFromDeskPhones(const std::string& description);

  static std::vector<std::string> softClientDescriptions();
  /// Every exclusion in order: the personal communicator, the soft clients, the other devices.
  static std::vector<std::string> deskPhoneExclusions();
  static std::string personalCommunicatorDescription();
  static std::vector<std::string> otherNonDeskPhoneDescriptions();

  /// Replace a list (for deployments whose server catalogue names devices differently).
  /// The soft-client entries stay part of the exclusion list.
  static void setSoftClientDescriptions(const std::vector<std::string>& descriptions);
  static void setPersonalCommunicatorDescription(const std::string& description);
  static void setOtherNonDeskPhoneDescriptions(const std::vector<std::string>& descriptions);
};

}  // namespace ecc
}  // namespace nuv
