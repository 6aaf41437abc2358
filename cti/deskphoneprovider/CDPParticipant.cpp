#include "cti/deskphoneprovider/CDPParticipant.h"

#include <utility>

std::atomic<int> CDPParticipant::m_nNextUid{1};

CDPParticipant::CDPParticipant(std::string name, std::string number, bool nameShown,
                               bool numberShown)
    : m_strName(std::move(name)),
      m_strNumber(std::move(number)),
      m_bNameShown(nameShown),
      m_bNumberShown(numberShown),
      // Participants are made on the dispatch thread and on the service's caller thread:
      // the counter is atomic so that no two get the same uid.
      m_nUid(m_nNextUid.fetch_add(1, std::memory_order_relaxed)) {}

std::string CDPParticipant::GetName() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_bNameShown ? m_strName : std::string("Private");
}

std::string CDPParticipant::GetNumber() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_bNumberShown ? m_strNumber : std::string();
}

void CDPParticipant::Update(const std::string& name, bool nameShown, bool numberShown) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_strName = name;
  m_bNameShown = nameShown;
  m_bNumberShown = numberShown;
}
