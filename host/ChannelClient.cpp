/*
 * Builds the page identity's log text; the id is printed even when empty, the other fields only
 * when set.
 */
#include "host/ChannelClient.h"

namespace rivez {

std::string ChannelClient::toString() const {
  std::string s = "id=[" + id_ + "]";
  if (!url_.empty()) s += " url=[" + url_ + "]";
  if (!hostname_.empty()) s += " hostname=[" + hostname_ + "]";
  if (!name_.empty()) s += " name=[" + name_ + "]";
  if (!type_.empty()) s += " type=[" + type_ + "]";
  return s;
}

}  // namespace rivez
