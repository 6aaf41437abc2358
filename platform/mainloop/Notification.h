#pragma once
// One notification of the in-process notification centre: a name, an optional sender object
// and a dictionary of user information. Values are whatever the poster puts in (a pointer, an
// int, a string); observers take them out with std::any_cast. A notification is delivered
// synchronously, so pointers in it need only be valid while post() runs.

#include <any>
#include <map>
#include <string>

namespace nuv {

struct Notification {
  std::string name;
  const void* object = nullptr;
  std::map<std::string, std::any> userInfo;

  /// The value under key if it holds a T; otherwise fallback.
  template <typename T>
  T value(const std::string& key, T fallback = T()) const {
    auto it = userInfo.find(key);
    if (it == userInfo.end()) return fallback;
    if (const T* v = std::any_cast<T>(&it->second)) return *v;
    return fallback;
  }
};

}  // namespace nuv
