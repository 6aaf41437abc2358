// The scripted stack API (see FakeStack.h): the fake's state and its "CCAPP Task" thread.

#include "softphonewrapper/tests/fakes/FakeStack.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sipstack/ccapp/ccapi_host.h"

namespace fakestack {

// Holds the fake's state under two locks: mutex guards the records, requests, results and
// snapshots, while queueMutex guards the queue and its two flags. No function here holds both at
// once. Neither lock is recursive, so code that holds mutex must use the fields directly and not
// call another FakeStack method that locks it.
struct FakeStack::Impl {
  std::mutex mutex;
  DeviceRecord device;
  std::map<uint16_t, LineRecord> lines;
  std::map<cc_call_handle_t, CallRecord> calls;
  std::deque<FeatureRecord> features;        // deque: stable addresses
  std::deque<CallServerRecord> callServers;
  // The live references. A pointer handed in from outside is looked up here before it is
  // dereferenced.
  std::set<Snapshot*> snapshots;
  std::vector<std::string> requests;
  std::map<std::string, int> results;
  // Zero means that no handle has been preset.
  cc_call_handle_t nextCallHandle = 0;
  uint16_t nextCallId = 1;
  std::vector<YoxaRecord> yoxaEvents;

  // The task.
  std::mutex queueMutex;
  std::condition_variable queueChanged;
  std::deque<std::function<void()>> queue;
  bool running = false;  // an item is being run
  bool stopping = false;
  std::thread task;

  // Starts the thread in the constructor's body, when the mutex, condition and queue it uses are
  // already built.
  Impl() {
    task = std::thread([this] {
      pthread_setname_np(pthread_self(), "CCAPP Task");
      std::unique_lock<std::mutex> lock(queueMutex);
      for (;;) {
        queueChanged.wait(lock, [this] { return stopping || !queue.empty(); });
        // The thread ends only when the queue is empty, so work posted before the stop still runs.
        if (queue.empty()) return;
        std::function<void()> work = std::move(queue.front());
        queue.pop_front();
        // Set under the same lock that removed the item. Otherwise drain() could see an empty
        // queue and an idle task just before the work starts.
        running = true;
        // The work runs unlocked so that it, or a listener it calls, can post further events;
        // post() takes this same mutex.
        lock.unlock();
        work();
        lock.lock();
        running = false;
        // Wakes drain(), which waits on the same condition for the queue to be empty and the task
        // idle.
        queueChanged.notify_all();
      }
    });
  }

  ~Impl() {
    {
      // The flag changes under the lock so that the task cannot miss it between testing its
      // condition and going to sleep. The scope ends before the join because the task needs the
      // lock to finish.
      std::lock_guard<std::mutex> lock(queueMutex);
      stopping = true;
    }
    queueChanged.notify_all();
    // Must come before the deletes, since remaining work may still create or release snapshots.
    task.join();
    for (Snapshot* snapshot : snapshots) delete snapshot;
  }
};

FakeStack::FakeStack() : impl_(std::make_shared<Impl>()) {}

FakeStack& FakeStack::get() {
  // Never destroyed: the stack's functions may be reached late in the process's exit.
  static FakeStack* fake = new FakeStack();
  return *fake;
}

// Draining comes first, so that no posted event runs against half-cleared records or calls a hook
// that has just been removed. Because of drain(), this must not be called from work on the task
// itself.
void FakeStack::reset() {
  drain();
  onServiceStart = nullptr;
  onServiceStop = nullptr;
  onConfigResponse = nullptr;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->device = DeviceRecord();
  impl_->lines.clear();
  impl_->calls.clear();
  impl_->features.clear();
  impl_->callServers.clear();
  // Deletes the snapshots whatever their counts are, so a reference taken before reset() must not
  // be used after it.
  for (Snapshot* snapshot : impl_->snapshots) delete snapshot;
  impl_->snapshots.clear();
  impl_->requests.clear();
  impl_->results.clear();
  impl_->nextCallHandle = 0;
  impl_->nextCallId = 1;
  impl_->yoxaEvents.clear();
}

// ---- records ----

void FakeStack::setDevice(const DeviceRecord& device) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->device = device;
}

