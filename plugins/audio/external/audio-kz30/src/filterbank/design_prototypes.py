#!/usr/bin/python3
"""Designs the filter-bank prototype pairs and writes prototypes48.cpp beside this script.

The bank has 768 channels, hop 480, a 4608-tap analysis window and a 3072-tap synthesis
window. Analysis followed by synthesis reconstructs the input when, for every phase n < 480
and every shift r,
    sum_a w[n + 480a] * h[n + 480a + 768r] = (r == r0) / 768,
with r0 = 1 (delay 3360) for the symmetric pair 0 and r0 = 4 (delay 1056) for the low-delay
pair 1. Both are solved as least squares with a stop-band energy penalty:
  pair 0: h0 is a Kaiser-windowed sinc, w0 the least-squares dual;
  pair 1: h1 starts as an asymmetric Kaiser-windowed sinc peaking 1104 samples before the
          newest sample; h1 and w1 are then refined alternately.
Both pairs are then refined jointly by L-BFGS on the reconstruction error plus the stop-band
energy of h above 70 Hz and of w above 60 Hz (the aliasing of the hop-480 bank lands at
multiples of 100 Hz, so the analysis stop band decides how far echo can be cancelled).
The build never runs this script: run it by hand (Debian's python3 with numpy and scipy) and
commit the regenerated table. The C++ tests check the properties the tables must have.
"""
import os
import sys

import numpy as np
import scipy.linalg as sl
import scipy.sparse as sp

FS = 48000.0
NA, NS, HOP, M = 4608, 3072, 480, 768


def response_db(x, f):
    t = np.arange(len(x))
    return 20 * np.log10(abs(np.sum(x * np.exp(-2j * np.pi * f / FS * t))) / abs(np.sum(x)))


def pr_rows(r0):
    """(row, w index, h index) triples of the reconstruction equations, and the targets."""
    rows, pw, th, target = [], [], [], []
    ri = 0
    for n in range(HOP):
        p = n + HOP * np.arange(7)
        p = p[p < NS]
        for r in range(-6, 8):
            t = p + M * r
            ok = (t >= 0) & (t < NA)
            if not ok.any():
                continue
            rows += [ri] * int(ok.sum())
            pw += list(p[ok])
            th += list(t[ok])
            target.append(1.0 / M if r == r0 else 0.0)
            ri += 1
    return np.array(rows), np.array(pw), np.array(th), np.array(target)


def stop_energy(n, fstop):
    """Toeplitz matrix of the energy above fstop: x' Q x = integral of |X(w)|^2 over the stop band."""
    ws = 2 * np.pi * fstop / FS
    d = np.arange(n, dtype=float)
    q = np.empty(n)
    q[0] = np.pi - ws
    q[1:] = -np.sin(ws * d[1:]) / d[1:]
    return sl.toeplitz(q)


def solve_w(h, eq, lam, q):
    rows, pw, th, b = eq
    a = sp.csr_matrix((h[th], (rows, pw)), shape=(len(b), NS))
    lhs = (a.T @ a).toarray() * M * M + lam * q
    return np.linalg.solve(lhs, (a.T @ b) * M * M), a, b


def solve_h(w, eq, lam, q):
    rows, pw, th, b = eq
    a = sp.csr_matrix((w[pw], (rows, th)), shape=(len(b), NA))
    lhs = (a.T @ a).toarray() * M * M + lam * q
    return np.linalg.solve(lhs, (a.T @ b) * M * M)


def asymmetric_kaiser(n, centre, beta):
    x = np.arange(n, dtype=float)
    u = np.where(x <= centre, (x - centre) / centre, (x - centre) / (n - 1 - centre))
    return np.i0(beta * np.sqrt(np.clip(1 - u * u, 0, 1))) / np.i0(beta)


def pr_error(h, w, eq):
    rows, pw, th, b = eq
    a = sp.csr_matrix((h[th], (rows, pw)), shape=(len(b), NS))
    return np.abs(a @ w - b).max() * M


def design_pair0():
    t = np.arange(NA)
    h = np.sinc((t - 2303.5) * 2 * 36.0 / FS) * asymmetric_kaiser(NA, 2303.5, 7.0)
    h = h / h.sum() * 2.0
    eq = pr_rows(1)
    w, _, _ = solve_w(h, eq, 1e-3, stop_energy(NS, 40.0))
    # Exact symmetry: the solution is symmetric up to rounding.
    h = 0.5 * (h + h[::-1])
    w = 0.5 * (w + w[::-1])
    return h, w, eq


def design_pair1(iterations, lam_h, lam_w, fstop):
    t = np.arange(NA)
    h = np.sinc((t - 3503.0) * 2 * 36.0 / FS) * asymmetric_kaiser(NA, 3503.0, 6.0)
    h = h / h.sum() * 2.00055
    eq = pr_rows(4)
    qw = stop_energy(NS, fstop)
    qh = stop_energy(NA, fstop)
    w, _, _ = solve_w(h, eq, lam_w, qw)
    for i in range(iterations):
        h = solve_h(w, eq, lam_h, qh)
        s = h.sum() / 2.00055
        h /= s
        w, _, _ = solve_w(h, eq, lam_w, qw)
        print("pair 1 iteration %d: reconstruction error %.2e" % (i, pr_error(h, w, eq)), file=sys.stderr)
    return h, w, eq


