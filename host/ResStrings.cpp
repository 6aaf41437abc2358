/*
 * Ties key names to fields by position: keys() fixes the order and find() repeats it with
 * pointers.
 */
#include "host/ResStrings.h"

namespace rivez {

const std::array<const char*, 10>& ResStrings::keys() {
  static const std::array<const char*, 10> names = {
      "title", "message",       "genericMessage", "additionalInfo", "deny",
      "allow", "alwaysAllow",   "promptEndCall",  "yes",            "no"};
  return names;
}

const std::wstring* ResStrings::find(std::string_view key) const {
  // Must follow the order of keys(). The assertion below catches a wrong count, not two swapped
  // entries, which would return the wrong text.
  const std::wstring* fields[] = {&title, &message,     &genericMessage, &additionalInfo, &deny,
                                  &allow, &alwaysAllow, &promptEndCall,  &yes,            &no};
  static_assert(sizeof(fields) / sizeof(fields[0]) == 10, "one pointer per key");
  for (size_t i = 0; i < keys().size(); ++i) {
    if (key == keys()[i]) return fields[i];
  }
  return nullptr;
}

}  // namespace rivez
