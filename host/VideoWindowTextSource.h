#pragma once
// Hands the host's locale and localised texts to the external video window, which lives in a
// lower layer and asks through its own provider. Installed once at start, before any window
// opens, so the close prompt speaks the user's language and lays out right to left where the
// language is written that way.

namespace rivez {

/// Installs the host's locale code, right-to-left flag and "promptEndCall", "yes" and "no"
/// texts as the video window's provider.
void installVideoWindowTextSource();

}  // namespace rivez
