/*
 * Converts channel messages between property trees and records. Inbound, the outer codec splits a
 * record into client, request and connection notice and hands the first two to their own codecs;
 * outbound, the server message codec nests the client and reply trees. Inbound codecs take known
 * members out of a private copy, so what remains shows up unknown keys. Parsing continues past a
 * failure, so a refused record may still be partly filled.
 */
#include "host/ChannelMessagePtree.h"

#include "host/ILog.h"
#include "host/PtreeUtil.h"
#include "host/TaskParamUtil.h"

namespace rivez {

namespace {
const char kFailed[] = "Failed parsing SDK client message";

// Appends with push_back, which keeps the members in call order and takes the key literally rather
// than as a dotted path.
void putIfSet(ContentTree& tree, const char* key, const std::string& value) {
  if (!value.empty()) tree.push_back(ContentTree::value_type(key, ContentTree(value)));
}
}  // namespace

// The result is false if a nested codec refuses its part, the notice is not a boolean, a key is
// repeated or an unknown key is left. The caller must supply a non-null message.
bool ChannelClientMessagePtree::fromPtree(const ContentTree& tree, ILog* log,
                                          const std::shared_ptr<ChannelClientMessage>& message) {
  ContentTree copy(tree);
  const bool repeated = PtreeUtil::containsDuplicateKey(copy, log);
  ContentTree client, request, connected;
  const bool hasClient = PtreeUtil::removeAtKey("client", copy, client, log);
  const bool hasRequest = PtreeUtil::removeAtKey("kestravaSDKClientMessage", copy, request, log);
  const bool hasConnected = PtreeUtil::removeAtKey("clientConnected", copy, connected, log);
  // Must follow the three removals: with {"client":{...},"extra":1} only "extra" is left by then,
  // and the record is refused.
  const bool leftover = !PtreeUtil::checkPtreeIsEmpty(copy, log);

  bool ok = true;
  if (hasClient) {
    auto c = std::make_shared<ChannelClient>();
    // Attached before parsing, so the message keeps the client and the fields that were read even
    // if the client is refused.
    message->setClient(c);
    if (!ChannelClientPtree::fromPtree(client, log, c)) ok = false;
  }
  if (hasRequest) {
    auto r = std::make_shared<SDKClientMessage>();
    message->setSDKClientMessage(r);
    if (!SDKClientMessagePtree::fromPtree(request, log, r)) ok = false;
  }
  // On a value that is not a boolean, the notice stays indeterminate, so it cannot be mistaken for
  // false.
  if (hasConnected) {
    bool value = false;
    if (PtreeUtil::ptreeToBool(connected, value, log))
      message->setClientConnected(value);
    else
      ok = false;
  }
  // Logs only this level's own refusals; a failure inside a nested codec reaches the caller
  // through ok.
  if (repeated || leftover) {
    say(log, kFailed);
    return false;
  }
  return ok;
}

// Only a repeated key fails here. A field that cannot be read is left unset, and keys that remain
// in the copy are not checked.
bool ChannelClientPtree::fromPtree(const ContentTree& tree, ILog* log,
                                   const std::shared_ptr<ChannelClient>& client) {
  ContentTree copy(tree);
  const bool repeated = PtreeUtil::containsDuplicateKey(copy, log);
  std::string id, name, url, hostname, type;
  using Api = ApiReturnCodeEnum;
  if (TaskParamUtil::removeString("id", copy, false, id, log) == Api::eNoError) client->setId(id);
  if (TaskParamUtil::removeString("name", copy, false, name, log) == Api::eNoError)
    client->setName(name);
  if (TaskParamUtil::removeString("url", copy, false, url, log) == Api::eNoError)
    client->setUrl(url);
  if (TaskParamUtil::removeString("hostname", copy, false, hostname, log) == Api::eNoError)
    client->setHostname(hostname);
  if (TaskParamUtil::removeString("type", copy, false, type, log) == Api::eNoError)
    client->setType(type);
  return !repeated;
}

// The type is not written out; a null client gives an empty tree.
ContentTree ChannelClientPtree::toPtree(const std::shared_ptr<ChannelClient>& client) {
  ContentTree tree;
  if (!client) return tree;
  putIfSet(tree, "id", client->getId());
  putIfSet(tree, "url", client->getUrl());
  putIfSet(tree, "name", client->getName());
  putIfSet(tree, "hostname", client->getHostname());
  return tree;
}

// Stricter than the client codec: an unknown key, a repeated key or a failed name or messageId
// refuses the request. Content is taken as a whole subtree without looking inside.
bool SDKClientMessagePtree::fromPtree(const ContentTree& tree, ILog* log,
                                      const std::shared_ptr<SDKClientMessage>& request) {
  ContentTree copy(tree);
  const bool repeated = PtreeUtil::containsDuplicateKey(copy, log);
  std::string name, messageId;
  const int nameResult = TaskParamUtil::removeString("name", copy, false, name, log);
  const int idResult = TaskParamUtil::removeString("messageId", copy, false, messageId, log);
  ContentTree content;
  const bool hasContent = PtreeUtil::removeAtKey("content", copy, content, log);
  const bool leftover = !PtreeUtil::checkPtreeIsEmpty(copy, log);

  // Stored before the verdict, so a request refused for an extra key still carries the messageId
  // that was read.
  if (nameResult == ApiReturnCodeEnum::eNoError) request->setName(name);
  if (idResult == ApiReturnCodeEnum::eNoError) request->setMessageId(messageId);
  if (hasContent) request->setContent(std::make_shared<ContentTree>(content));
  if (repeated || leftover || nameResult != ApiReturnCodeEnum::eNoError ||
      idResult != ApiReturnCodeEnum::eNoError) {
    say(log, kFailed);
    return false;
  }
  return true;
}

ContentTree ChannelServerMessagePtree::toPtree(const std::shared_ptr<ChannelServerMessage>& message) {
  ContentTree tree;
  if (!message) return tree;
  if (message->getClient())
    tree.push_back(ContentTree::value_type("client", ChannelClientPtree::toPtree(message->getClient())));
  if (message->getSDKServerMessage())
    tree.push_back(ContentTree::value_type(
        "kestravaSDKServerMessage", SDKServerMessagePtree::toPtree(message->getSDKServerMessage())));
  return tree;
}

// Content is tested for null, not emptiness, so an empty content tree is still written while empty
// texts are dropped.
ContentTree SDKServerMessagePtree::toPtree(const std::shared_ptr<SDKServerMessage>& reply) {
  ContentTree tree;
  if (!reply) return tree;
  putIfSet(tree, "messageId", reply->getMessageId());
  putIfSet(tree, "replyToMessageId", reply->getReplyToMessageId());
  putIfSet(tree, "error", reply->getError());
  putIfSet(tree, "name", reply->getName());
  if (reply->getContent())
    tree.push_back(ContentTree::value_type("content", *reply->getContent()));
  return tree;
}

}  // namespace rivez
