/*
 * Serves localised texts by locale and key. Both functions reach the shared map through
 * getStringsForLocale, which returns its copy before the lock is released.
 */
#include "host/ResStringCache.h"

#include <memory>
#include <mutex>

#include "host/ResStringMap.h"
#include "host/StringUtil.h"

namespace rivez {

ResStrings ResStringCache::getStringsForLocale(const std::wstring& locale) {
  // Built on first use under the lock; never changed afterwards.
  static std::recursive_mutex mutex;
  static std::shared_ptr<ResStringMap> map;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!map) map = std::make_shared<ResStringMap>();
  return map->getStrings(locale);
}

bool ResStringCache::getText(std::string_view key, const std::wstring& locale, std::string& out) {
  // The copy needs a name: find returns a pointer into it, which would dangle after this statement
  // if the set were a temporary.
  const ResStrings strings = getStringsForLocale(locale);
  const std::wstring* text = strings.find(key);
  if (text == nullptr) return false;
  out = StringUtil::wcsToUtf8(*text);
  return true;
}

}  // namespace rivez