DeviceRecord FakeStack::device() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->device;
}

// Stores the record under its own id, so setting the same id again replaces all of it. Snapshots
// made earlier keep their copy of the old values.
void FakeStack::setLine(const LineRecord& line) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->lines[line.id] = line;
}

void FakeStack::removeLine(uint16_t id) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->lines.erase(id);
}

void FakeStack::setCall(const CallRecord& call) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->calls[call.handle] = call;
}

void FakeStack::removeCall(cc_call_handle_t handle) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->calls.erase(handle);
}

bool FakeStack::hasCall(cc_call_handle_t handle) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->calls.count(handle) != 0;
}

// An unknown handle gives a default record, whose own handle is 0; hasCall() tells the two cases
// apart directly.
CallRecord FakeStack::call(cc_call_handle_t handle) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->calls.find(handle);
  return found == impl_->calls.end() ? CallRecord() : found->second;
}

void FakeStack::addFeature(const FeatureRecord& feature) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->features.push_back(feature);
}

void FakeStack::addCallServer(const CallServerRecord& server) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->callServers.push_back(server);
}

// Returns the live record, or null past the end. The pointer outlives the lock, so changes made
// through it are not guarded, and it stays valid until reset() clears the deque.
FeatureRecord* FakeStack::feature(size_t index) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return index < impl_->features.size() ? &impl_->features[index] : nullptr;
}

CallServerRecord* FakeStack::callServer(size_t index) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return index < impl_->callServers.size() ? &impl_->callServers[index] : nullptr;
}

// ---- requests ----

void FakeStack::log(const std::string& request) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->requests.push_back(request);
}

std::vector<std::string> FakeStack::requests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

void FakeStack::clearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->requests.clear();
}

// Compares just the first prefix.size() characters, and a request shorter than the prefix does not
// match. Including the bracket, as in "answerCall(", keeps out longer names that start the same
// way; an empty prefix counts every request.
int FakeStack::count(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<int>(std::count_if(impl_->requests.begin(), impl_->requests.end(), [&](const std::string& r) {
    return r.compare(0, prefix.size(), prefix) == 0;
  }));
}

// Needs the whole text to be equal, arguments included, unlike count().
bool FakeStack::requested(const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::find(impl_->requests.begin(), impl_->requests.end(), text) != impl_->requests.end();
}

void FakeStack::setResult(const std::string& function, int value) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->results[function] = value;
}

int FakeStack::result(const std::string& function) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->results.find(function);
  return found == impl_->results.end() ? 0 : found->second;
}

void FakeStack::setNextCallHandle(cc_call_handle_t handle) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->nextCallHandle = handle;
  impl_->nextCallId = static_cast<uint16_t>(handle & 0xFFFF);
}

cc_call_handle_t FakeStack::createCall(uint16_t line) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Refusal is tested first, so a preset handle is not used up by a refused call. The map is read
  // directly because result() would lock the mutex again, and count() avoids adding an entry just
  // by looking.
  if (impl_->results.count("refuseCreateCall") && impl_->results["refuseCreateCall"] != 0) return 0;
  if (impl_->nextCallHandle != 0) {
    const cc_call_handle_t handle = impl_->nextCallHandle;
    impl_->nextCallHandle = 0;
    return handle;
  }
  return handleOf(line, impl_->nextCallId++);
}

void FakeStack::recordYoxaEvent(const YoxaRecord& record) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->yoxaEvents.push_back(record);
}

std::vector<YoxaRecord> FakeStack::yoxaEvents() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->yoxaEvents;
}

// ---- snapshots ----

