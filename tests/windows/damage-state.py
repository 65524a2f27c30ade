#!/usr/bin/env python3
"""Flips one bit of the wrapper's private-data size field in a host state saved by the render host.

The host state is the framework's binary XML (magic, length, text) holding the module's component
state in base64 under <IComponent>; that block ends with the 64-bit size field and "JUCEPrivateData".
Usage: damage-state.py <state.bin> <damaged.bin> [bit]
"""
import base64
import re
import struct
import sys

source, target = sys.argv[1], sys.argv[2]
bit = int(sys.argv[3]) if len(sys.argv) > 3 else 62

data = open(source, "rb").read()
magic, length = struct.unpack_from("<II", data)
text = data[8:8 + length].decode("utf-8")

match = re.search(r"<IComponent>([^<]*)</IComponent>", text)
component = bytearray(base64.b64decode(match.group(1)))
identifier = b"JUCEPrivateData"
assert component.endswith(identifier), "no wrapper data at the end of the component state"
field = len(component) - len(identifier) - 8
size = struct.unpack_from("<Q", component, field)[0] ^ (1 << bit)
struct.pack_into("<Q", component, field, size)

text = text[:match.start(1)] + base64.b64encode(bytes(component)).decode("ascii") + text[match.end(1):]
encoded = text.encode("utf-8")
open(target, "wb").write(struct.pack("<II", magic, len(encoded)) + encoded + b"\0")
