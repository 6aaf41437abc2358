#pragma once
// The media stack as call control sees it: one audio termination, one video termination and a
// ringer, all owned by the provider (the plain pointers stay valid while it lives), plus
// registration of provider observers (a null observer is logged and ignored).

namespace nuv {
namespace ecc {

class AudioTermination;
class MediaProviderObserver;
class Ringer;
class VideoTermination;

class MediaProvider {
 public:
  virtual ~MediaProvider() {}
  /// Null when the provider has no video.
  virtual VideoTermination* getVideoTermination() = 0;
  /// Null when the provider has no audio.
  virtual AudioTermination* getAudioTermination() = 0;
  /// The audio provider's ringer, or null.
  virtual Ringer* getRinger() = 0;
  virtual void addMediaProviderObserver(MediaProviderObserver* observer) = 0;
  virtual void removeMediaProviderObserver(MediaProviderObserver* observer) = 0;
};

}  // namespace ecc
}  // namespace nuv
