/*
 * Carries a name, a number and an active flag behind the IDPRemoteDestinationInfo getters, which
 * return strings by value, so a caller's copy outlives the object.
 */
#pragma once
// One remote destination of a device: set at construction, never changed.

#include <string>

#include "cti/deskphoneprovider/IDPDevice.h"

class CDPRemoteDestinationInfo : public IDPRemoteDestinationInfo {
 public:
  CDPRemoteDestinationInfo(std::string name, std::string number, bool active)
      : m_strName(std::move(name)), m_strNumber(std::move(number)), m_bActive(active) {}
  std::string GetName() override { return m_strName; }
  std::string GetNumber() override { return m_strNumber; }
  bool IsActive() override { return m_bActive; }

 private:
  // Const members rule out assignment; a change needs a new object.
  const std::string m_strName;
  const std::string m_strNumber;
  const bool m_bActive;
};
