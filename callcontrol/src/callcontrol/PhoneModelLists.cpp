#include "callcontrol/src/callcontrol/PhoneModelLists.h"

#include <algorithm>
#include <mutex>

namespace nuv {
namespace ecc {

namespace {

// Placeholders until a deployment installs its own catalogue through the setters: numbered
// neutral names, so that no entry reads like a real product.
constexpr int kSoftClientCount = 11;
constexpr int kOtherNonDeskPhoneCount = 91;
const char kDefaultPersonalCommunicator[] = "Personal communicator model 1";

std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

struct Lists {
  std::mutex mutex;
  std::vector<std::string> softClients = numbered("Soft client model ", kSoftClientCount);
  std::string personalCommunicator = kDefaultPersonalCommunicator;
  std::vector<std::string> others = numbered("Other device model ", kOtherNonDeskPhoneCount);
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
  return description == lists().personalCommunicator ||
         contains(lists().softClients, description) ||
         contains(lists().others, description);
}

std::vector<std::string> PhoneModelLists::softClientDescriptions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().softClients;
}

std::vector<std::string> PhoneModelLists::deskPhoneExclusions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  std::vector<std::string> all(1, lists().personalCommunicator);
  all.insert(all.end(), lists().softClients.begin(), lists().softClients.end());
  all.insert(all.end(), lists().others.begin(), lists().others.end());
  return all;
}

std::string PhoneModelLists::personalCommunicatorDescription() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().personalCommunicator;
}

std::vector<std::string> PhoneModelLists::otherNonDeskPhoneDescriptions() {
  std::lock_guard<std::mutex> lock(lists().mutex);
  return lists().others;
}

void PhoneModelLists::setSoftClientDescriptions(const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().softClients = descriptions;
}

void PhoneModelLists::setPersonalCommunicatorDescription(const std::string& description) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().personalCommunicator = description;
}

void PhoneModelLists::setOtherNonDeskPhoneDescriptions(
    const std::vector<std::string>& descriptions) {
  std::lock_guard<std::mutex> lock(lists().mutex);
  lists().others = descriptions;
}

}  // namespace ecc
}  // namespace nuv
