#!/usr/bin/python3
"""Designs the rate converter's filters and writes rateconv_tables.cpp beside this script.

Decimators and interpolators (factors 3/2, 2, 3, 4 and 6) share one kind of prototype: a
symmetric low-pass with 30 taps per polyphase branch at the higher rate. With f measured
in units of the narrow side's Nyquist frequency (the output's for a decimator, the input's
for an interpolator) every prototype is
    flat within +-0.05 dB up to 0.8, -0.17 dB at 0.85, -3 dB at 0.9, about -37 dB at 1.0,
    at least 49 dB down from 1.1 on,
and every polyphase branch sums to exactly 1, so DC passes unchanged and leaves no image.
They are solved as weighted least squares with the branch sums and the -3 dB point as
equality constraints, reweighted a few rounds towards equal ripple (Lawson).

The 44.1 <-> 48 kHz resampler rows are samples of one least-squares low-pass, 64 taps per
row, so that the whole converter is one linear filter at 160 x 44.1 kHz (7.056 MHz): flat
to 19 kHz (18 kHz for 48 -> 44.1), at least 80 dB down from 22.05 kHz. Each row is centred
31 + frac samples after its first tap and scaled to sum to 1.

The build never runs this script: run it by hand (Debian's python3 with numpy and scipy)
and commit the regenerated table. It checks every stated response before it writes, and
the C++ tests measure the committed tables again.
"""
import os
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
GRID = 8192


def db(x):
    return 20 * np.log10(np.maximum(np.abs(x), 1e-300))


def response(taps, nu, band_div):
    """Amplitude at nu (units of the narrow Nyquist frequency), DC scaled to 1."""
    w = np.pi * np.asarray(nu) / band_div
    n = np.arange(len(taps))
    h = np.exp(-1j * np.outer(w, n)) @ taps
    return np.abs(h) / abs(np.sum(taps))