int FakeStack::liveSnapshots() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return static_cast<int>(impl_->snapshots.size());
}

// Compares the address with the table and does not read through it, so an unknown reference gives
// null. The result is used after the lock is gone, so the caller must hold a reference for as long
// as it needs the snapshot.
FakeStack::Snapshot* FakeStack::find(const void* ref) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Snapshot* snapshot = static_cast<Snapshot*>(const_cast<void*>(ref));
  return impl_->snapshots.count(snapshot) ? snapshot : nullptr;
}

void FakeStack::retain(const void* ref) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Snapshot* snapshot = static_cast<Snapshot*>(const_cast<void*>(ref));
  if (impl_->snapshots.count(snapshot)) ++snapshot->refs;
}

// Drops one reference and deletes the snapshot with the last. After one retain() the count is 2:
// the first release leaves 1, the second erases the entry and frees it. Erasing it makes a further
// release of that reference find nothing and return.
void FakeStack::release(const void* ref) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Snapshot* snapshot = static_cast<Snapshot*>(const_cast<void*>(ref));
  if (!impl_->snapshots.count(snapshot)) return;
  if (--snapshot->refs > 0) return;
  impl_->snapshots.erase(snapshot);
  delete snapshot;
}

// Copies the record as it is now, so later changes do not show in the snapshot. The count starts
// at 1, and that reference belongs to the caller, who must release it.
void* FakeStack::makeDeviceSnapshot() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Snapshot* snapshot = new Snapshot(Snapshot::kDevice);
  snapshot->device = impl_->device;
  impl_->snapshots.insert(snapshot);
  return snapshot;
}

// An unknown line gives null and registers nothing, so there is nothing to release in that case.
void* FakeStack::makeLineSnapshot(uint16_t id) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->lines.find(id);
  if (found == impl_->lines.end()) return nullptr;
  Snapshot* snapshot = new Snapshot(Snapshot::kLine);
  snapshot->line = found->second;
  impl_->snapshots.insert(snapshot);
  return snapshot;
}

void* FakeStack::makeCallSnapshot(cc_call_handle_t handle) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->calls.find(handle);
  if (found == impl_->calls.end()) return nullptr;
  Snapshot* snapshot = new Snapshot(Snapshot::kCall);
  snapshot->call = found->second;
  impl_->snapshots.insert(snapshot);
  return snapshot;
}

cc_yoxainfo_ref_t FakeStack::makeYoxaSnapshot(const YoxaRecord& record) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Snapshot* snapshot = new Snapshot(Snapshot::kYoxa);
  snapshot->yoxa = record;
  impl_->snapshots.insert(snapshot);
  return reinterpret_cast<cc_yoxainfo_ref_t>(snapshot);
}

std::vector<cc_call_handle_t> FakeStack::callHandles(int line) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<cc_call_handle_t> handles;
  for (const auto& entry : impl_->calls) {
    if (line < 0 || static_cast<int>((entry.first >> 16) & 0xFFF) == line) handles.push_back(entry.first);
  }
  return handles;
}

std::vector<uint16_t> FakeStack::lineIds() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<std::pair<int, uint16_t>> byButton;
  for (const auto& entry : impl_->lines) byButton.emplace_back(entry.second.button, entry.first);
  std::sort(byButton.begin(), byButton.end());
  std::vector<uint16_t> ids;
  for (const auto& entry : byButton) ids.push_back(entry.second);
  return ids;
}

std::vector<void*> FakeStack::featurePointers() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<void*> pointers;
  for (FeatureRecord& feature : impl_->features) pointers.push_back(&feature);
  return pointers;
}

std::vector<void*> FakeStack::callServerPointers() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<void*> pointers;
  for (CallServerRecord& server : impl_->callServers) {
    // Servers without a name are left out, so a position in this list can differ from the index
    // that callServer() takes.
    if (!server.name.empty()) pointers.push_back(&server);
  }
  return pointers;
}

