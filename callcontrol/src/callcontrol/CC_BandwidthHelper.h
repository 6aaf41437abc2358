#pragma once
// Host bandwidth policy per call, asked when a call's media is set up. Must be thread-safe:
// the services call it on their own threads.

#include <memory>

namespace nuv {
namespace ecc {

class CC_Call;

class CC_BandwidthHelper {
 public:
  virtual ~CC_BandwidthHelper() {}
  virtual bool getClientTxFastAdaptationPolicy(std::shared_ptr<CC_Call> call) = 0;
  /// bit/s; -1 for none.
  virtual int getClientTxBandwidth(std::shared_ptr<CC_Call> call) = 0;
  virtual int getClientRxBandwidth(std::shared_ptr<CC_Call> call) = 0;
};

}  // namespace ecc
}  // namespace nuv
