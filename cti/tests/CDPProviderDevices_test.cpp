// The provider's device list (three ways of discovery, service state) and the device's own
// handling: open, close, events, Yoxa, remote destinations.

#include <gtest/gtest.h>

#include "config/OrvexVersion.h"
#include "cti/deskphoneprovider/CDPDevice.h"
#include "cti/deskphoneprovider/ConvertString.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;

namespace {

// Decodes a recorded message into a fresh T. The caller must pick the T that belongs to the PDU it
// filtered on: nothing here checks the outcome of decode, so a wrong choice shows up only in the
// field checks that follow.
template <class T>
T decodeAs(const Received& r) {
  T m;
  Message::decode(&r.bytes, m);
  return m;
}

// Builds a device with one line whose number is "2" plus the last three characters of the name, so
// "SEP001" gets line "2001". The name needs at least three characters, since a shorter one wraps
// size() - 3 and makes substr throw.
DeviceSpec deviceNamed(const std::string& name, std::vector<RemoteDestinationSpec> rds = {}) {
  DeviceSpec d;
  d.name = name;
  d.lines = {LineSpec{"2" + name.substr(name.size() - 3), 4, ""}};
  d.remoteDestinations = std::move(rds);
  return d;
}

// Polls every 2 ms until pred holds or ms have passed. pred runs on the test's thread while the
// provider works on others, so whatever it reads must do its own locking.
bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    // Looked at after pred has failed, so pred runs at least once, even with ms = 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

TEST(CDPProviderDevices, RegisteredDevicesAskForTheirLinesAndGoInService) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  auto devices = rig.provider->GetDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->GetModelNumber(), 503);
  EXPECT_EQ(devices[0]->GetModelName(), "Model 503");
  auto lines = devices[0]->GetLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->GetDirectoryNumber(), "1001");
  // Both lines arrive with one fetch, as two fit well within the batch of 30 checked below.
  EXPECT_EQ(rig.sim.receivedOf(quoz::GET_LINE_INFO_FETCH_REQUEST).size(), 1u);
  auto fetch = decodeAs<GetLineInfoFetchRequest>(rig.sim.receivedOf(quoz::GET_LINE_INFO_FETCH_REQUEST)[0]);
  EXPECT_EQ(fetch.batchSize, 30);
  EXPECT_TRUE(rig.sim.waitForPdu(quoz::GET_LINE_INFO_CLOSE_REQUEST));
  EXPECT_TRUE(rig.device->IsOpen());
  EXPECT_TRUE(rig.device->IsInService());
  EXPECT_EQ(rig.provider->GetDevice("sep0001"), nullptr) << "names match exactly";
}

// Takes a device through unregistered and registered again. The first step closes it as well as
// taking it out of service; the second must find the known device by name instead of building
// another.
TEST(CDPProviderDevices, SecondRegisteredEventOnlyPutsTheDeviceBackInService) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  IDPDevice* before = rig.device;
  DeviceUnregisteredEvent gone;
  gone.deviceInfo.deviceName = "SEP0001";
  rig.script.send(gone);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_OUT_OF_SERVICE));
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_CLOSED));
  EXPECT_FALSE(rig.device->IsOpen());
  DeviceRegisteredEvent back;
  back.deviceInfo.deviceName = "SEP0001";
  back.deviceInfo.modelNumber = 503;
  back.controlState = 1;
  rig.script.send(back);
  // Waits for the second in-service event, because the first was recorded while the rig came up
  // and the recorder has not been cleared.
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_IN_SERVICE, 2));
  // Compares pointers: the same object has to survive, so that an owner's IDPDevice pointer stays
  // usable, and the list must not hold the name twice.
  EXPECT_EQ(rig.provider->GetDevices(), std::vector<IDPDevice*>{before});
}

