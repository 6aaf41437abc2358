#pragma once
// Which protocols a file is fetched with, and in what order.
// The numbers are part of the interface and are never renumbered; toString gives the name
// that logs show and the browser receives.

#include <string>

namespace nuv {
namespace ecc {

class FileRetrievalProtocolEnum {
 public:
  enum FileRetrievalProtocol {
    eHttpThenTftp = 0,
    eHttpOnly = 1,
    eTftpOnly = 2,
  };

  /// The value's name; "" for a value outside the enumeration.
  static std::string toString(FileRetrievalProtocol value);
};

}  // namespace ecc
}  // namespace nuv
