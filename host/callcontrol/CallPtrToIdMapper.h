#pragma once
// The wrapper's call-id table: each call (identified by the address of its CC_Call object) gets
// the next id, 1, 2, 3, ..., never reused while the table lives, not even after clear(). The
// table holds a strong reference to each call. Thread-safe.

#include <memory>
#include <utility>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/common/thread/Mutex.h"

namespace rivez {

class CallPtrToIdMapper {
 public:
  using CallPtr = std::shared_ptr<nuv::ecc::CC_Call>;
  using Entry = std::pair<int, CallPtr>;

  /// Gives the call the next id unless it has one.
  void addCall(const CallPtr& call);
  /// The call's id, -1 when it has none.
  int getIdByCall(const CallPtr& call);
  /// Empty when no call has the id.
  CallPtr getCallById(int id);
  void removeCall(const CallPtr& call);
  /// Ascending.
  std::vector<int> getCallIds();
  std::vector<Entry> getCallEntries();
  /// Forgets every call; the ids handed out stay used.
  void clear();

 private:
  int find(const CallPtr& call) const;

  Mutex mutex_;
  std::vector<Entry> entries_;  // ascending by id: ids only grow
  int lastId_ = 0;
};

}  // namespace rivez