// Discovery by query handle: 45 devices at 20 a fetch take three fetches (20 + 20 + 5), after
// which the query is closed.
TEST(CDPProviderDevices, PagedDiscoveryFetchesTwentyAtATimeThenCloses) {
  ProviderRig rig;
  rig.script.scenario().discovery = Discovery::kPaged;
  for (int i = 0; i < 45; ++i) rig.script.scenario().devices.push_back(deviceNamed("SEP" + std::to_string(100 + i)));
  ASSERT_TRUE(rig.login());
  // The close ends the query, so once it has arrived the number of fetches counted below is final.
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::GET_DEVICE_INFO_CLOSE_REQUEST));
  auto fetches = rig.sim.receivedOf(quoz::GET_DEVICE_INFO_FETCH_REQUEST);
  ASSERT_EQ(fetches.size(), 3u);
  for (const Received& f : fetches) {
    auto req = decodeAs<GetDeviceInfoFetchRequest>(f);
    // The fetches and the close have to carry the same handle, or they would not refer to the same
    // query.
    EXPECT_EQ(req.deviceInfoQueryHandle, 77);
    EXPECT_EQ(req.batchSize, 20);
  }
  EXPECT_EQ(decodeAs<GetDeviceInfoCloseRequest>(rig.sim.receivedOf(quoz::GET_DEVICE_INFO_CLOSE_REQUEST)[0])
                .deviceInfoQueryHandle,
            77);
  EXPECT_EQ(rig.provider->GetDevices().size(), 45u);
}

TEST(CDPProviderDevices, Version9AnnouncesDevicesWithLinesAndRemoteDestinations) {
  // The version records are shared by the whole process, so one left by an earlier test could
  // change the version this session asks for.
  nuv::ecc::OrvexVersion::clearForTesting();
  ProviderRig rig;
  rig.script.scenario().serverVersion = 0xE0000;
  rig.script.scenario().discovery = Discovery::kAllDevices;
  // The second destination has an empty name, which is what gets it dropped; the accented name
  // also checks the conversion from UTF-16 back to UTF-8.
  DeviceSpec up = deviceNamed("SEP001", {{"Mobile é", "5551234", true}, {"", "5550000", false}});
  DeviceSpec down = deviceNamed("SEP002");
  down.inService = false;
  rig.script.scenario().devices = {up, down};
  // Recorded before the log-in, so the first open already asks at 0xE0000 and the session does not
  // go through a reopen.
  nuv::ecc::OrvexVersion::addQuozVersion(rig.sim.address(), 0xE0000);
  ASSERT_TRUE(rig.login());
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_OUT_OF_SERVICE)) << "built out of service";
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_IN_SERVICE));
  IDPDevice* d = rig.provider->GetDevice("SEP001");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetLines().size(), 1u);
  auto rds = d->GetRemoteDestinations();
  ASSERT_EQ(rds.size(), 1u) << "a record without a name is dropped";
  EXPECT_EQ(rds[0]->GetName(), "Mobile é");
  EXPECT_EQ(rds[0]->GetNumber(), "5551234");
  EXPECT_TRUE(rds[0]->IsActive());
  EXPECT_TRUE(rig.sim.receivedOf(quoz::DEVICE_GET_LINE_INFO_REQUEST).empty()) << "lines came with the event";
  nuv::ecc::OrvexVersion::clearForTesting();
}

// Unlike DeviceUnregisteredEvent, a change of kind 2 leaves the device open. Kind 1 for the
// already known device goes first and must not disturb this.
TEST(CDPProviderDevices, UserChangedKind2TakesDeviceOutOfServiceButLeavesItOpen) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  ProviderUserChangedEvent ev;
  ev.changeKind = 1;
  ev.deviceInfo.deviceName = "SEP0001";
  rig.script.send(ev);
  ev.changeKind = 2;
  rig.script.send(ev);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_OUT_OF_SERVICE));
  EXPECT_TRUE(rig.device->IsOpen());
  EXPECT_EQ(rig.events.count(DP_EV_DEVICE_CLOSED), 0);
  // The device's lines follow it out of service, although the event names just the device.
  EXPECT_TRUE(rig.events.waitFor(DP_EV_LINE_OUT_OF_SERVICE));
}

