/*
 * Real managers run here on top of fakes: SetUp installs the scripted HTTP client and the
 * recording factory before the manager is created, and TearDown takes both away once it is gone. A
 * test scripts replies by URL with the builders below, drives the manager, then reads the outcome
 * from the observer's event list or from the service log. Events reach the observer through a
 * queue, so the fixture's readers first wait with syncEvent for it to drain. The observer guards
 * its records with a mutex, because callbacks may arrive on a thread other than the test's.
 */
#pragma once
// What the call-control manager's tests share: a fixture that installs a scripted HTTP client
// and a recording service factory, creates the manager and registers one recording observer of
// every kind; and the URLs and documents the manager's servers serve.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "callcontrol/tests/fakes/FakeDefaultMediaProvider.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"
#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/common/HttpHelperFactory.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "callcontrol/tests/fakes/RecordingServices.h"
#include "callcontrol/tests/fakes/ScriptedHttpHelper.h"
#include "config/OrvexVersion.h"

namespace managertest {

using namespace nuv::ecc;
using fakes::HttpScript;

// ---- What the servers serve ----

inline std::string testData(const std::string& name) {
  // Binary mode brings line ends back byte for byte, so the text can be compared with what a
  // client received. A file that cannot be opened yields an empty string and no error; a misspelt
  // name therefore shows up later as an empty document.
  std::ifstream file(std::string(SPROCALL_SOURCE_DIR) + "/config/tests/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

/// A complete softphone configuration with lines 4001, 4002 and 4003, video on, and the
/// call-control servers cc1.example.net, cc2.example.net, 10.0.0.13.
inline std::string softphoneConfig() { return testData("softphone_full.cnf.xml"); }
/// A desk phone's configuration: video off, servers cc1.example.net and cc2.example.net.
inline std::string deskphoneConfig() { return testData("deskphone.cnf.xml"); }

inline std::string configUrl(const std::string& server, const std::string& device) {
  return "http://" + server + ":6970/" + device + ".cnf.xml";
}
inline std::string appRulesUrl(const std::string& server) {
  return "http://" + server + ":6970/Lintra/AppDialRules.xml";
}
inline std::string dirRulesUrl(const std::string& server) {
  return "http://" + server + ":6970/Lintra/DirLookupDialRules.xml";
}
// HTTPS on 8443, unlike the plain-HTTP configuration files on 6970: this request carries the
// user's credentials, which the HTTP client sends over encrypted connections only.
inline std::string plorixUrl(const std::string& server) {
  return "https://" + server + ":8443/plorix/Personalization";
}
// The user name goes into the path as it stands, so pass one that needs no URL escaping.
inline std::string wexaUrl(const std::string& server, const std::string& user) {
  return "https://" + server + ":8443/orvex-wexa/user/" + user + "/devices";
}
inline std::string roamdeskUrl(const std::string& server) {
  return "https://" + server + ":8443/roamdeskservice/RoamdeskServiceServlet";
}

struct Device {
  std::string name;
  std::string description;
  std::string model;
};

/// A device list as both device-list services answer it.
inline std::string deviceList(const std::vector<Device>& devices, const std::string& version = "") {
  // The version attribute is written only when a version is given; the default leaves the root
  // element bare. Names, descriptions and models are not escaped, so an ampersand or angle bracket
  // in them would make the XML malformed.
  std::string xml = "<?xml version=\"1.0\"?>\n<devices";
  if (!version.empty()) xml += " version=\"" + version + "\"";
  xml += ">";
  for (const Device& d : devices)
    xml += "<device><name>" + d.name + "</name><description>" + d.description + "</description><model>" +
           d.model + "</model></device>";
  return xml + "</devices>";
}

// One rule that drops the first digit and puts the prefix in its place. With beginsWith "8" and
// prefix "00", the number 8123 becomes 00123. NumDigits 0 leaves the length open, so numbers of
// other lengths match too.
inline std::string dialRules(const std::string& beginsWith, const std::string& prefix) {
  return "<DialRules><DialRule BeginsWith=\"" + beginsWith +
         "\" NumDigits=\"0\" DigitsToRemove=\"1\" PrefixWith=\"" + prefix + "\"/></DialRules>";
}

// Builds the user element of a successful answer. A wrapper named by list goes around each single
// item, not around all of them: two names give two wrappers with one item each. An empty list name
// leaves the wrapper out, and no names give an empty user element.
inline std::string roamdeskNames(const char* results, const char* list, const char* item,
                                 const std::vector<std::string>& names) {
  std::string xml = std::string("<response><") + results + "><user>";
  for (const std::string& n : names) {
    if (list[0] != '\0') xml += std::string("<") + list + ">";
    xml += std::string("<") + item + ">" + n + "</" + item + ">";
    if (list[0] != '\0') xml += std::string("</") + list + ">";
  }
  return xml + "</user></" + results + "></response>";
}
inline std::string roamdeskProfiles(const std::vector<std::string>& names) {
  return roamdeskNames("deviceProfileResults", "deviceProfile", "deviceProfileName", names);
}
// Passing "" as the wrapper puts the deviceName elements straight under user, while profiles get
// one deviceProfile element per name.
inline std::string roamdeskDevices(const std::vector<std::string>& names) {
  return roamdeskNames("userDevicesResults", "", "deviceName", names);
}
// The code travels as an attribute of the error element, inside failure instead of a results
// element.
inline std::string roamdeskFailure(int code) {
  return "<response><failure><error code=\"" + std::to_string(code) + "\"/></failure></response>";
}

// The manager tells phones apart by model text: a device with the first model is taken for a
// softphone, one with the second for a desk phone.
constexpr char kSoftModel[] = "Soft client model 1";
constexpr char kDeskModel[] = "Model 503";

// ---- The host's observer ----

/// Records every event in words ("status eRegistering", "phone eFound QNT1"), with the
/// thread that delivered it; an optional hook runs inside each callback.
class HostObserver : public CC_Observer,
                     public ECC_Observer,
                     public Media_Observer,
                     public Phone_Observer,
                     public ConnectionStatusObserver {
 public:
  // Only the event's name is kept; the device and its info are dropped. The feature, line and call
  // callbacks do the same, so tests compare the order and kind of these events, not their
  // contents.
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent e, std::shared_ptr<CC_Device>,
                     std::shared_ptr<CC_DeviceInfo>) override {
    record("device " + CC_DeviceEventEnum::toString(e));
  }
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent e, std::shared_ptr<CC_Device>,
                      std::shared_ptr<CC_FeatureInfo>) override {
    record("feature " + CC_DeviceEventEnum::toString(e));
  }
  void onLineEvent(CC_LineEventEnum::CC_LineEvent e, std::shared_ptr<CC_Line>, std::shared_ptr<CC_LineInfo>) override {
    record("line " + CC_LineEventEnum::toString(e));
  }
  void onCallEvent(CC_CallEventEnum::CC_CallEvent e, std::shared_ptr<CC_Call>, std::shared_ptr<CC_CallInfo>) override {
    record("call " + CC_CallEventEnum::toString(e));
  }
  void onAuthenticationStatusChange(AuthenticationStatusEnum::AuthenticationStatus s) override {
    record("auth " + AuthenticationStatusEnum::toString(s));
  }
  // Empty names stay visible as empty brackets, for example "mode eSoftPhone [QNT1] []". Name and
  // number of a remote destination follow, joined by a slash, only when there is one.
  void onCallControlModeChange(CallControlModeEnum::CallControlMode m, const std::string& device,
                               const std::string& line, std::shared_ptr<RemoteDestination> d) override {
    record("mode " + CallControlModeEnum::toString(m) + " [" + device + "] [" + line + "]" +
           (d ? " " + d->getName() + "/" + d->getNumber() : std::string()));
  }
  void onRingStart(bool once) override { record(once ? "ring once" : "ring"); }
  void onRingStop() override { record("ring stop"); }
  void onPhoneEvent(PhoneEventType::PhoneEvent e, std::shared_ptr<PhoneInfo> info) override {
    {
      // This lock must end before record() is called: record() takes the same mutex, which is not
      // recursive, and would deadlock. Storing the record first also means that whoever sees the
      // entry can already find the phone with lastPhone(). The event must carry a non-null info.
      std::lock_guard<std::mutex> lock(mutex_);
      lastPhones_[info->getName()] = info;
    }
    record("phone " + PhoneEventType::toString(e) + " " + info->getName());
  }
  void onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus s) override {
    record("status " + ConnectionStatusEnum::toString(s));
  }

