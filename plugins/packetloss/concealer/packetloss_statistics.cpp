// Loss statistics: frames received and lost, and runs of one, two and more losses.
#include <cstdlib>

#include "plugins/packetloss/concealer/packetloss.h"
#include "plugins/packetloss/concealer/packetloss_private.h"

packetloss_statistics* packetloss_statistics_create() {
  return static_cast<packetloss_statistics*>(packetloss_calloc(sizeof(packetloss_statistics)));
}

int packetloss_clear_statistics(packetloss_statistics* s) {
  *s = packetloss_statistics{};
  return 0;
}

void packetloss_collect_statistics(packetloss_statistics* s, const packetloss_state* state, int indatalenMS, int lost) {
  if (lost) {
    // A run is counted as single when it starts and moved up a class as it grows.
    switch (state->nLostInRow) {
      case 0: s->nSingleLoss++; break;
      case 1: s->nSingleLoss--; s->nDoubleLoss++; break;
      case 2: s->nDoubleLoss--; s->nTripleLoss++; break;
      default: break;
    }
    if (indatalenMS == 10) s->n10msLost++;
    if (indatalenMS == 20) s->n20msLost++;
  } else {
    if (indatalenMS == 10) s->n10msReceived++;
    if (indatalenMS == 20) s->n20msReceived++;
  }
}

void packetloss_print_statistics(const packetloss_statistics* s) {
  packetloss_print(nullptr, "\n Packets received/lost statistics : \n");
  packetloss_print(nullptr, "   20 ms Packets : %d Received %d Lost \n", s->n20msReceived, s->n20msLost);
  packetloss_print(nullptr, "   10 ms Packets : %d Received %d Lost \n", s->n10msReceived, s->n10msLost);
  packetloss_print(nullptr, "   Type of loss : \n");
  packetloss_print(nullptr, "   nSingleLoss %d nDoubleLoss %d nTripleLoss %d \n", s->nSingleLoss, s->nDoubleLoss,
                   s->nTripleLoss);
}
