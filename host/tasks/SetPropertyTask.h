#pragma once
// "setProperty": content {name: value} with exactly one member. "CtiAddressList",
// "TftpAddressList" and "PlorixAddressList" take an array of strings; "MediaPortSplitting" a
// boolean. Every member is checked before any is applied, so a refused request changes
// nothing. Success echoes the content.

#include <string>

#include "host/TaskImpl.h"

namespace rivez {

class SetPropertyTask : public TaskImpl {
 public:
  void execute() override;
  static bool supportedProperty(const std::string& name);
};

}  // namespace rivez
