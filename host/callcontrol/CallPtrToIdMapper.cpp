#include "host/callcontrol/CallPtrToIdMapper.h"

#include <algorithm>

namespace rivez {

int CallPtrToIdMapper::find(const CallPtr& call) const {
  for (const auto& entry : entries_)
    if (entry.second.get() == call.get()) return entry.first;
  return -1;
}

void CallPtrToIdMapper::addCall(const CallPtr& call) {
  if (!call) return;
  Lock lock(&mutex_);
  if (find(call) != -1) return;
  entries_.emplace_back(++lastId_, call);
}

int CallPtrToIdMapper::getIdByCall(const CallPtr& call) {
  if (!call) return -1;
  Lock lock(&mutex_);
  return find(call);
}

CallPtrToIdMapper::CallPtr CallPtrToIdMapper::getCallById(int id) {
  Lock lock(&mutex_);
  for (const auto& entry : entries_)
    if (entry.first == id) return entry.second;
  return nullptr;
}

void CallPtrToIdMapper::removeCall(const CallPtr& call) {
  Lock lock(&mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.second.get() == call.get(); }),
                 entries_.end());
}

std::vector<int> CallPtrToIdMapper::getCallIds() {
  Lock lock(&mutex_);
  std::vector<int> ids;
  for (const auto& entry : entries_) ids.push_back(entry.first);
  return ids;
}

std::vector<CallPtrToIdMapper::Entry> CallPtrToIdMapper::getCallEntries() {
  Lock lock(&mutex_);
  return entries_;
}

void CallPtrToIdMapper::clear() {
  Lock lock(&mutex_);
  entries_.clear();
}

}  // namespace rivez
