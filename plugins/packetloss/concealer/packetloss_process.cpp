// Frame processing: routes each 10 or 20 ms frame, received or lost, through the history and
// delay line, the concealment or the fade-in.
//
//   state       entered when                                received frame        lost frame
//   steady      creation, code standard, fade-in complete   record and delay      conceal -> concealing
//   concealing  a lost frame                                fade-in -> recovering conceal
//                                                           (or steady if done)
//   recovering  received while recvSinceLossMS < fadeLenMS  fade-in (-> steady)   conceal -> concealing
#include <cstring>

#include "plugins/packetloss/concealer/packetloss.h"
#include "plugins/packetloss/concealer/packetloss_conceal.h"
#include "plugins/packetloss/concealer/packetloss_private.h"

namespace {

// Records one channel's frame and delays it by D ms: the output is the input D ms late,
// seamless across frames, while the history keeps the undelayed input.
void recordAndDelay(packetloss_state* st, float* frame, int fsKHz, int lengthMS, int channel) {
  const int dn = st->delayMS * fsKHz;
  float kept[5 * PACKETLOSS_MAX_FS_KHZ];
  if (dn > 0) std::memcpy(kept, packetloss_newest(st, channel) + 10 * fsKHz - dn, sizeof(float) * size_t(dn));
  packetloss_updatestate(st, frame, fsKHz, lengthMS, channel);
  if (dn > 0) {
    std::memmove(frame + dn, frame, sizeof(float) * size_t(fsKHz * lengthMS - dn));
    std::memcpy(frame, kept, sizeof(float) * size_t(dn));
  }
}

}  // namespace

void packetloss_doProcess(packetloss_state* st, float** frames, int fsKHz, int indatalenMS, int nChannels, bool lost) {
  if (st->disabled) return;
  // What the buffers were sized for at creation: anything else would write past them.
  if (fsKHz != st->fsKHz || nChannels < 1 || nChannels > st->nChannels || indatalenMS < 1 || indatalenMS > 20 ||
      indatalenMS <= st->delayMS) {
    packetloss_print(st, "packetloss_doProcess: %d kHz, %d ms, %d channels refused\n", fsKHz, indatalenMS, nChannels);
    return;
  }
  if (lost) {
    if (nChannels == 2 && indatalenMS == 20) {
      // Two 10 ms halves, each on the second half of the channel buffers in turn.
      float* halves[2] = {frames[0] + 10 * fsKHz, frames[1] + 10 * fsKHz};
      packetloss_conceal(st, frames, fsKHz, 10, nChannels);
      packetloss_conceal(st, halves, fsKHz, 10, nChannels);
    } else {
      packetloss_conceal(st, frames, fsKHz, indatalenMS, nChannels);
    }
    st->lostMS += indatalenMS;
    st->recvSinceLossMS = 0;
  } else if (st->prevLost || st->recvSinceLossMS < st->fadeLenMS) {
    packetloss_conceal_fade(st, frames, fsKHz, indatalenMS, nChannels);
    st->nLostInRow = 0;
    st->lostMS = 0;
  } else {
    st->nLostInRow = 0;
    st->lostMS = 0;
    if (nChannels == 1) {
      recordAndDelay(st, frames[0], fsKHz, indatalenMS, 0);
    } else {
      for (int step = 0; step < indatalenMS / 10; ++step)
        for (int c = 0; c < 2; ++c) recordAndDelay(st, frames[c] + step * 10 * fsKHz, fsKHz, 10, c);
    }
  }
  st->prevLost = lost;
}
