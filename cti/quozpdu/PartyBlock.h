#pragma once
// The party block: twenty fields (36 words) that the call-announcing events, the party-change
// events, CALL_STATE_CHANGED_EVENT and CALL_GET_INFO_RESPONSE carry in the same order, each
// message at its own place. A message class inherits the fields and lists them with
// partyBlockFields() where they stand.
//
//   +0  callingPartyNumber   string      +12 party3NumberPi  flag
//   +2  calledPartyNumber    string      +13 party3NamePi    flag
//   +4  party3Number         string      +14 party4NumberPi  flag
//   +6  party4Number         string      +15 party4NamePi    flag
//   +8  callingNumberPi      flag        +16 unicodeCallingPartyName  16-bit sequence
//   +9  callingNamePi        flag        +20 unicodeCalledPartyName   16-bit sequence
//   +10 calledNumberPi       flag        +24 unicodeParty3Name        16-bit sequence
//   +11 calledNamePi         flag        +28 unicodeParty4Name        16-bit sequence
//   +32..35 callingNameSelector, calledNameSelector, party3NameSelector, party4NameSelector
//
// The provider model names a party by its UTF-16 name when the two name selectors are equal
// and that name holds at least two units, else by the message's 8-bit name.

#include <cstdint>
#include <string>
#include <vector>

#include "cti/protocolelement/FieldVisitor.h"

struct PartyBlock {
  /// Lists the twenty fields in wire order.
  void partyBlockFields(FieldVisitor& f);

  std::string callingPartyNumber;
  std::string calledPartyNumber;
  std::string party3Number;
  std::string party4Number;
  bool callingNumberPi = false;  // true: the number may be shown
  bool callingNamePi = false;
  bool calledNumberPi = false;
  bool calledNamePi = false;
  bool party3NumberPi = false;
  bool party3NamePi = false;
  bool party4NumberPi = false;
  bool party4NamePi = false;
  std::vector<int16_t> unicodeCallingPartyName;  // UTF-16 code units
  std::vector<int16_t> unicodeCalledPartyName;
  std::vector<int16_t> unicodeParty3Name;
  std::vector<int16_t> unicodeParty4Name;
  int32_t callingNameSelector = 0;
  int32_t calledNameSelector = 0;
  int32_t party3NameSelector = 0;
  int32_t party4NameSelector = 0;
};
