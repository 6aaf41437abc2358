#pragma once
// Root of the desk-phone provider model's interfaces: objects are deleted through it.

class IDPBase {
 public:
  virtual ~IDPBase() = default;
};
