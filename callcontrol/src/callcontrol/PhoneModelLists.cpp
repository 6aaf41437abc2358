#include "callcontrol/src/callcontrol/PhoneModelLists.h"

#include <algorithm>
#include <mutex>

namespace nuv {
namespace ecc {

namespace {

// Catalogue names of the soft clients (model ids 503, 562, 575, 634, 649, 652 and their
// older listings).
const char* const kSoftClients[] = {
    "Kestrava Unified Client Services Framework",
    "Kestrava Unified Client Services Framework for Desktop",
    "Kestrava Virtual Desktop Client Venk A",
    "Kestrava Virtual Desktop Client Venk A for Thin Clients",
    "Kestrava Virtual Desktop Client Venk B",
    "Kestrava Virtual Desktop Client Venk B for Thin Clients",
    "Kestrava Slate Tablet Client",
    "Kestrava Dual Mode for Handset A",
    "Kestrava Dual Mode for Handset A Phone",
    "Kestrava Dual Mode for Handset B",
    "Kestrava Dual Mode for Handset B Phone",
};

const char* const kPersonalCommunicator = "Kestrava Personal Communicator";

// Devices that are neither soft clients nor desk phones.
const char* const kOtherNonDeskPhones[] = {
    "Kestrava Voice Gateway 2800", "Kestrava Voice Gateway 2900", "Kestrava Voice Gateway 3800",
    "Kestrava Voice Gateway 3900", "Kestrava Voice Gateway 4300", "Kestrava Voice Gateway 4400",
    "Kestrava Router Voice Module", "Kestrava Router Voice Module FXS",
    "Kestrava Router Voice Module FXO", "Kestrava Analog Telephone Adapter 180",
    "Kestrava Analog Telephone Adapter 186", "Kestrava Analog Telephone Adapter 187",
    "Kestrava Analog Telephone Adapter 190", "Kestrava Analog Telephone Adapter 191",
    "Kestrava Conference Bridge", "Kestrava Conference Bridge Hardware",
    "Kestrava Conference Bridge Software", "Kestrava Multipoint Control Unit",
    "Kestrava Multipoint Video Unit", "Kestrava Immersive Room System 1000",
    "Kestrava Immersive Room System 3000", "Kestrava Immersive Room System 500",
    "Kestrava Room Video System", "Kestrava Room Video Codec", "Kestrava Video Codec C40",
    "Kestrava Video Codec C60", "Kestrava Video Codec C90", "Kestrava Line Expansion Module 1",
    "Kestrava Line Expansion Module 2", "Kestrava Key Expansion Module",
    "Third-party SIP Device (Basic)", "Third-party SIP Device (Advanced)",
    "Third-party AS-SIP Endpoint", "Generic Desktop Video Endpoint",
    "Generic Single Screen Room System", "Generic Multiple Screen Room System",
    "Kestrava Mobile Client", "Kestrava Mobile Client for Handset A",
    "Kestrava Mobile Client for Handset B", "Kestrava Dual Mode Client",
    "Kestrava Remote Device", "CTI Remote Device", "CTI Port", "CTI Route Point",
    "Kestrava Voice Mail Port", "Kestrava Media Termination Point", "Kestrava Transcoder",
    "Kestrava Music On Hold Server", "Kestrava Gatekeeper", "Kestrava Intercluster Trunk",
    "Kestrava SIP Trunk", "Kestrava H.323 Client", "Kestrava H.323 Gateway",
    "Kestrava Video Conference Bridge", "Kestrava Video Conference Bridge (Software)",
};

struct Lists {
  std::mutex mutex;
  std::vector<std::string> softClients;
  std::vector<std::string> others;
  Lists()
      : softClients(std::begin(kSoftClients), std::end(kSoftClients)),
        others(std::begin(kOtherNonDeskPhones), std::end(kOtherNonDeskPhones)) {}
};

Lists& lists() {
  static Lists l;
  return l;
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

bool PhoneModelLists::isSoftClientDescription(const std::string& description) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return contains(lists().softClients, description);
}

bool PhoneModelLists::isExcludedFromDeskPhones(const std::string& description) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return description == kPersonalCommunicator || contains(lists().softClients, description) ||
         contains(lists().others, description);
}

std::vector<std::string> PhoneModelLists::softClientDescriptions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().softClients;
}

std::vector<std::string> PhoneModelLists::deskPhoneExclusions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  std::vector<std::string> all(1, kPersonalCommunicator);
  all.insert(all.end(), lists().softClients.begin(), lists().softClients.end());
  all.insert(all.end(), lists().others.begin(), lists().others.end());
  return all;
}

void PhoneModelLists::setSoftClientDescriptions(const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().softClients = descriptions;
}

void PhoneModelLists::setOtherNonDeskPhoneDescriptions(
    const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().others = descriptions;
}

}  // namespace ecc
}  // namespace nuv
