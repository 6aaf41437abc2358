#include "platform/base/Runnable.h"
// Runnable is an interface; this unit only anchors it in the library.
