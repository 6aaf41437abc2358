#pragma once
// Snapshot of one conference participant.

#include <string>

namespace nuv {
namespace ecc {

class CC_ParticipantInfo {
 public:
  virtual ~CC_ParticipantInfo() {}
  virtual std::string getName() = 0;
  virtual std::string getNumber() = 0;
  virtual std::string getTranslatedNumber() = 0;
  virtual std::string getUri() = 0;
  virtual std::string getParticipantId() = 0;
};

}  // namespace ecc
}  // namespace nuv
