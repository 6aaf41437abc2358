// Per-band arithmetic of the echo compensator: step-size profile, regularisation, the
// one-channel affine projection (deferred form), the two-channel normalised LMS and the
// decay estimation. Private to the echocomp module.
#pragma once

#include "plugins/audio/external/audio-kz30/src/echocomp/echocomp.h"

namespace kz30 {

// Step sizes mu_j of band k, channel c into mu2 (duplicated per complex element).
void echocomp_stepSizes(const echocomp_state* st, int c, int k, float* mu2);
// Gain G_k of a band from a profile of n entries and decay d.
float echocomp_profileGain(int length, const float* profile, int n, float d);

void echocomp_calcNewDelta(echocomp_state* st, float excgain, int s, int e);
void apa_calcR11_and_R12(echocomp_state* st, const float* history, int s, int e);
void apa_calcFiltCorr(echocomp_state* st, int s, int e);
float apa_filter_APA2(echocomp_state* st, const float* history, const float* adapt, const float* fixed,
                      float* ya, float* yf, int s, int e);
void apa_adapt_APA(echocomp_state* st, const float* history, float* adapt, const float* ea, const float* ef,
                   int s, int e);
int8_t apa_findbest_APA(echocomp_state* st, const float* history, float* adapt, float* fixed, int g, int s,
                        int e);

float nlms_filterStereo(const echocomp_state* st, float** history, float** adapt, float** fixed, float* ya,
                        float* yf, int s, int e);
void nlms_adaptStereo(echocomp_state* st, float** history, float** adapt, const float* ea, int s, int e);
int nlms_findBest(echocomp_state* st, float** adapt, float** fixed, int g, int s, int e);

void echocomp_find_decay(echocomp_state* st, float** fixed);
void echocomp_decayInit(echocomp_state* st);

float powf_to_n(float x, int n);

// The filter choice's decision, shared by both kernels: returns the code and updates the
// weight and levels; the caller converts the filters.
int8_t echocomp_decide(echocomp_state* st, int g);

}  // namespace kz30