// Sends one event per row and compares the full list of codes raised, so an extra event fails a
// row just as a missing one does. The rows share one device and run in order: "mode unchanged 0"
// has to come before modes 2 and 5, and the last line reads the state left by the do-not-disturb
// rows.
TEST(CDPProviderDevices, DeviceEventsTable) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  DeviceHandle h = deviceHandleOf(0);
  struct Case {
    const char* name;
    std::function<void()> send;
    int event;  // 0: none
  };
  // The lambdas capture rig and h by reference, so the table must not outlive them. Lamp events
  // raise a code for lamp 15 in mode 2, but not for the same lamp in mode 1 or for lamp 3. A
  // repeated "dnd on" raises its event again, while an unchanged mode raises none.
  const Case cases[] = {
      {"lamp 15 mode 1", [&] { LampModeChangedEvent e(h, 15, 1, 1); rig.script.send(e); }, 0},
      {"lamp 15 mode 2", [&] { LampModeChangedEvent e(h, 15, 1, 2); rig.script.send(e); }, DP_EV_DEVICE_LAMP},
      {"lamp 3 mode 2", [&] { LampModeChangedEvent e(h, 3, 1, 2); rig.script.send(e); }, 0},
      {"mode unchanged 0", [&] { DeviceModeChangedEvent e(h, 0); rig.script.send(e); }, 0},
      {"mode 2", [&] { DeviceModeChangedEvent e(h, 2); rig.script.send(e); }, DP_EV_DEVICE_MODE_2},
      {"mode 5", [&] { DeviceModeChangedEvent e(h, 5); rig.script.send(e); }, DP_EV_DEVICE_MODE_CHANGED},
      {"dnd on", [&] { DeviceDNDStatusChangedEvent e(h, true); rig.script.send(e); }, DP_EV_DEVICE_DND_CHANGED},
      {"dnd on again", [&] { DeviceDNDStatusChangedEvent e(h, true); rig.script.send(e); }, DP_EV_DEVICE_DND_CHANGED},
      {"in service", [&] { rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::DEVICE_IN_SERVICE_EVENT, 0xA0002, {h.high, h.ID, 0, 0, 0, 0, 0, 0})); },
       DP_EV_DEVICE_IN_SERVICE_EVENT},
      {"ring mode", [&] { RingModeChangedEvent e(h, 9); rig.script.send(e); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops what earlier rows raised, so that the codes compared below belong to this row.
    rig.events.clear();
    c.send();
    // A heartbeat round trip marks the end of what the event caused.
    size_t beats = rig.sim.receivedOf(quoz::HEARTBEAT).size();
    rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {}));
    // Counts from the beats already answered, because each row adds one and the simulator keeps
    // the old ones.
    ASSERT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT, beats + 1));
    std::vector<int> expected;
    // For a row with event 0 the expected list stays empty, so any code at all fails it.
    if (c.event != 0) expected.push_back(c.event);
    EXPECT_EQ(rig.events.codes(), expected);
  }
  EXPECT_TRUE(rig.device->GetDoNotDisturb());
}

// SetDoNotDisturb just sends a request. The getter changes when the server reports the new status
// with DeviceDNDStatusChangedEvent, as the "dnd on" rows of DeviceEventsTable do.
TEST(CDPProviderDevices, DoNotDisturbFollowsTheServerNotTheRequest) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  rig.device->SetDoNotDisturb(true);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::DEVICE_DND_SET_REQUEST));
  auto req = decodeAs<DeviceDNDSetRequest>(rig.sim.receivedOf(quoz::DEVICE_DND_SET_REQUEST)[0]);
  EXPECT_TRUE(req.dndOn);
  EXPECT_EQ(req.deviceHandle, deviceHandleOf(0));
  // The server has sent no status event here, so the old value must still stand although the
  // request went out.
  EXPECT_FALSE(rig.device->GetDoNotDisturb());
}

