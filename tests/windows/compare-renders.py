#!/usr/bin/env python3
"""Compares two renders of the render host (raw little-endian float32) sample by sample.

Exit code 0 when they are bit-identical. Otherwise prints how many samples differ, the largest
difference and its level relative to the peak, and exits 1.
"""
import array
import math
import sys


def load(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def main(a_path, b_path):
    a, b = load(a_path), load(b_path)
    if len(a) != len(b):
        print(f"{a_path}: {len(a)} samples, {b_path}: {len(b)} samples")
        return 1
    if a.tobytes() == b.tobytes():
        print(f"bit-identical: {len(a)} samples")
        return 0
    differing = [i for i in range(len(a)) if a[i] != b[i]]
    largest = max(abs(a[i] - b[i]) for i in differing)
    peak = max(max(abs(x) for x in a), 1e-30)
    print(f"{len(differing)} of {len(a)} samples differ, first at {differing[0]}; "
          f"largest difference {largest:.3g} ({-20 * math.log10(max(largest, 1e-30) / peak):.1f} dB below the peak)")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
