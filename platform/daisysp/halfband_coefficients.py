#!/usr/bin/env python3
"""Prints the all-pass coefficients of the overdrive's half-band filters.

A polyphase half-band IIR filter is two chains of first-order all-pass sections in z^2;
its coefficients follow in closed form from the number of sections and the transition
width (Valenzuela and Constantinides' elliptic design, as Laurent de Soras' HIIR
computes it). For each filter the script prints the coefficients, in the order
overdrive.h names them, and the response at a few frequencies as a check.

Usage: platform/daisysp/halfband_coefficients.py
"""
import cmath
import math

# (names in overdrive.h, sections, transition width as a fraction of the high rate,
#  high rate in Hz, frequencies to print the response at)
FILTERS = [
    ("kUp (1x to 2x)", 1, 0.3, 96000, [10000, 15000, 20000, 22000, 28000, 38400, 43000]),
    ("kDownEvenFirst, kDownOdd, kDownEvenSecond (2x to 1x)", 3, 0.02, 96000,
     [20000, 22000, 23000, 25000, 26000, 30000, 43000]),
]


def coefficients(sections, transition):
    k = math.tan((1.0 - 2.0 * transition) * math.pi / 4.0) ** 2
    root = (1.0 - k * k) ** 0.25
    e = 0.5 * (1.0 - root) / (1.0 + root)
    e4 = e ** 4
    q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)))
    order = 2 * sections + 1
    result = []
    for c in range(1, sections + 1):
        num, i, sign = 0.0, 0, 1.0
        while True:
            term = q ** (i * (i + 1)) * math.sin((2 * i + 1) * c * math.pi / order) * sign
            num += term
            sign, i = -sign, i + 1
            if abs(term) < 1e-100:
                break
        den, i, sign = 0.0, 1, -1.0
        while True:
            term = q ** (i * i) * math.cos(2 * i * c * math.pi / order) * sign
            den += term
            sign, i = -sign, i + 1
            if abs(term) < 1e-100:
                break
        ww = num * q ** 0.25 / (den + 0.5)
        x = math.sqrt((1.0 - ww * ww * k) * (1.0 - ww * ww / k)) / (1.0 + ww * ww)
        result.append((1.0 - x) / (1.0 + x))
    return result


def response_db(coefs, frequency, rate):
    """|0.5 (A0(z^2) + z^-1 A1(z^2))| in dB; even-indexed sections form A0."""
    z = cmath.exp(2j * math.pi * frequency / rate)
    z2 = z * z
    paths = [1.0 + 0j, 1.0 + 0j]
    for index, a in enumerate(coefs):
        paths[index % 2] *= (a + 1.0 / z2) / (1.0 + a / z2)
    return 20.0 * math.log10(abs(0.5 * (paths[0] + paths[1] / z)))


def main():
    for name, sections, transition, rate, frequencies in FILTERS:
        coefs = coefficients(sections, transition)
        print(f"{name}: {sections} sections, transition {transition} of {rate} Hz")
        print("  {" + ", ".join(f"{a:.10f}f" for a in coefs) + "}")
        print("  " + ", ".join(f"{f / 1000:g} kHz {response_db(coefs, f, rate):.2f} dB" for f in frequencies))


if __name__ == "__main__":
    main()