TEST(CDPProviderDevices, YoxaRequestsGoOnlyFromCapableModels) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  EXPECT_TRUE(rig.device->SendYoxaRequest(nuv::ecc::yoxa::SET_DEFAULT_VIDEO_PREFERENCE, 3, 0));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::DEVICE_DATA_PASS_THROUGH_REQUEST));
  auto req = decodeAs<DeviceDataPassThroughRequest>(rig.sim.receivedOf(quoz::DEVICE_DATA_PASS_THROUGH_REQUEST)[0]);
  std::string text(req.data.begin(), req.data.end());
  // The payload must be exactly the encoder's text, with nothing put before or after it.
  EXPECT_EQ(text, nuv::ecc::yoxa::YoxaParser::encodeYoxaRequest(nuv::ecc::yoxa::SET_DEFAULT_VIDEO_PREFERENCE, 3, 0));
  // Built without a provider or session: these answers depend on the model number, and the refused
  // request must not need a connection.
  CDPDevice remote(nullptr, "RDP1", 635);
  EXPECT_TRUE(remote.IsRemoteDevice());
  EXPECT_FALSE(remote.IsEnhancedYoxaDevice());
  EXPECT_FALSE(remote.SendYoxaRequest(nuv::ecc::yoxa::AUDIO_MUTE, 1, 0));
  // An unknown model number gives an empty name.
  EXPECT_EQ(CDPDevice::ModelName(123456), "");
}

// Follows one open and one close, with the test itself playing the server for the open. The
// request has to be recorded before IsOpen is checked, or the check would prove nothing about
// waiting for the response.
TEST(CDPProviderDevices, OpenAndCloseFollowTheAnswers) {
  PhoneRig rig;
  rig.script.scenario().answerDeviceOpen = false;  // the test answers once it has looked
  ASSERT_TRUE(rig.login());
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_IN_SERVICE));
  IDPDevice* d = rig.provider->GetDevice("SEP0001");
  d->Open();
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::DEVICE_OPEN_REQUEST));
  EXPECT_FALSE(d->IsOpen()) << "only the response opens it";
  auto open = decodeAs<DeviceOpenRequest>(rig.sim.receivedOf(quoz::DEVICE_OPEN_REQUEST)[0]);
  DeviceOpenResponse answer;
  // The echoed sequence number is what pairs the answer with the pending request; without it the
  // response would find no receiver.
  answer.sequenceNumber = open.sequenceNumber;
  answer.deviceHandle = deviceHandleOf(0);
  rig.script.send(answer);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_OPENED));
  EXPECT_TRUE(d->IsOpen());
  EXPECT_EQ(open.deviceName, "SEP0001");
  EXPECT_EQ(open.opaqueInt1, 1234);
  // Nested filters travel in their 0x80000 layout: the first 27 flags.
  auto wanted = DeviceEventFilter::deviceOpenFilter().reportFlags;
  for (size_t i = 0; i < 27; ++i) EXPECT_EQ(open.eventFilter.reportFlags[i], wanted[i]) << i;
  d->Open();  // already open: nothing sent
  d->Close();
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_CLOSED));
  // Read after the close has completed, so a second open request sent by the repeated Open would
  // have been counted by now.
  EXPECT_EQ(rig.sim.receivedOf(quoz::DEVICE_OPEN_REQUEST).size(), 1u);
  d->Close();  // not open: nothing sent
  EXPECT_EQ(rig.sim.receivedOf(quoz::DEVICE_CLOSE_REQUEST).size(), 1u);
}

// --- remote destinations

