#pragma once
// The window state object of the external video window, sent with every "externalwindowevent".
// Stateless, reentrant.

#include "host/ContentTree.h"

namespace rivez {

struct ExternalWindowState;

class ExternalWindowStateToPtree {
 public:
  /// "callId", "showing", "selfViewPip", "alwaysOnTop", "preview", "title" in that order. A null
  /// state gives the state of a window that follows no call and is not shown.
  static ContentTree toPtree(const ExternalWindowState* state);
};

}  // namespace rivez
