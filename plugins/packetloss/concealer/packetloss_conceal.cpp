/*
 * Replaces lost frames with predicted audio and blends received audio back in after a loss. The
 * first lost frame of a run analyses the history and sets the gain; later ones continue the
 * prediction and lower the gain. Made audio goes back into the history, which supplies the old
 * side of the next seam when there is look-ahead. The fade-in relies on the gain, fade length and
 * overlap that concealment left in the state.
 */
#include "plugins/packetloss/concealer/packetloss_conceal.h"

#include <algorithm>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/packetloss/concealer/packetloss_pitch.h"
#include "plugins/packetloss/concealer/packetloss_private.h"

namespace {

// Multiplies S[0 .. n) by a level running linearly from `from` (before the first sample) to
// `to` (at the last).
void ramp(float* S, int n, float from, float to) {
  const float slope = (to - from) / float(n);
  for (int i = 0; i < n; ++i) S[i] *= from + float(i + 1) * slope;
}

}  // namespace

// Cross-fades from old to fresh over the look-ahead, or over 1 ms without one, then copies the
// rest of fresh. With look-ahead the old side is the end of the 10 ms frame at old; without it,
// old is ignored and out must already hold that side.
float* overlapp_add(float* out, const float* fresh, const float* old, int fsKHz, int delayMS, int indatalenMS) {
  const int F = fsKHz;
  const int n = delayMS > 0 ? delayMS * F : F;
  const float step = 1.0f / float(n);
  float w = 0.0f;
  if (delayMS > 0) {
    const float* tail = old + (10 - delayMS) * F;
    for (int i = 0; i < n; ++i) {
      w += step;
      out[i] = (1.0f - w) * tail[i] + w * fresh[i];
    }
  } else {
    for (int i = 0; i < n; ++i) {
      w += step;
      out[i] = (1.0f - w) * out[i] + w * fresh[i];
    }
  }
  const int total = F * indatalenMS;
  if (total > n) std::memcpy(out + n, fresh + n, sizeof(float) * size_t(total - n));
  return out + n;
}

// The roles are reversed here: dst is the incoming signal and ends at full weight, src the
// outgoing one.
void overlapp_add_store(float* dst, const float* src, int n) {
  if (n < 1) return;
  const float step = 1.0f / float(n);
  float w = 0.0f;
  for (int i = 0; i < n; ++i) {
    w += step;
    dst[i] = w * dst[i] + (1.0f - w) * src[i];
  }
}

void packetloss_conceal(packetloss_state* st, float** frames, int fsKHz, int indatalenMS, int nChannels) {
  const int F = fsKHz, D = st->delayMS;
  // With look-ahead the synthesis starts at the pending tail, OL samples before the lost frame. At
  // F = 48, 10 ms frames and D = 5, FL is 480, OL 240 and SL 720: S[0..480) is played and
  // S[240..720) goes into the history.
  const int FL = F * indatalenMS, OL = std::max(1, D) * F, SL = FL + OL;
  const int k = indatalenMS / 10;
  float* S = packetloss_synth(st);
  for (int c = 0; c < nChannels; ++c) {
    st->fadeLenMS = D == 0 ? 20 : std::min(indatalenMS, 20);
    float* out = frames[c];
    float* newest = packetloss_newest(st, c);
    if (st->nLostInRow == 0) {
      st->gain[c] = 1.0f;
      // The analysis window: the decimator's filter history, then the ring oldest first.
      float* x = packetloss_analysis(st);
      const int pos = F > 8 ? st->decimator[c]->taps - 1 : 0;
      std::memcpy(x, st->decimator[c]->buf, sizeof(float) * size_t(pos));
      for (int slot = 0; slot < 3; ++slot)
        std::memcpy(x + pos + slot * 10 * F, st->history[c][(st->historyIdx[c] + slot) % 3], sizeof(float) * size_t(10 * F));
      const float* s = x + pos;
      pitch_predict(st, x, packetloss_acf(st), pos, F, c);
      if (!st->transient[c]) {
        predict(st, s, S, F, st->pitchLag[c], SL, 0, 1, c);
        // Continue the level trend before the loss: 1 - levelRatio per 10 ms.
        const float d = (1.0f - st->levelRatio[c]) / float(10 * F);
        ramp(S, SL, 1.0f, std::max(0.0f, 1.0f - float(SL) * d));
        // Taken at FL, not SL, because the next synthesis starts there, OL samples before this one
        // ends. A levelRatio of 0.8 over 20 ms gives 0.6.
        st->gain[c] = std::max(0.0f, 1.0f - float(FL) * d);
        overlapp_add(out, S, newest, F, D, indatalenMS);
      } else {
        if (D > 0) {
          // The pending tail falls linearly to silence; the rest stays as given.
          const float* tail = s + 30 * F - OL;
          for (int i = 0; i < OL; ++i) out[i] = tail[i] * (1.0f - float(i + 1) / float(OL));
        }
        std::fill(S, S + SL, 0.0f);
      }
    } else {
      if (D == 0) std::memcpy(out, st->overlap[c], sizeof(float) * size_t(F));
      if (!st->transient[c])
        predict(st, nullptr, S, F, st->pitchLag[c], SL, 1, 1, c);
      else
        std::fill(S, S + SL, 0.0f);
      // Full level for the first 20 ms of a run, then down by a quarter per 10 ms.
      const float g = st->gain[c];
      const float d = st->lostMS >= 20 ? 0.25f / float(10 * F) : 0.0f;
      ramp(S, SL, g, std::max(0.0f, g - float(SL) * d));
      if (st->lostMS >= 20) st->gain[c] = std::max(0.0f, g - float(indatalenMS) / 40.0f);
      overlapp_add(out, S, newest, F, D, indatalenMS);
    }

    // Record what was made, so that the next frame continues from it.
    if (D == 0) std::memcpy(st->overlap[c], S + FL, sizeof(float) * size_t(F));
    // The history does not advance for other lengths, so the patch below, which counts back k
    // slots, must be skipped too.
    if (indatalenMS != 10 && indatalenMS != 20) {
      packetloss_print(st, "packetloss_updatestate %d is an ILLEGAL indatalenMS\n", indatalenMS);
      continue;
    }
    packetloss_updatestate(st, D == 0 ? out : S + OL, F, indatalenMS, c);
    if (D > 0) {
      // The slot that was newest before the update ends with what was actually played over
      // the pending tail.
      float* played = st->history[c][(st->historyIdx[c] - k + 2 + 3) % 3];
      std::memcpy(played + (10 - D) * F, out, sizeof(float) * size_t(D * F));
    }
  }
  // Counted after the loop so that each channel sees 0 in the first lost frame and gets its own
  // analysis.
  st->nLostInRow++;
}