namespace {

// A rig whose session runs at 0xE0000 from the first open, so devices are announced together with
// their remote destinations. The destructor clears the shared version record even when an ASSERT
// leaves the test early.
struct RdRig : ProviderRig {
  explicit RdRig(std::vector<DeviceSpec> devices) {
    nuv::ecc::OrvexVersion::clearForTesting();
    // The base class is fully built before this body runs, so the simulator's address, the key of
    // the record, is already known.
    nuv::ecc::OrvexVersion::addQuozVersion(sim.address(), 0xE0000);
    script.scenario().serverVersion = 0xE0000;
    script.scenario().discovery = Discovery::kAllDevices;
    script.scenario().devices = std::move(devices);
  }
  ~RdRig() { nuv::ecc::OrvexVersion::clearForTesting(); }
  bool up() {
    // Waits for one in-service event per scripted device, two for two devices, so that the whole
    // list exists before a test counts destinations. Scripting a device as out of service would
    // make this time out.
    return login() && events.waitFor(DP_EV_DEVICE_IN_SERVICE, static_cast<int>(script.scenario().devices.size()));
  }
  /// Answers remote-destination requests with this result.
  void answerWith(int addResult, int updateResult, int removeResult) {
    // The results are captured by value because the handler is kept and runs after answerWith has
    // returned.
    script.setExtra([=](CtiServerSimulator& s, const Received& r) {
      // Picks the result by request type. -1 marks any other PDU, so it cannot serve as a result
      // to answer with.
      int result = r.pdu == quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST      ? addResult
                   : r.pdu == quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_REQUEST ? updateResult
                   : r.pdu == quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST ? removeResult
                                                                                       : -1;
      if (result == -1) return;
      // Each of these responses is numbered one above its request. The body repeats the sequence
      // number, then gives the result, where 0 means accepted.
      std::string raw = PhoneServerScript::rawMessage(r.pdu + 1, 0xE0000, {r.sequenceNumber, result});
      s.sendRaw(raw);
    });
  }
};

}  // namespace

// The number is already on this device, so it is updated, not removed and added: it keys the
// record, stays the same as the new number, and only the name and the active flag change.
TEST(CDPProviderDevices, ActivatingANumberOfTheSameDeviceUpdatesItInPlace) {
  RdRig rig({deviceNamed("SEP001", {{"Cell", "555", false}})});
  rig.answerWith(0, 0, 0);
  ASSERT_TRUE(rig.up());
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("New name", "555");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_CHANGED));
  auto req = decodeAs<ProviderDeviceUpdateRemoteDestinationRequest>(
      rig.sim.receivedOf(quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_REQUEST)[0]);
  EXPECT_EQ(req.deviceName, "SEP001");
  EXPECT_EQ(req.destinationNumber, "555");
  EXPECT_EQ(req.newDestinationNumber, "555");
  EXPECT_EQ(req.unicodeName, convertString(std::string("New name")));
  EXPECT_TRUE(req.active);
}

// The number belongs to SEP002, so it is taken from there and then added to SEP001 under the new
// name.
TEST(CDPProviderDevices, ActivatingANumberOfAnotherDeviceMovesIt) {
  RdRig rig({deviceNamed("SEP001"), deviceNamed("SEP002", {{"Cell", "555", false}})});
  rig.answerWith(0, 0, 0);
  ASSERT_TRUE(rig.up());
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("Mine", "555");
  // Raised once the change is through, so both requests have been recorded and indexing them with
  // [0] below is valid.
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_CHANGED));
  auto removal = decodeAs<ProviderDeviceRemoveRemoteDestinationRequest>(
      rig.sim.receivedOf(quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST)[0]);
  EXPECT_EQ(removal.deviceName, "SEP002");
  EXPECT_EQ(removal.destinationNumber, "555");
  auto add = decodeAs<ProviderDeviceAddRemoteDestinationRequest>(
      rig.sim.receivedOf(quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST)[0]);
  EXPECT_EQ(add.deviceName, "SEP001");
  EXPECT_EQ(add.destinationNumber, "555");
  EXPECT_EQ(add.unicodeName, convertString(std::string("Mine")));
}

