/*
 * Keeps allowed sites as boolean preferences, one per host. A process-wide mutex covers each
 * lookup and each check-then-write pair, so two threads cannot interleave them.
 */
#include "host/ClientAuthWhitelist.h"

#include "host/ILog.h"
#include "host/StringUtil.h"
#include "platform/base/Mutex.h"
#include "platform/base/ScopedLock.h"
#include "platform/prefs/Preferences.h"

namespace rivez {

namespace {

nuv::Mutex& whitelistMutex() {
  static nuv::Mutex mutex;
  return mutex;
}

}  // namespace

// The host is converted to UTF-8 and not normalised: "example.com" gives
// "AlwaysAllow_example.com", while "Example.com" has a separate key.
std::string ClientAuthWhitelist::keyFor(const std::wstring& site) {
  return "AlwaysAllow_" + StringUtil::wcsToUtf8(site);
}

bool ClientAuthWhitelist::isSiteWhitelisted(const std::wstring& site, ILog*) {
  if (site.empty()) return false;
  nuv::ScopedLock lock(whitelistMutex());
  return nuv::Preferences().getBool(keyFor(site));
}

void ClientAuthWhitelist::whitelistSite(const std::wstring& site, ILog* log) {
  if (site.empty()) return;
  nuv::ScopedLock lock(whitelistMutex());
  // Takes the mutex a second time on this thread, so the mutex must be re-entrant.
  if (isSiteWhitelisted(site, log)) return;
  if (!nuv::Preferences().setBool(keyFor(site), true))
    say(log, "Unable to store the whitelist in [" + nuv::Preferences::defaultPath() + "]");
}

void ClientAuthWhitelist::unWhitelistSite(const std::wstring& site, ILog* log) {
  nuv::ScopedLock lock(whitelistMutex());
  // Also covers the empty host, which is never reported as listed.
  if (!isSiteWhitelisted(site, log)) return;
  if (!nuv::Preferences().remove(keyFor(site)))
    say(log, "Unable to store the whitelist in [" + nuv::Preferences::defaultPath() + "]");
}

}  // namespace rivez
