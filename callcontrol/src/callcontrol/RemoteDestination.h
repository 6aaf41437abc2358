#pragma once
// A named number that calls can be extended to in the remote-device mode.

#include <memory>
#include <string>

namespace nuv {
namespace ecc {

class RemoteDestination {
 public:
  virtual std::string getName() = 0;
  virtual std::string getNumber() = 0;
  /// Name="<name>", Number="<number>"
  virtual std::string toString() = 0;
  virtual ~RemoteDestination() {}

  /// A new destination; empty when the number is empty (an empty name is allowed).
  static std::shared_ptr<RemoteDestination> create(const std::string& name,
                                                   const std::string& number);
};

}  // namespace ecc
}  // namespace nuv