  // Returns a copy made under the lock, so a test can walk it while further events arrive.
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  // Entry i here is the thread that delivered entry i of entries(), since both lists grow under
  // one lock.
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  /// The record of the last phone event of that name.
  std::shared_ptr<PhoneInfo> lastPhone(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lastPhones_.find(name);
    return it == lastPhones_.end() ? nullptr : it->second;
  }
  // Runs on the delivering thread after the event is recorded. The mutex does not cover this
  // member, so set or change it while no event can be on its way.
  std::function<void()> hook;

 private:
  void record(const std::string& what) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(what);
      threads_.push_back(std::this_thread::get_id());
    }
    // Called with the mutex released, so a hook may itself call entries() or lastPhone().
    if (hook) hook();
  }
  // Guards the two lists and the phone map, but not the hook.
  std::mutex mutex_;
  std::vector<std::string> entries_;
  std::vector<std::thread::id> threads_;
  std::map<std::string, std::shared_ptr<PhoneInfo>> lastPhones_;
};

// ---- The fixture ----

class ManagerTest : public testing::Test {
 public:
  // Public: the table tests' cases prepare the fixture through it.
  void SetUp() override {
    // This state is static and outlives a test; without clearing it, a version set by an earlier
    // test would carry over into this one.
    OrvexVersion::clearForTesting();
    script = std::make_shared<HttpScript>();
    fakes::ScriptedHttpHelper::install(script);
    // The factory keeps a plain pointer to serviceLog, so the log must outlive it.
    factory = std::make_shared<fakes::RecordingServiceFactory>(&serviceLog);
    factory->makeMediaProvider = fakes::FakeDefaultMediaProvider::takeNext;
    CallControlServiceFactory::install(factory);
    makeManager();
  }

