#!/usr/bin/env python3
"""Flips one bit of the wrapper's private-data size field in a host state saved by the render host.

The host state is the framework's binary XML (magic, length, text) holding the module's component
state under <IComponent> in the framework's own base64 form ("<size>.<characters>", its own alphabet,
six bits at a time from the lowest); that block ends with the 64-bit size field and "JUCEPrivateData".
Usage: damage-state.py <state.bin> <damaged.bin> [bit]
"""
import re
import struct
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, characters = text.split(".", 1)
    value = sum(ALPHABET.index(c) << (6 * i) for i, c in enumerate(characters))
    return bytearray((value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little"))


def encode(data):
    value = int.from_bytes(data, "little")
    return str(len(data)) + "." + "".join(ALPHABET[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))


source, target = sys.argv[1], sys.argv[2]
bit = int(sys.argv[3]) if len(sys.argv) > 3 else 62

data = open(source, "rb").read()
magic, length = struct.unpack_from("<II", data)
text = data[8:8 + length].decode("utf-8")

match = re.search(r"<IComponent>([^<]*)</IComponent>", text)
component = decode(match.group(1))
assert encode(component) == match.group(1), "the framework's base64 form is read back differently"
identifier = b"JUCEPrivateData"
assert component.endswith(identifier), "no wrapper data at the end of the component state"
field = len(component) - len(identifier) - 8
size = struct.unpack_from("<Q", component, field)[0] ^ (1 << bit)
struct.pack_into("<Q", component, field, size)

text = text[:match.start(1)] + encode(component) + text[match.end(1):]
encoded = text.encode("utf-8")
open(target, "wb").write(struct.pack("<II", magic, len(encoded)) + encoded + b"\0")