// ---- events ----

void FakeStack::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(impl_->queueMutex);
    impl_->queue.push_back(std::move(work));
  }
  // The task and any callers of drain() wait on this one condition. Waking a single waiter could
  // pick a drain() and leave the task asleep with work in the queue.
  impl_->queueChanged.notify_all();
}

// Needs both conditions, because an item leaves the queue before it runs. Work that a running item
// posts is waited for too. Called on the task itself it would wait for ever, since running stays
// true until the current item returns.
void FakeStack::drain() {
  std::unique_lock<std::mutex> lock(impl_->queueMutex);
  impl_->queueChanged.wait(lock, [this] { return impl_->queue.empty() && !impl_->running; });
}

// The snapshot is made when the event runs, not when it is posted, so it shows any change made to
// the call in between. The listener gets null if the snapshot was declined or the call is gone by
// then.
void FakeStack::postCallEvent(int event, cc_call_handle_t handle, bool withSnapshot) {
  post([this, event, handle, withSnapshot] {
    void* ref = withSnapshot ? makeCallSnapshot(handle) : nullptr;
    CCAPI_CallListener_onCallEvent(static_cast<ccapi_call_event_e>(event), handle,
                                   static_cast<cc_callinfo_ref_t>(ref));
    // Gives up the fake's own reference; a listener that keeps the snapshot must have retained it.
    if (ref) release(ref);
  });
}

void FakeStack::postLineEvent(int event, uint16_t line, bool withSnapshot) {
  post([this, event, line, withSnapshot] {
    void* ref = withSnapshot ? makeLineSnapshot(line) : nullptr;
    CCAPI_LineListener_onLineEvent(static_cast<ccapi_line_event_e>(event), line,
                                   static_cast<cc_lineinfo_ref_t>(ref));
    if (ref) release(ref);
  });
}

void FakeStack::postDeviceEvent(int event) {
  post([this, event] {
    void* ref = makeDeviceSnapshot();
    CCAPI_DeviceListener_onDeviceEvent(static_cast<ccapi_device_event_e>(event), CC_DEVICE_ID,
                                       static_cast<cc_deviceinfo_ref_t>(ref));
    release(ref);
  });
}

// The record changes on the task just before the event is delivered, so events already queued
// still show the old state.
void FakeStack::postServiceState(cc_service_state_t state, cc_cause_t cause) {
  post([this, state, cause] {
    {
      // The inner scope frees the mutex before makeDeviceSnapshot(), which locks it again and
      // would otherwise deadlock.
      std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->device.state = state;
      impl_->device.cause = cause;
    }
    void* ref = makeDeviceSnapshot();
    CCAPI_DeviceListener_onDeviceEvent(CCAPI_DEVICE_EV_STATE, CC_DEVICE_ID, static_cast<cc_deviceinfo_ref_t>(ref));
    release(ref);
  });
}

// Passes the live record and not a counted copy, so nothing is released afterwards. The index is
// looked up when the event runs, and one past the end gives the listener null.
void FakeStack::postFeatureEvent(int event, size_t featureIndex) {
  post([this, event, featureIndex] {
    CCAPI_DeviceListener_onFeatureEvent(static_cast<ccapi_device_event_e>(event), CC_DEVICE_ID,
                                        static_cast<cc_featureinfo_ref_t>(static_cast<void*>(feature(featureIndex))));
  });
}

void FakeStack::postYoxaEvent(const YoxaRecord& record) {
  // Captures the record by value, because the caller's object may be gone by the time the task
  // runs this.
  post([this, record] {
    cc_yoxainfo_ref_t ref = makeYoxaSnapshot(record);
    CCAPI_DeviceListener_onYoxaEvent(CCAPI_DEVICE_EV_YOXA_REQUEST, CC_DEVICE_ID, ref);
    release(ref);
  });
}

}  // namespace fakestack
