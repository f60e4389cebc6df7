#!/usr/bin/env bash
# A bounded fuzzing run of the patch reader, from a few sound patches (each input: two bytes of
# base size, then the patch entry's data) and a few broken ones.
set -u
fuzzer=$1
seconds=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import struct, sys, zlib, bz2
work = sys.argv[1]
base = b'\x00\x01'  # a base of 256 bytes
# Copy 4 from 0; insert "ab" and copy 3; a long copy of 129 bytes 32 bytes on (two-byte form);
# copy 2 from 24 bytes back (one-byte form); the escape form, 0x100000 + 16,416 bytes on.
control = bytes([0x03, 0x80, 0xC1, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xA8])
escape = bytes([0x01, 0xD0, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00])
def stored(b): return struct.pack('<BH', 0, len(b)) + b
def packed(method, b):
    p = bytes([method]) + (zlib.compress(b, 9) if method == 1 else bz2.compress(b, 9))
    return struct.pack('<BII', 7, len(b), len(p)) + p
seeds = {
    'sound': base + stored(control) + stored(b'ab'),
    'zlib': base + packed(1, control) + packed(1, b'ab'),
    'bzip2': base + packed(2, control) + stored(b'ab'),
    'escape': base + stored(escape) + stored(b''),
    'past': base + stored(bytes([0x7F, 0x80, 0x7F, 0x80, 0x7F, 0x80])) + stored(b''),
    'huge': base + struct.pack('<BI', 2, 0xFFFFFFFF) + b'abc',
}
for name, data in seeds.items():
    open(f'{work}/{name}', 'wb').write(data)
PY
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$work" 2>&1 | grep -E 'Done|ERROR|SUMMARY|crash|leak'
exit "${PIPESTATUS[0]}"
