#pragma once
// Timer service start and stop, called by zprPreInit and zprExit.

int zpr_timer_pre_init();
void zpr_timer_de_init();
