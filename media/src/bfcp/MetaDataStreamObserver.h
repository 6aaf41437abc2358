#pragma once
// Optional receiver of presentation-stream metadata: told when this side starts and stops
// transmitting its presentation.

#include <string>

namespace nuv {
namespace ecc {

class MetaDataStreamObserver {
 public:
  virtual ~MetaDataStreamObserver() {}
  virtual void sendMetaData(int streamId, const std::string& localAddress, int localPort,
                            const std::string& remoteAddress, int remotePort,
                            const std::string& transport, int kind,
                            const std::string& clientName, const std::string& clientVersion) = 0;
  virtual void stopMetaData(int streamId) = 0;
};

}  // namespace ecc
}  // namespace nuv
