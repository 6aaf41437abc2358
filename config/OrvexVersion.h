#pragma once
// Per call-control server: the release's version text, the desk-phone control (Quoz)
// protocol version that goes with it, and whether the release offers the user data service
// (Wexa, from release 8.5 on).
//
// One process-wide cache, guarded by its own mutex: the manager's authentication and the
// desk-phone control provider use it from different threads. Entries are never removed.

#include <string>

namespace nuv {
namespace ecc {

struct OrvexVersionData {
  std::string version;
  unsigned quozVersion = 0;
  bool wexaSupported = false;
};

class OrvexVersion {
 public:
  /// Records a version text; the Quoz version is derived from it.
  static void addVersion(const std::string& server, const std::string& version);
  /// Records a Quoz version; the text is derived (nothing is recorded without a known text).
  static void addQuozVersion(const std::string& server, unsigned quozVersion);
  /// The common step: nothing for an empty server or text or a Quoz version of 0, nor when the
  /// server's stored Quoz version or text equals the new one.
  static void addVersion(const std::string& server, const std::string& version, unsigned quozVersion);

  /// False when the server is unknown.
  static bool getOrvexVersionData(const std::string& server, OrvexVersionData& out);
  /// Unknown server: `out` empty, false.
  static bool getVersion(const std::string& server, std::string& out);
  /// Unknown server: `out` 0, false.
  static bool getQuozVersion(const std::string& server, unsigned& out);
  /// The stored flag; true for a server not yet recorded.
  static bool serverSupportWEXA(const std::string& server);

  /// 0 for equal texts, 1 when `a` is later, -1 when earlier (numbers compared component by
  /// component; equal numbers with fewer components count as earlier).
  static int compareVersions(const std::string& a, const std::string& b);
  /// The text of a known Quoz version; "9.0" above the newest; "" otherwise.
  static void convertQuozVersionToOrvexVersion(unsigned quozVersion, std::string& out);
  /// The Quoz version of the newest release not later than `version` (0x80000 below the
  /// oldest); returns the result of the last comparison made.
  static int convertOrvexVersionToQuozVersion(const std::string& version, unsigned& out);

  /// Forgets every server, for tests.
  static void clearForTesting();
};

}  // namespace ecc
}  // namespace nuv
