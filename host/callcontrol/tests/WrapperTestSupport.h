/*
 * Builds a CallControlWrapper whose environment hands out fakes that the test also holds, so a
 * test can set answers on a fake, drive the wrapper and read the journals. build() has to run
 * before configureServers() or any other use of wrapper, and replacements for devices, scheduler
 * or registrationLock have to be in place before it.
 */
#pragma once
// A wrapper over fake neighbours, with the fakes at hand.

#include <gtest/gtest.h>

#include <memory>

#include "host/callcontrol/CallControlWrapper.h"
#include "host/callcontrol/tests/fakes/WrapperFakes.h"
#include "platform/tests/fakes/FakeDeviceManager.h"
#include "platform/tests/fakes/FakeSystemMonitor.h"

namespace wrapperfakes {

struct WrapperRig {
  std::shared_ptr<Manager> manager = std::make_shared<Manager>();
  std::shared_ptr<NUVSystemMonitor::FakeSystemMonitor> monitor =
      std::make_shared<NUVSystemMonitor::FakeSystemMonitor>();
  std::shared_ptr<nuv::qdm::FakeDeviceManager> devices = std::make_shared<nuv::qdm::FakeDeviceManager>();
  std::shared_ptr<RecordingScheduler> scheduler = std::make_shared<RecordingScheduler>();
  std::shared_ptr<MemoryLock> lock = std::make_shared<MemoryLock>();
  /// When set, the wrapper takes this registration lock (a real semaphore) instead of `lock`.
  std::shared_ptr<NamedMutexHelper> registrationLock;
  Observers observers;
  bool makeManager = true;
  std::unique_ptr<rivez::CallControlWrapper> wrapper;

  /// Builds the wrapper and registers the recording observers.
  rivez::CallControlWrapper& build() {
    // A player the test supplied is kept, and a null devices pointer is passed on as it is.
    if (devices && !devices->player) devices->player = std::make_shared<SilentPcmPlayer>();
    rivez::CallControlWrapper::Environment env;
    // The factories capture this and read the fields when called, so clearing makeManager gives
    // the wrapper a null manager.
    env.makeManager = [this]() -> std::shared_ptr<nuv::ecc::CallControlManager> {
      return makeManager ? manager : nullptr;
    };
    env.systemMonitor = [this] { return monitor; };
    env.makeDeviceManager = [this] { return devices; };
    env.reconnectScheduler = scheduler;
    env.registrationLock = registrationLock ? registrationLock : lock;
    // create() returns a raw pointer; the unique_ptr takes it over.
    wrapper.reset(rivez::CallControlWrapper::create(env));
    wrapper->addConnectionObserver(&observers);
    wrapper->addCallStateObserver(&observers);
    wrapper->addAuthenticationObserver(&observers);
    wrapper->addExternalWindowObserver(&observers);
    wrapper->addDeviceObserver(&observers);
    wrapper->addCertVerifierObserver(&observers);
    return *wrapper;
  }

  /// Server lists for both modes.
  void configureServers() {
    wrapper->setProperty("TftpAddressList", {"192.0.2.50"});
    wrapper->setProperty("CtiAddressList", {"192.0.2.51"});
    wrapper->setProperty("PlorixAddressList", {"192.0.2.52"});
  }

  // Observers leave first, so they are no longer registered when disconnect() runs. The wrapper
  // then goes while the fakes and the observers it points to still exist. A rig that was never
  // built has nothing to undo.
  ~WrapperRig() {
    if (wrapper) {
      wrapper->removeConnectionObserver(&observers);
      wrapper->removeCallStateObserver(&observers);
      wrapper->removeAuthenticationObserver(&observers);
      wrapper->removeExternalWindowObserver(&observers);
      wrapper->removeDeviceObserver(&observers);
      wrapper->removeCertVerifierObserver(&observers);
      wrapper->disconnect();
      wrapper.reset();
    }
  }
};

}  // namespace wrapperfakes
