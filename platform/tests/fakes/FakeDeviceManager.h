/*
 * Keeps a device list and an observer list behind one mutex. Adding or removing a device updates
 * the list under the lock, then calls a copy of the observer list with the lock released, so a
 * callback may call the monitor again. The manager only hands out the monitor and the player that
 * the test holds. Observers are bare pointers and must be removed before they are destroyed.
 */
#pragma once
// A scriptable device manager for tests: devices a test adds and removes, events fired on the
// test's thread, and an optional PCM player.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qdm/CommunicationsDeviceManager.h"

namespace nuv {
namespace qdm {

/// A device with plain fields; the per-kind identifier and name are the device's name when it
/// can serve the kind.
class FakeDeviceInfo : public DeviceInfo {
 public:
  // The kinds are DeviceType flags joined with |, so one device can both record and play.
  FakeDeviceInfo(std::string name, int kinds, bool isDefault = false)
      : name_(std::move(name)), kinds_(kinds), default_(isDefault) {}

  // All identifiers come from the name, so two devices need different names to be told apart.
  std::string getDeviceIdentifier() const override { return "id:" + name_; }
  std::string getDeviceName() const override { return name_; }
  std::string getVendorId() const override { return "0001"; }
  std::string getProductId() const override { return "0002"; }
  std::string getHardwareIdentifier() const override { return "hw:" + name_; }
  bool canRecord() const override { return kinds_ & DeviceTypeRecording; }
  bool canPlayout() const override { return kinds_ & DeviceTypePlayout; }
  bool canCapture() const override { return kinds_ & DeviceTypeCapture; }
  // Hands on the whole flag set, which for a device of several kinds is a combined value.
  DeviceType getDeviceType() const override { return static_cast<DeviceType>(kinds_); }
  bool isDefault() const override { return default_; }
  // The prefix keeps the identifiers of one device apart by kind: a record-only "mic" gives
  // "rec:mic" here and an empty playout identifier.
  std::string getRecordingDeviceIdentifier() const override { return canRecord() ? "rec:" + name_ : ""; }
  std::string getPlayoutDeviceIdentifier() const override { return canPlayout() ? "play:" + name_ : ""; }
  std::string getCaptureDeviceIdentifier() const override { return canCapture() ? "cap:" + name_ : ""; }
  std::string getRecordingDeviceName() const override { return canRecord() ? name_ : ""; }
  std::string getPlayoutDeviceName() const override { return canPlayout() ? name_ : ""; }
  std::string getCaptureDeviceName() const override { return canCapture() ? name_ : ""; }
  std::string deviceTypeToString(DeviceType type) const override { return std::to_string(type); }

 private:
  std::string name_;
  int kinds_;
  bool default_;
};

class FakeDeviceMonitor : public DeviceMonitor {
 public:
  // Null and repeated observers are ignored, so each observer hears of an event once.
  void addObserver(DeviceMonitor_Observer* o) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
      observers_.push_back(o);
  }
  void removeObserver(DeviceMonitor_Observer* o) override {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
  }
  void getDeviceList(std::vector<std::shared_ptr<DeviceInfo>>* out) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Appends to the caller's vector and leaves what it already holds.
    out->insert(out->end(), devices_.begin(), devices_.end());
  }

  // Replaces the list without telling the observers, unlike add() and remove().
  void setDevices(std::vector<std::shared_ptr<DeviceInfo>> devices) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_ = std::move(devices);
  }
  /// Adds the device and tells the observers.
  void add(std::shared_ptr<DeviceInfo> device) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      devices_.push_back(device);
    }
    // The lock must be free by now: observers() takes the same mutex, which is not recursive.
    for (auto* o : observers()) o->onDeviceAdded(device);
  }
  void remove(std::shared_ptr<DeviceInfo> device) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Compares pointers, not names, so pass the same object that was added. The observers are
      // told even if it was not in the list.
      devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
    }
    for (auto* o : observers()) o->onDeviceRemoved(device);
  }
  // Only sends the event; the list stays as it is, and the device need not be in it.
  void change(std::shared_ptr<DeviceInfo> device) {
    for (auto* o : observers()) o->onDeviceChanged(device);
  }
  // Returns a copy, so observers may come and go during a callback. One removed in the middle of a
  // round can still be called in that round.
  std::vector<DeviceMonitor_Observer*> observers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<DeviceInfo>> devices_;
  std::vector<DeviceMonitor_Observer*> observers_;
};

class FakeDeviceManager : public CommunicationsDeviceManager {
 public:
  std::shared_ptr<FakeDeviceMonitor> monitor = std::make_shared<FakeDeviceMonitor>();
  // Null until a test sets it, and getPcmPlayer() then returns null.
  std::shared_ptr<PcmPlayer> player;

  std::shared_ptr<DeviceMonitor> getDeviceMonitor() override { return monitor; }
  std::shared_ptr<PcmPlayer> getPcmPlayer() override { return player; }
};

}  // namespace qdm
}  // namespace nuv
