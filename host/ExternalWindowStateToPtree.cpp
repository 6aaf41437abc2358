#include "host/ExternalWindowStateToPtree.h"

#include "host/JSONHack.h"
#include "host/callcontrol/ExternalWindowState.h"

namespace rivez {

ContentTree ExternalWindowStateToPtree::toPtree(const ExternalWindowState* state) {
  const ExternalWindowState none;
  const ExternalWindowState& s = state ? *state : none;
  ContentTree tree;
  tree.put("callId", JSONHack::getInt(s.callId));
  tree.put("showing", JSONHack::getBool(s.showing));
  tree.put("selfViewPip", JSONHack::getBool(s.selfViewPip));
  tree.put("alwaysOnTop", JSONHack::getBool(s.alwaysOnTop));
  tree.put("preview", JSONHack::getBool(s.preview));
  tree.put("title", JSONHack::escapeUnicode(s.title.c_str()));
  return tree;
}

}  // namespace rivez
