#pragma once
// One party of a desk-phone call as the call hands it out: read-only.

#include <string>

#include "cti/deskphoneprovider/IDPBase.h"

class IDPParticipant : public IDPBase {
 public:
  /// The party's name (UTF-8), or "Private" when the name is not to be shown.
  virtual std::string GetName() = 0;
  /// The party's number, or the empty text when the number is not to be shown.
  virtual std::string GetNumber() = 0;
  /// An identifier unique among the participants of the process.
  virtual int GetUID() = 0;
};
