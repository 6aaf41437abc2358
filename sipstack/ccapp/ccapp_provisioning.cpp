// The call-history switches of the device configuration, as its parser hands them over.

#include "sipstack/ccapp/ccapp_tables.h"

void ccsnap_set_phone_services_provisioning(boolean missed, boolean placed, boolean received) {
  g_missedCallLogging = missed;
  g_placedCallLogging = placed;
  g_receivedCallLogging = received;
}
