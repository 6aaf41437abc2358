#pragma once
// The sites the user chose to "Always Allow": one preferences key "AlwaysAllow_<host>" per host,
// exactly as the page reported it (no case folding), holding true. The preferences file is
// re-read on every lookup, so a site allowed by another running instance is seen at once.
// Thread-safe; callers may hold their own lock (order: client manager, then this).

#include <string>

namespace rivez {

class ILog;

class ClientAuthWhitelist {
 public:
  ClientAuthWhitelist() = delete;

  /// False for the empty host, whatever is stored.
  static bool isSiteWhitelisted(const std::wstring& site, ILog* log);
  /// Writes nothing when the host is listed already or is empty.
  static void whitelistSite(const std::wstring& site, ILog* log);
  /// Writes nothing when the host is not listed.
  static void unWhitelistSite(const std::wstring& site, ILog* log);

  /// The preferences key of a host.
  static std::string keyFor(const std::wstring& site);
};

}  // namespace rivez
