#pragma once
// Converters between the channel message records and their property trees. Each fromPtree
// works on its own copy of the tree, fills the given object, logs every refusal through the
// log (when not null) and returns true on success; each toPtree returns a new tree.
//
// Inbound record (any member order; every member optional to the codec):
//   "client":                   {"id","name","url","hostname","type": texts; other keys ignored}
//   "kestravaSDKClientMessage": {"name","messageId": texts, "content": any value; nothing else}
//   "clientConnected":          true | false
// Outbound record (this member order, empty texts left out):
//   "client":                   {"id","url","name","hostname"}
//   "kestravaSDKServerMessage": {"messageId","replyToMessageId","error","name","content"}

#include <memory>

#include "host/ChannelClient.h"
#include "host/ChannelClientMessage.h"
#include "host/ChannelServerMessage.h"
#include "host/ContentTree.h"
#include "host/SDKClientMessage.h"
#include "host/SDKServerMessage.h"

namespace rivez {

class ILog;

class ChannelClientMessagePtree {
 public:
  static bool fromPtree(const ContentTree& tree, ILog* log,
                        const std::shared_ptr<ChannelClientMessage>& message);
};

class ChannelClientPtree {
 public:
  static bool fromPtree(const ContentTree& tree, ILog* log,
                        const std::shared_ptr<ChannelClient>& client);
  static ContentTree toPtree(const std::shared_ptr<ChannelClient>& client);
};

class SDKClientMessagePtree {
 public:
  static bool fromPtree(const ContentTree& tree, ILog* log,
                        const std::shared_ptr<SDKClientMessage>& request);
};

class ChannelServerMessagePtree {
 public:
  static ContentTree toPtree(const std::shared_ptr<ChannelServerMessage>& message);
};

class SDKServerMessagePtree {
 public:
  static ContentTree toPtree(const std::shared_ptr<SDKServerMessage>& reply);
};

}  // namespace rivez
