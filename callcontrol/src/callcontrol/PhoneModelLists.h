#pragma once
// The model descriptions that classify device records. They are configuration data: the names
// under which the call-control server lists its devices, so each deployment brings its own.
//  - soft clients: the descriptions under which the call-control server lists the desktop
//    soft-client framework, the two virtual-desktop thin clients, the tablet client and the
//    two phone clients;
//  - desk-phone exclusions: the personal-communicator soft client, the soft clients above
//    and every other device that is not a desk phone (gateways, adapters, bridges, room
//    systems, expansion modules, generic SIP devices, mobile clients, the CTI remote device).
//
// Where they come from: the files "soft-client-models" and "desk-phone-exclusions" in the
// program's configuration folder ($XDG_CONFIG_HOME/sprocall, else ~/.config/sprocall), read
// when the lists are first used and again by reload(). Each file is UTF-8 text with one model
// description a line; blank lines and lines starting with "#" are skipped, spaces around a
// name are dropped. The exclusion file lists every non-desk-phone model besides the soft
// clients (the personal communicator included): the soft clients always count as excluded.
// Without a file the built-in list applies: neutral placeholders in the counts the server's
// catalogue has (11 soft clients; 103 desk-phone exclusions = 1 personal communicator + the
// 11 soft clients + 91 other devices), which match no real device. A commented example of the
// soft-client file is config/examples/soft-client-models.
//
// The first description that isSoftClientDescription does not find is logged once (again
// only after reload()), naming the soft-client file, whether it was read or missing, and what
// it must hold: without a match a softphone connect that names no device fails and soft
// clients are taken for desk phones, and the log would not say why.
//
// Thread-safe; a replacement applies to every later classification.

#include <string>
#include <string_view>
#include <vector>

namespace nuv {
namespace ecc {

class PhoneModelLists {
 public:
  static bool isSoftClientDescription(const std::string& description);
  static bool isExcludedFromDeskPhones(const std::string& description);

  static std::vector<std::string> softClientDescriptions();
  /// Every exclusion in order: the personal communicator (when there is one), the soft
  /// clients, the other devices.
  static std::vector<std::string> deskPhoneExclusions();
  /// Empty when the exclusion list came from a file.
  static std::string personalCommunicatorDescription();
  static std::vector<std::string> otherNonDeskPhoneDescriptions();

  /// Replace a list (for deployments whose server catalogue names devices differently).
  /// The soft-client entries stay part of the exclusion list.
  static void setSoftClientDescriptions(const std::vector<std::string>& descriptions);
  static void setPersonalCommunicatorDescription(const std::string& description);
  static void setOtherNonDeskPhoneDescriptions(const std::vector<std::string>& descriptions);

  /// Reads both lists again from the configuration folder; a list without its file goes back
  /// to the built-in one, and so does one whose file cannot be read (logged).
  static void reload();
  static std::string softClientFile();
  static std::string deskPhoneExclusionFile();

  /// One line of a list file that was skipped, and why.
  struct Problem {
    int line;            // 1-based
    std::string reason;  // "not UTF-8", "control character"
  };
  /// The names of a list file's text, in order, each once. Lines that are not valid UTF-8 or
  /// hold control characters are skipped and reported in `problems`.
  static std::vector<std::string> parseList(std::string_view text, std::vector<Problem>& problems);
};

}  // namespace ecc
}  // namespace nuv