// The limit of four counts the destinations of all devices together. With 2 + 2 taken, SEP001
// gives up its own first one, number "1", to make room for "5"; SEP002 keeps both of its own.
TEST(CDPProviderDevices, FourInAllRemoveTheDevicesFirstThenAdd) {
  RdRig rig({deviceNamed("SEP001", {{"A", "1", false}, {"B", "2", false}}),
             deviceNamed("SEP002", {{"C", "3", false}, {"D", "4", false}})});
  rig.answerWith(0, 0, 0);
  ASSERT_TRUE(rig.up());
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("E", "5");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_CHANGED));
  auto removal = decodeAs<ProviderDeviceRemoveRemoteDestinationRequest>(
      rig.sim.receivedOf(quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST)[0]);
  EXPECT_EQ(removal.deviceName, "SEP001");
  EXPECT_EQ(removal.destinationNumber, "1");
  EXPECT_EQ(decodeAs<ProviderDeviceAddRemoteDestinationRequest>(
                rig.sim.receivedOf(quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST)[0])
                .destinationNumber,
            "5");
}

// The case just under the limit: 1 + 2 = 3 are taken, so "5" becomes the fourth and nothing has to
// be removed.
TEST(CDPProviderDevices, ThreeInAllAddDirectly) {
  RdRig rig({deviceNamed("SEP001", {{"A", "1", false}}), deviceNamed("SEP002", {{"C", "3", false}, {"D", "4", false}})});
  rig.answerWith(0, 0, 0);
  ASSERT_TRUE(rig.up());
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("E", "5");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_CHANGED));
  EXPECT_TRUE(rig.sim.receivedOf(quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST).empty());
  EXPECT_EQ(rig.sim.receivedOf(quoz::PROVIDER_DEVICE_ADD_REMOTE_DESTINATION_REQUEST).size(), 1u);
}

// The four places are all taken by SEP002. SEP001 has none of its own to give up, and another
// device's are not touched, so the change fails before any request is sent. That is why no answers
// are scripted.
TEST(CDPProviderDevices, FourInAllNoneOnTheDeviceRaises1014) {
  RdRig rig({deviceNamed("SEP001"), deviceNamed("SEP002", {{"A", "1", false}, {"B", "2", false}, {"C", "3", false},
                                                           {"D", "4", false}})});
  ASSERT_TRUE(rig.up());
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("E", "5");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_FAILED));
  EXPECT_TRUE(rig.sim.receivedOf(quoz::PROVIDER_DEVICE_REMOVE_REMOTE_DESTINATION_REQUEST).empty());
}

TEST(CDPProviderDevices, EmptyNumberReactivatesTheFirstOrRaises1015) {
  RdRig rig({deviceNamed("SEP001"), deviceNamed("SEP002", {{"First", "71", false}, {"Second", "72", false}})});
  rig.answerWith(0, 0, 0);
  ASSERT_TRUE(rig.up());
  // SEP001 has no destinations, so there is nothing to reactivate and no request to wait for.
  rig.provider->GetDevice("SEP001")->SetActiveRemoteDestination("x", "");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_NO_RD));
  rig.provider->GetDevice("SEP002")->SetActiveRemoteDestination("x", "");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_CHANGED));
  auto req = decodeAs<ProviderDeviceUpdateRemoteDestinationRequest>(
      rig.sim.receivedOf(quoz::PROVIDER_DEVICE_UPDATE_REMOTE_DESTINATION_REQUEST)[0]);
  EXPECT_EQ(req.destinationNumber, "71");
  EXPECT_EQ(req.newDestinationNumber, "71");
  // The stored name is kept; the "x" passed in along with the empty number is ignored.
  EXPECT_EQ(req.unicodeName, convertString(std::string("First")));
}

