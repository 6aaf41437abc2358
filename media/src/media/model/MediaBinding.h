#pragma once
// The base of a service's media side, through which the service drives the media provider.
// It is itself the service's media configuration, holds the provider it was built with and
// the owner's bandwidth-policy helper (neither owned), keeps the observers that hear about
// the streams it opens and closes, and answers the system maximum bandwidth.
//
// The helper and the provider are set before media runs and only read afterwards.

#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/src/media/contract/MediaBindingObserver.h"
#include "media/src/media/contract/Units.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace nuv {
namespace ecc {

class MediaBindingHelper;
class MediaProvider;

class MediaBinding : public MediaConfiguration, public ObservedByImpl<MediaBindingObserver> {
 public:
  explicit MediaBinding(MediaProvider* provider) : provider_(provider) {}
  MediaBinding(const MediaBinding&) = delete;
  MediaBinding& operator=(const MediaBinding&) = delete;
  ~MediaBinding() override {}

  /// The most the media engine can receive on main video, in bit/s; -1 when not known (no
  /// provider, no video termination, no capabilities, or no max-br).
  virtual Units<int, -1> getSystemMaxBandwidth();
  virtual MediaProvider* getMediaProvider() { return provider_; }

  void setMediaBindingHelper(MediaBindingHelper* helper) { helper_ = helper; }
  MediaBindingHelper* getMediaBindingHelper() const { return helper_; }

 private:
  MediaBindingHelper* helper_ = nullptr;
  MediaProvider* provider_;
};

}  // namespace ecc
}  // namespace nuv
