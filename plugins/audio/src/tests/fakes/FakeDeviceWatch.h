// A stand-in for the udev watch of the duplex device provider: the test sends the uevents.
#pragma once

namespace fakewatch {

// Installs the fake as the maker of every watch created from now on.
void install();
// Reports a uevent (action "add", "remove", "change"; kernel name "pcmC1D0p", "card1") to every
// watch alive, on this thread, as udev reports on the watch's; returns how many got it.
int uevent(const char* action, const char* name);
// Watches alive now, and made since install().
int alive();
int made();

}  // namespace fakewatch