// Compares how two refusals with result 7 end: a refused activation raises an event, while a
// refused plain delete leaves just a log line.
TEST(CDPProviderDevices, RefusedChangesRaise1014AndPlainDeleteOnlyLogs) {
  SharedLogCapture log(NUVLogLevel_Warning);
  RdRig rig({deviceNamed("SEP001", {{"A", "1", false}})});
  rig.answerWith(7, 7, 7);
  ASSERT_TRUE(rig.up());
  IDPDevice* d = rig.provider->GetDevice("SEP001");
  d->SetActiveRemoteDestination("B", "2");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_RD_FAILED));
  // True means that the request went out; the server's refusal arrives later.
  EXPECT_TRUE(d->DeleteRemoteDestination("1"));
  ASSERT_TRUE(waitUntil([&] { return !log.containing("Failed to remove remote destination, result=0x7").empty(); }));
  // The log line above shows that the delete's refusal has been handled, so the one event counted
  // is the one from the activation.
  EXPECT_EQ(rig.events.count(DP_EV_PROVIDER_RD_FAILED), 1);
}

// The event carries the complete new list, so "1" has to disappear, not stay beside "9".
TEST(CDPProviderDevices, ConfigurationChangeReplacesRemoteDestinationsAndRaises2009) {
  RdRig rig({deviceNamed("SEP001", {{"A", "1", false}})});
  ASSERT_TRUE(rig.up());
  ProviderDeviceConfigurationChangedEvent_V2 ev;
  ev.deviceName = "SEP001";
  ev.configChange.remoteDestinations.emplace_back(convertString(std::string("Z")), "9", true);
  rig.script.send(ev);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_CONFIG_CHANGED));
  auto rds = rig.provider->GetDevice("SEP001")->GetRemoteDestinations();
  ASSERT_EQ(rds.size(), 1u);
  EXPECT_EQ(rds[0]->GetNumber(), "9");
}

TEST(ConvertString, NamesAreRealUtf16BothWays) {
  std::vector<int16_t> e = convertString(std::string("\xC3\xA9"));
  // U+00E9 fits one unit, and a terminating 0 follows. The casts are needed because the units are
  // signed and 0xD83D, used below, does not fit int16_t without one.
  EXPECT_EQ(e, (std::vector<int16_t>{static_cast<int16_t>(0x00E9), 0}));
  std::vector<int16_t> pair = convertString(std::string("\xF0\x9F\x98\x80"));
  // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
  // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
  EXPECT_EQ(pair, (std::vector<int16_t>{static_cast<int16_t>(0xD83D), static_cast<int16_t>(0xDE00), 0}));
  // The terminating 0 ends the text and is not copied into the string.
  EXPECT_EQ(convertString(pair), "\xF0\x9F\x98\x80");
  // A high surrogate without its partner becomes U+FFFD, the replacement character. The input also
  // lacks a terminating 0, which must be accepted.
  EXPECT_EQ(convertString(std::vector<int16_t>{static_cast<int16_t>(0xD800)}), "\xEF\xBF\xBD");
  EXPECT_EQ(convertString(std::vector<int16_t>{}), "");
}

// Logs in again after Close without opening the device, then sends events with the first session's
// handles. They must be reported as not found instead of reaching objects that are gone.
TEST(CDPProviderDevices, CloseForgetsTheHandlesOfOpenDevicesAndLines) {
  SharedLogCapture log(NUVLogLevel_Warning);
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  rig.provider->Close();
  EXPECT_TRUE(rig.provider->GetDevices().empty());
  // Without this, the second log-in could be satisfied by events left from the first.
  rig.events.clear();
  ASSERT_TRUE(rig.login());
  DeviceHandle h = deviceHandleOf(0);
  LineHandle l = lineHandleOf(0, 0);
  // Lamp 15 in mode 2 is the combination that raises DP_EV_DEVICE_LAMP when the handle is known,
  // so its absence below means something.
  LampModeChangedEvent lamp(h, 15, 1, 2);
  rig.script.send(lamp);
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::LINE_IN_SERVICE_EVENT, 0xA0002, {l.high, l.ID}));
  ASSERT_TRUE(waitUntil([&] {
    return !log.containing("DeviceEvent: device handle not found").empty() &&
           !log.containing("LineEvent: line handle not found").empty();
  }));
  EXPECT_EQ(rig.events.count(DP_EV_DEVICE_LAMP), 0);
}
