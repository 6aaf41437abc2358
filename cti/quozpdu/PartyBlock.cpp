#include "cti/quozpdu/PartyBlock.h"

void PartyBlock::partyBlockFields(FieldVisitor& f) {
  f.string(callingPartyNumber);      // +0
  f.string(calledPartyNumber);       // +2
  f.string(party3Number);            // +4
  f.string(party4Number);            // +6
  f.flag(callingNumberPi);           // +8
  f.flag(callingNamePi);             // +9
  f.flag(calledNumberPi);            // +10
  f.flag(calledNamePi);              // +11
  f.flag(party3NumberPi);            // +12
  f.flag(party3NamePi);              // +13
  f.flag(party4NumberPi);            // +14
  f.flag(party4NamePi);              // +15
  f.seq16(unicodeCallingPartyName);  // +16
  f.seq16(unicodeCalledPartyName);   // +20
  f.seq16(unicodeParty3Name);        // +24
  f.seq16(unicodeParty4Name);        // +28
  f.int32(callingNameSelector);      // +32
  f.int32(calledNameSelector);       // +33
  f.int32(party3NameSelector);       // +34
  f.int32(party4NameSelector);       // +35
}
