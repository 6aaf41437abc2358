/*
 * Keeps delivery and removal of listeners in step through one mutex and a delivery count per
 * record. forEach copies the record pointers, then claims each record under the lock and calls its
 * listener unlocked. remove clears the record's listener, which stops new claims, and waits for
 * those of other threads to end.
 */
#include "cti/deskphoneprovider/DPListenerRegistry.h"

#include <algorithm>
#include <vector>

namespace {
// The records this thread is delivering to, innermost last: a removal from inside a callback
// must not wait for the calls of its own thread.
thread_local std::vector<const void*> t_delivering;
}  // namespace

void DPListenerRegistry::add(IDPProviderEvent* listener) {
  if (listener == nullptr) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_records.find(listener) == m_records.end()) m_records[listener] = std::make_shared<Record>(listener);
}

void DPListenerRegistry::remove(IDPProviderEvent* listener) {
  if (listener == nullptr) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  auto it = m_records.find(listener);
  if (it == m_records.end()) return;
  // This reference keeps the record alive after the erase, since the wait below still reads its
  // count.
  std::shared_ptr<Record> record = it->second;
  m_records.erase(it);
  record->listener = nullptr;
  // With nested deliveries one record can be on this thread's stack twice: own is then 2, and the
  // wait ends once deliveries has fallen to 2.
  const int own = static_cast<int>(std::count(t_delivering.begin(), t_delivering.end(), record.get()));
  m_idle.wait(lock, [&] { return record->deliveries <= own; });
}

void DPListenerRegistry::forEach(const std::function<void(IDPProviderEvent*)>& deliver) {
  std::vector<std::shared_ptr<Record>> records;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    records.reserve(m_records.size());
    for (auto& entry : m_records) records.push_back(entry.second);
  }
  for (auto& record : records) {
    IDPProviderEvent* listener;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      listener = record->listener;
      if (listener == nullptr) continue;
      ++record->deliveries;
    }
    t_delivering.push_back(record.get());
    // The destructor gives the claim back even when deliver throws; otherwise a later remove would
    // wait for ever.
    struct Done {
      DPListenerRegistry* self;
      Record* record;
      ~Done() {
        t_delivering.pop_back();
        {
          std::lock_guard<std::mutex> lock(self->m_mutex);
          --record->deliveries;
        }
        self->m_idle.notify_all();
      }
    } done{this, record.get()};
    deliver(listener);
  }
}

int DPListenerRegistry::count() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_records.size());
}