void packetloss_conceal_fade(packetloss_state* st, float** frames, int fsKHz, int indatalenMS, int nChannels) {
  const int F = fsKHz, D = st->delayMS;
  const float step = 1.0f / float(F * st->fadeLenMS);
  // The weight runs from step to 1 over the fade: 1/480 to 480/480 for 10 ms at F = 48.
  if (st->recvSinceLossMS == 0) st->fadeWeight = step;
  const int sub = nChannels == 2 ? 10 : indatalenMS;
  const int subFrames = indatalenMS / sub;
  const int Dn = D * F, Lx = std::max(F, Dn);
  float* T = packetloss_fade_synth(st);
  for (int sf = 0; sf < subFrames; ++sf) {
    // Fade time left for this sub-frame; at 0 the received samples stay unmixed.
    const int m = std::max(0, std::min(sub, st->fadeLenMS - st->recvSinceLossMS));
    const int nf = F * m, L = Lx + nf;
    // Without look-ahead the 1 ms after the sub-frame goes to `overlap`: predict that far too.
    const int predicted = D == 0 ? std::max(L, (sub + 1) * F) : L;
    float w = st->fadeWeight;
    for (int c = 0; c < nChannels; ++c) {
      // Each channel restarts from the same weight, so both follow one ramp.
      w = st->fadeWeight;
      float* frame = frames[c] + sf * sub * F;
      float tail[240];
      std::memcpy(tail, packetloss_newest(st, c) + 10 * F - Dn, sizeof(float) * size_t(Dn));
      if (!st->transient[c])
        predict(st, nullptr, T, F, st->pitchLag[c], predicted, 1, 0, c);
      else
        std::fill(T, T + predicted, 0.0f);
      for (int i = 0; i < predicted; ++i) T[i] *= st->gain[c];
      if (!st->transient[c]) {
        if (D == 0)
          overlapp_add_store(T, st->overlap[c], F);
        else
          overlapp_add_store(T, tail, Dn);
      }
      for (int i = 0; i < nf; ++i) {
        // T begins Dn samples before the frame, at the pending tail, hence the offset.
        frame[i] = w * frame[i] + (1.0f - w) * T[Dn + i];
        w += step;
      }
      // The history takes the undelayed frame, so this must precede the shift below.
      packetloss_updatestate(st, frame, F, sub, c);
      if (D == 0) {
        std::memcpy(st->overlap[c], T + sub * F, sizeof(float) * size_t(F));
      } else {
        std::memmove(frame + Dn, frame, sizeof(float) * size_t(sub * F - Dn));
        std::memcpy(frame, st->transient[c] ? tail : T, sizeof(float) * size_t(Dn));
      }
    }
    st->recvSinceLossMS += m;
    st->fadeWeight = w;
  }
}