def design_prototype(ntaps, band_div, branches, gain):
    """Symmetric low-pass of ntaps (even) taps whose branches polyphase branches each sum to
    gain / branches, so that the whole filter sums to gain."""
    half = ntaps // 2
    # Basis: amplitude of a symmetric even-length filter, A(w) = sum 2 c_i cos(w (i - (N-1)/2)).
    def basis(w):
        i = np.arange(half)
        return 2 * np.cos(np.outer(w, i - (ntaps - 1) / 2.0))

    nyq = np.pi / band_div
    wp = np.linspace(0, 0.8 * nyq, GRID // 4)
    ws = np.linspace(1.1 * nyq, np.pi, GRID)
    wgrid = np.concatenate([wp, ws])
    target = np.concatenate([np.ones_like(wp), np.zeros_like(ws)])
    base_weight = np.concatenate([np.full(len(wp), 30.0), np.full(len(ws), 1.0)])
    A = basis(wgrid)

    # Equalities: the transition points; each branch of the full filter sums to gain/branches.
    rows, rhs = [], []
    for nu, level_db in ((0.85, -0.17), (0.9, -3.0), (1.0, -37.0)):
        rows.append(basis(np.array([nu * nyq]))[0]); rhs.append(10 ** (level_db / 20))
    # Full tap t = c[min(t, N-1-t)]; branch q holds taps t = q (mod branches). Branch q and
    # branch branches-1-q mirror each other, so half of them fix all (and with them DC).
    for q in range((branches + 1) // 2):
        r = np.zeros(half)
        for t in range(q, ntaps, branches):
            r[min(t, ntaps - 1 - t)] += 1.0
        rows.append(r); rhs.append(1.0 / branches)  # in units where the whole filter sums to 1
    C = np.array(rows)
    d = np.array(rhs)

    weight = base_weight.copy()
    c = None
    for _ in range(40):
        Aw = A * weight[:, None]
        K = np.block([[Aw.T @ Aw, C.T], [C, np.zeros((len(C), len(C)))]])
        rhs_k = np.concatenate([Aw.T @ (target * weight), d])
        sol = np.linalg.solve(K, rhs_k)
        c = sol[:half]
        err = np.abs(A @ c - target)
        # Lawson step inside the two bands only: push weight where the error is large.
        weight *= 0.5 + err / np.max(err)
        weight /= np.mean(weight) / np.mean(base_weight)
    full = np.concatenate([c, c[::-1]]) * gain
    return full


def check_prototype(name, taps, band_div, branches, gain):
    nu_p = np.linspace(0, 0.8, 400)
    nu_s = np.linspace(1.1, band_div, 4000)
    p = db(response(taps, nu_p, band_div))
    s = db(response(taps, nu_s, band_div))
    at = lambda nu: db(response(taps, [nu], band_div))[0]
    sums = [np.sum(taps[q::branches]) for q in range(branches)]
    ok = (np.max(np.abs(p)) <= 0.05 and np.max(s) <= -49.0 and abs(at(0.9) + 3.0) < 0.1
          and max(abs(x - gain / branches) for x in sums) < 1e-9)
    print(f"{name:16s} ripple {np.max(np.abs(p)):.4f} dB  0.85 {at(0.85):.2f}  0.9 {at(0.9):.2f}  "
          f"1.0 {at(1.0):.1f}  stop {np.max(s):.1f} dB  {'ok' if ok else 'FAILS'}")
    return ok


def resampler_rows(phases, step, fs_in, pass_edge):
    """Rows of the 64-tap polyphase resampler, sampled from one least-squares low-pass at
    phases x the input rate (10241 taps, centred). Output k of a sub-block sits at input
    position k*step/phases; its row starts floor(k*step/phases) + 1 and is centred 31 + frac
    later. The stop band just above 22.05 kHz weighs most, where the peak would be."""
    fs = fs_in * phases
    proto = signal.firls(64 * phases + 1, [0, pass_edge, 22050, 25000, 25000, fs / 2], [1, 1, 0, 0, 0, 0],
                         weight=[1, 1e4, 100], fs=fs)
    centre = 32 * phases
    rows = np.zeros((phases, 64))
    for k in range(phases):
        r = k * step % phases
        rows[k] = proto[centre + phases * (np.arange(64) - 31) - r]
        rows[k] /= np.sum(rows[k])
    return rows


def resampler_prototype(rows, phases, step):
    """The rows interleaved into the one filter they sample, at phases x the input rate."""
    proto = np.zeros(64 * phases)
    for k in range(phases):
        r = k * step % phases
        proto[np.arange(64) * phases - r + phases - 1] = rows[k]
    return proto


def check_resampler(name, rows, phases, step, fs_in, flat_to):
    proto = resampler_prototype(rows.astype(np.float32).astype(np.float64), phases, step)
    fs = fs_in * phases
    n = 1 << 20
    mag = np.abs(np.fft.rfft(proto, n)) / phases
    f = np.arange(len(mag)) * fs / n
    flat = db(mag[f <= flat_to])
    stop = db(mag[(f >= 22050) & (f <= fs / 2)])
    m3 = f[np.argmin(np.abs(db(mag[: n // 8]) + 3.0))]
    at20 = db(mag[np.argmin(np.abs(f - 20000))])
    ok = np.max(np.abs(flat)) <= 0.1 and np.max(stop) <= -80.0
    print(f"{name:16s} flat {np.max(np.abs(flat)):.4f} dB to {flat_to} Hz  -3 dB at {m3:.0f} Hz  "
          f"20 kHz {at20:.2f} dB  stop {np.max(stop):.1f} dB  {'ok' if ok else 'FAILS'}")
    return ok


def c_float(v):
    text = f"{np.float32(v):.9g}"
    return text + ("f" if ("." in text or "e" in text) else ".0f")


def c_floats(values, per_line=8):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + " ".join(c_float(v) + "," for v in values[i:i + per_line]))
    return "\n".join(out)


def main():
    ok = True
    protos = {}
    for factor in (2, 3, 4, 6):
        protos[factor] = design_prototype(30 * factor, factor, factor, float(factor))
        ok &= check_prototype(f"x{factor} / /{factor}", protos[factor], factor, factor, float(factor))
    dec32 = design_prototype(90, 3, 2, 2.0)
    ok &= check_prototype("/3/2", dec32, 3, 2, 2.0)
    int32 = design_prototype(90, 3, 3, 3.0)
    ok &= check_prototype("x3/2", int32, 3, 3, 3.0)

    up_rows = resampler_rows(160, 147, 44100.0, 19000.0)
    ok &= check_resampler("44.1 -> 48", up_rows, 160, 147, 44100.0, 19000.0)
    down_rows = resampler_rows(147, 160, 48000.0, 19000.0)
    ok &= check_resampler("48 -> 44.1", down_rows, 147, 160, 48000.0, 18000.0)
    if not ok:
        sys.exit("a filter misses its response; tables not written")

    p2, p3, p4, p6 = (protos[f] for f in (2, 3, 4, 6))
    tables = [
        ("h2", p2[:30] / 2, "first half of the 60-tap /2 filter"),
        ("h3", np.append(p3[:45] / 3, 0.0), "first half of the 90-tap /3 filter, then a 0"),
        ("h4", p4[:60] / 4, "first half of the 120-tap /4 filter"),
        ("h6", p6[:90] / 6, "first half of the 180-tap /6 filter"),
        ("decim_h_3_by_2", dec32[0::2], "even taps of the 90-tap /3/2 prototype at twice the input rate"),
        ("h_2_0", p2[1::2], "x2 branch 0 (odd prototype taps); branch 1 is its mirror"),
        ("h_3_012", p3[:45], "first half of the 90-tap x3 prototype"),
        ("h_4_01", np.ravel(np.column_stack([p4[3::4][:30], p4[2::4][:30]])),
         "x4 branches 0 and 1 interleaved (prototype taps 4k+3, 4k+2); 2 and 3 are their mirrors"),
        ("h_6_012", np.ravel(np.column_stack([p6[5::6][:30], p6[4::6][:30], p6[3::6][:30]])),
         "x6 branches 0, 1, 2 interleaved by threes (prototype taps 6k+5, 6k+4, 6k+3)"),
        ("inter_h_3_by_2", int32, "the whole 90-tap x3/2 prototype at three times the input rate"),
    ]
    lines = [
        "// Generated by design_rateconv_filters.py beside this file: edit the script, not the numbers.",
        '#include "plugins/audio/external/audio-kz30/src/rateconv/rateconv_tables.h"',
        "",
    ]
    for name, values, what in tables:
        lines += [f"// {what}", f"const float {name}[{len(values)}] = {{", c_floats(values), "};", ""]
    for name, rows, phases, step in (("resampler_44100_to_48000", up_rows, 160, 147),
                                     ("resampler_48000_to_44100", down_rows, 147, 160)):
        lines += [f"// {phases} rows of 64 taps; row k is centred 31 + frac({step}k/{phases}) after its first tap.",
                  f"const float {name}_rows[{phases}][64] = {{"]
        for k in range(phases):
            lines += ["  {", c_floats(rows[k]), "  },"]
        lines += ["};", ""]
        starts = [k * step // phases + 1 for k in range(phases)]
        lines += [f"const int {name}_start[{phases}] = {{",
                  "\n".join("    " + " ".join(f"{s}," for s in starts[i:i + 16]) for i in range(0, phases, 16)),
                  "};", ""]
    with open(os.path.join(HERE, "rateconv_tables.cpp"), "w") as f:
        f.write("\n".join(lines))
    print("wrote rateconv_tables.cpp")


if __name__ == "__main__":
    main()
