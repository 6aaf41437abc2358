/*
 * Supplies the do-nothing defaults that concrete work items inherit or override.
 */
#include "callcontrol/src/common/thread/WorkItem.h"

WorkItem::~WorkItem() = default;

void WorkItem::run() {}
