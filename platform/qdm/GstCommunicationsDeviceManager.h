#pragma once
// The device manager over GStreamer: a GstDeviceMonitor for microphones (Audio/Source),
// speakers (Audio/Sink) and cameras (Video/Source) whose bus a thread of its own ("qdm-monitor")
// reads, telling the observers of added, removed and changed devices; and a PCM player that
// plays a Source through appsrc ! audioconvert ! audioresample ! the device's sink.
//
// Per-kind identifier and name of a device: both are GStreamer's display name of the device,
// which the media layer's device selection matches. The default device of a kind is the one
// whose properties say "is-default"; vendor and product ids and the hardware identifier come
// from the device's properties when the provider gives them.
//
// Threading: every call is thread-safe; observers run on the monitor's thread, playout-ended
// reports on each session's thread.

#include <memory>

#include "platform/qdm/CommunicationsDeviceManager.h"

namespace nuv {
namespace qdm {

/// Installs the GStreamer device manager as what CommunicationsDeviceManager::create makes
/// (initialising GStreamer when needed).
void installGstDeviceManager();

/// A new GStreamer device manager with its monitor started; empty when GStreamer cannot start
/// the monitor.
std::shared_ptr<CommunicationsDeviceManager> createGstDeviceManager();

}  // namespace qdm
}  // namespace nuv
