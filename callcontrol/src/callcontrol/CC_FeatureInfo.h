#pragma once
// Snapshot of one feature button of the device.

#include <string>

namespace nuv {
namespace ecc {

class CC_FeatureInfo {
 public:
  virtual ~CC_FeatureInfo() {}
  virtual int getButton() = 0;
  /// Stack feature id (cc_line_feature_names).
  virtual int getFeatureID() = 0;
  virtual std::string getDisplayName() = 0;
  virtual std::string getSpeedDialNumber() = 0;
  /// Busy-lamp contact.
  virtual std::string getContact() = 0;
  virtual std::string getRetrievalPrefix() = 0;
  /// cc_feature_option_mask_names.
  virtual int getFeatureOptionMask() = 0;
};

}  // namespace ecc
}  // namespace nuv
