#!/usr/bin/env python3
"""Prints each argument as a C++ string literal of its Shift-JIS (CP932) bytes.

Sources are UTF-8; the game's texts are Shift-JIS byte for byte, so they are
written as escaped bytes with the readable text in a comment beside them.
"""
import string
import sys

for text in sys.argv[1:]:
    out = []
    prev_escape = False
    for byte in text.encode("cp932"):
        ch = chr(byte)
        if byte >= 0x80 or byte < 0x20 or ch in '"\\':
            out.append("\\x%02X" % byte)
            prev_escape = True
        else:
            if prev_escape and ch in string.hexdigits:
                out.append('" "')  # a hex digit would extend the escape
            out.append(ch)
            prev_escape = False
    print('"%s"  // %s' % ("".join(out), text))