def refine(h, w, eq, rounds=4, iterations=3000, lam_h=1e4, lam_w=1e3, stop_h=70.0, stop_w=60.0):
    """Joint L-BFGS refinement of a pair; returns (h, w) with the reconstruction kept."""
    import scipy.optimize as so
    rows, pw, th, b = eq
    nf = 1 << 15
    freqs = np.fft.rfftfreq(nf, 1 / FS)
    # Weights of the rfft bins in the full-spectrum energy (the inner bins appear twice).
    twice = np.full(len(freqs), 2.0)
    twice[0] = twice[-1] = 1.0
    mask_h = (freqs >= stop_h).astype(float)
    mask_w = (freqs >= stop_w).astype(float)
    scale_h = 300.0  # brings h (about 1e-3) to the size of w for the optimiser

    def band_energy(x, mask):
        spectrum = np.fft.rfft(x, nf)
        energy = np.sum(twice * mask * np.abs(spectrum) ** 2) / nf
        # d/dx of the full-spectrum energy: irfft extends the one-sided mask symmetrically.
        gradient = 2.0 * np.fft.irfft(mask * spectrum, nf)[:len(x)]
        return energy, gradient

    def objective(u):
        h_ = u[:NA] / scale_h
        w_ = u[NA:]
        res = np.bincount(rows, weights=h_[th] * w_[pw], minlength=len(b)) - b
        value = M * M * np.sum(res ** 2)
        gres = 2 * M * M * res[rows]
        gh = np.bincount(th, weights=gres * w_[pw], minlength=NA)
        gw = np.bincount(pw, weights=gres * h_[th], minlength=NS)
        for x, mask, lam, grad in ((h_, mask_h, lam_h, gh), (w_, mask_w, lam_w, gw)):
            e, g = band_energy(x, mask)
            s_ = np.sum(x)
            value += lam * e / s_ ** 2
            grad += lam * (g / s_ ** 2 - 2 * e / s_ ** 3)
        return value, np.concatenate([gh / scale_h, gw])

    u = np.concatenate([h * scale_h, w])
    for _ in range(rounds):
        result = so.minimize(objective, u, jac=True, method="L-BFGS-B",
                             options={"maxiter": iterations, "maxcor": 50, "ftol": 1e-16, "gtol": 1e-14})
        u = result.x
    return u[:NA] / scale_h, u[NA:]


def describe(name, x, freqs):
    print("%s: sum %.6f, peak %.9g at %d, first %.9g, %s" % (
        name, x.sum(), x.max(), int(x.argmax()), x[0],
        ", ".join("%.1f dB at %g Hz" % (response_db(x, f), f) for f in freqs)), file=sys.stderr)


def float_literal(v):
    text = "%.9g" % v
    if not any(ch in text for ch in ".en"):
        text += ".0"
    return text + "f,"


def c_array(values, per_line=6):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + " ".join(float_literal(v) for v in values[i:i + per_line]))
    return "\n".join(out)


def main():
    # Defaults reproduce the committed table: 3 refinements, penalties 1e-3, stop band from 50 Hz.
    iterations = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    lam_h = float(sys.argv[2]) if len(sys.argv) > 2 else 1e-3
    lam_w = float(sys.argv[3]) if len(sys.argv) > 3 else 1e-3
    fstop = float(sys.argv[4]) if len(sys.argv) > 4 else 50.0
    out_dir = sys.argv[5] if len(sys.argv) > 5 else os.path.dirname(os.path.abspath(__file__))
    h0, w0, eq0 = design_pair0()
    h0, w0 = refine(h0, w0, eq0)
    h0, w0 = 0.5 * (h0 + h0[::-1]), 0.5 * (w0 + w0[::-1])
    k0 = h0.sum() / 2.0
    h0, w0 = h0 / k0, w0 * k0
    h1, w1, eq1 = design_pair1(iterations, lam_h, lam_w, fstop)
    h1, w1 = refine(h1, w1, eq1)
    k1 = h1.sum() / 2.00055
    h1, w1 = h1 / k1, w1 * k1
    for idx, (h, w, eq) in enumerate(((h0, w0, eq0), (h1, w1, eq1))):
        describe("analysis %d" % idx, h, (31.25, 39.0625, 62.5, 125, 500))
        describe("synthesis %d" % idx, w, (31.25, 62.5, 125))
        print("pair %d reconstruction error %.2e" % (idx, pr_error(h, w, eq)), file=sys.stderr)

    afir = []
    for h in (h0, h1):
        hf = h.astype(np.float32)
        afir += list(hf) + list(hf)
    sfir = []
    for w in (w0, w1):
        wf = np.zeros(3360, dtype=np.float32)
        for n in range(480):
            for a in range(7):
                if n + 480 * a < NS:
                    wf[7 * n + a] = w[n + 480 * a]
        sfir += list(wf)

    with open(os.path.join(out_dir, "prototypes48.cpp"), "w") as f:
        f.write("// Generated by design_prototypes.py; do not edit by hand.\n")
        f.write("#include \"plugins/audio/external/audio-kz30/src/filterbank/prototypes48.h\"\n\n")
        f.write("namespace kz30 {\n\n")
        f.write("// Two analysis windows of 4608 taps, each stored twice in a row (oldest sample first).\n")
        f.write("alignas(64) const float afir48[2 * 2 * 4608] = {\n%s\n};\n\n" % c_array(afir))
        f.write("// Two synthesis windows in polyphase order: element 7n + a is w[n + 480a].\n")
        f.write("alignas(64) const float sfir48[2 * 3360] = {\n%s\n};\n\n" % c_array(sfir))
        f.write("}  // namespace kz30\n")


if __name__ == "__main__":
    main()
