#pragma once
// One phone device of a user's device list.

#include <string>

namespace nuv {
namespace ecc {

struct DeviceInfo {
  DeviceInfo() = default;
  DeviceInfo(std::string name_, std::string description_, std::string model_)
      : name(std::move(name_)), description(std::move(description_)), model(std::move(model_)) {}

  std::string name;
  std::string description;
  std::string model;
};

inline bool operator==(const DeviceInfo& a, const DeviceInfo& b) {
  return a.name == b.name && a.description == b.description && a.model == b.model;
}

}  // namespace ecc
}  // namespace nuv
