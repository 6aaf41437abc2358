/*
 * Formats a parsed inbound message for the log, leaving out whichever parts are absent; an
 * undecided connection state prints nothing, not 0.
 */
#include "host/ChannelClientMessage.h"

namespace rivez {

std::string ChannelClientMessage::toString() const {
  std::string s = "channelClientMessage=[";
  if (client_) s += "client=[" + client_->toString() + "] ";
  if (sdkClientMessage_) s += "clientSDKMessage=[" + sdkClientMessage_->toString() + "] ";
  if (!boost::logic::indeterminate(clientConnected_))
    s += std::string("clientConnected=") + (clientConnected_ ? "1" : "0");
  s += " ]";
  return s;
}

}  // namespace rivez
