#pragma once
// The common rule of every snapshot getter: a registered snapshot gives its member, anything
// else (null, unknown, released) the getter's default and the "SNAPSHOT-failed" notice.

#include "sipstack/ccapp/ccapp_snapshot.h"

template <typename T, typename Snapshot, typename Read>
T ccapp_get(const Snapshot* snapshot, const char* fname, T fallback, Read read) {
  T value = fallback;
  ccapp_snapshot_read(snapshot, fname, [&] { value = read(*snapshot); });
  return value;
}

/// A text member: null for an unknown snapshot (and for a null member).
template <typename Snapshot, typename Read>
const char* ccapp_get_text(const Snapshot* snapshot, const char* fname, Read read) {
  return ccapp_get<const char*>(snapshot, fname, nullptr, read);
}