  void TearDown() override {
    // The manager goes first, while the factory and the HTTP maker are still installed, because
    // its disconnect may still need what they made.
    dropManager();
    CallControlServiceFactory::install(nullptr);
    HttpHelperFactory::setMaker(nullptr);
  }

  // A test that wants its own media provider calls dropManager() and then this. Dropping first
  // matters: assigning over a live manager would skip its disconnect and leave the observer
  // registered with it. The same observer is used again, so its entries carry on from the earlier
  // manager. A failed ASSERT leaves only this function, not the calling test.
  void makeManager(MediaProvider* provider = nullptr) {
    manager = CallControlManager::create(provider);
    ASSERT_TRUE(manager);
    manager->addCC_Observer(&observer);
    manager->addECC_Observer(&observer);
    manager->addConnectionStatusObserver(&observer);
    manager->addMedia_Observer(&observer);
    manager->addPhone_Observer(&observer);
  }

  void dropManager() {
    // Makes a second call harmless, as when a test drops the manager itself and TearDown follows.
    if (!manager) return;
    // Disconnecting while the observers are still registered lets its events be recorded. They are
    // removed before the manager is released, since it holds only plain pointers to an object the
    // fixture owns.
    manager->disconnect();
    manager->removeCC_Observer(&observer);
    manager->removeECC_Observer(&observer);
    manager->removeConnectionStatusObserver(&observer);
    manager->removeMedia_Observer(&observer);
    manager->removePhone_Observer(&observer);
    manager.reset();
  }

  /// The events delivered so far, once everything queued has run.
  std::vector<std::string> delivered() {
    // Without this wait the list could miss events still in the queue. It needs a live manager, so
    // call it before dropManager().
    EXPECT_TRUE(manager->syncEvent());
    return observer.entries();
  }
  /// The events delivered since the last call.
  std::vector<std::string> newEvents() {
    std::vector<std::string> all = delivered();
    // With 3 events seen and 5 delivered, this copies the last two and moves the mark to 5.
    // Reading through delivered() alone leaves the mark where it was.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  /// Local address, configuration server "tftp-a" serving `device`'s softphone configuration.
  void serveSoftphone(const std::string& device, const std::string& server = "tftp-a") {
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
    manager->setTFTPServers(server);
    // Only the configuration is scripted; a test that needs dial rules adds replies for their URLs
    // itself.
    script->reply(configUrl(server, device), HttpScript::ok(softphoneConfig()));
  }

  /// Credentials, one personalisation server, and its device list.
  void serveDeviceList(const std::vector<Device>& devices, const std::string& server = "plx-a") {
    manager->setAuthenticationCredentials("alice", "pw-1");
    manager->setPlorixServers(server);
    // The list goes out without a version. Nothing is fetched yet: the reply waits until the
    // manager asks this server.
    script->reply(plorixUrl(server), HttpScript::ok(deviceList(devices)));
  }

  /// Local address, CTI server and credentials for a desk-phone connect.
  void readyForDeskphone() {
    // Scripts no HTTP reply at all; a test that needs a device list or configuration adds it.
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
    manager->setCTIServers("cti-a");
    manager->setAuthenticationCredentials("alice", "pw-1");
  }

  /// The service calls logged so far whose text starts with `prefix`.
  std::vector<std::string> serviceCalls(const std::string& prefix) {
    // Entries come back in logged order. The text must match at its very start; an entry shorter
    // than the prefix is left out, and an empty prefix returns the whole log.
    std::vector<std::string> out;
    for (const auto& entry : serviceLog.entries())
      if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
    return out;
  }

  // Members are destroyed in reverse order, so the manager goes before the observer it points to,
  // the factory before its log, and this capture last of all. Keep that order when adding members.
  LogCapture log;
  std::shared_ptr<HttpScript> script;
  fakes::CallLog serviceLog;
  std::shared_ptr<fakes::RecordingServiceFactory> factory;
  HostObserver observer;
  std::shared_ptr<CallControlManager> manager;

 private:
  // How many entries newEvents() has already handed out.
  size_t seen_ = 0;
};

}  // namespace managertest
