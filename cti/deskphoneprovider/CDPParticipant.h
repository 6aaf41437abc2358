#pragma once
// The record of one party of a desk-phone call. The call creates it and keys it by number;
// it may later replace the name and both presentation flags in place (Update), while the
// number and the uid never change.
//
// Threading: uids are taken from an atomic counter, so participants may be created on any
// thread; the getters and Update may run on different threads at once.

#include <atomic>
#include <mutex>
#include <string>

#include "cti/deskphoneprovider/IDPParticipant.h"

class CDPParticipant : public IDPParticipant {
 public:
  CDPParticipant(std::string name, std::string number, bool nameShown, bool numberShown);

  std::string GetName() override;
  std::string GetNumber() override;
  int GetUID() override { return m_nUid; }

  /// New name and presentation flags for the same party.
  void Update(const std::string& name, bool nameShown, bool numberShown);

  /// The uid the next participant gets; 1 at program start.
  static std::atomic<int> m_nNextUid;

 private:
  std::mutex m_mutex;  // guards the name and the two flags
  std::string m_strName;
  const std::string m_strNumber;
  bool m_bNameShown;
  bool m_bNumberShown;
  const int m_nUid;
};
