// Server byte streams through the provider's framing and dispatch. A fixed preamble logs in,
// announces a device with two lines, opens both and rings a call, so that the fuzzed bytes
// that follow meet live provider, device, line and call objects; the bytes are then cut into
// messages by their headers exactly as the connection's reader does (with its body cap) and
// dispatched one by one. Requests the objects send go to a connection that swallows them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cti/deskphoneprovider/CDPProvider.h"
#include "cti/deskphoneprovider/CtiConnection.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/ProviderEvents.h"
#include "cti/quozpdu/Responses.h"
#include "fuzz/cti/CtiProviderSession.h"
#include "platform/logging/NUVLog.h"

using namespace cti_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    nuvlog::setLevel("nuv.ecc", NUVLogLevel_Error);
    return true;
  }();
  (void)quiet;
  auto connection = std::make_shared<SwallowingConnection>();
  CDPProvider provider(connection);
  auto credentials = std::shared_ptr<nuv::ecc::CredentialsHelper>();
  provider.Open("127.0.0.1", credentials, nullptr);
  provider.onConnected();
  static const std::string first = preamble();
  static const std::string second = deviceOpened();
  static const std::string third = linesOpenedAndRinging();
  feed(provider, first);
  IDPDevice* device = provider.GetDevice("DEV1");
  if (device != nullptr) device->Open();
  feed(provider, second);
  if (device != nullptr)
    for (IDPLine* line : device->GetLines()) line->Open();
  feed(provider, third);
  feed(provider, std::string(reinterpret_cast<const char*>(data), size));
  provider.Close();
  return 0;
}
