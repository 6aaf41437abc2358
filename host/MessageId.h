#pragma once
// Ids of outbound messages: random version-4 UUIDs in canonical lower-case form.

#include <string>

namespace rivez {

class MessageId {
 public:
  /// A new id; safe to call from any thread.
  static std::string getNext();
};

}  // namespace rivez
