#!/usr/bin/env python3
"""set-type-flags.py TLB GUID FLAGS: sets the type flags FLAGS (a number) on the type GUID of the
type library file TLB, in place. widl accepts no nonextensible attribute on a dispinterface, so
the build marks the event interface __Numbrel not extensible this way.

The file is in the MSFT format: a header of 0x54 bytes (4 more when it names a help DLL), the
offsets of the type descriptions in their segment, then the directory of 15 segments (offset,
length and two more numbers each). A type description holds at 0x2C the position of its GUID in
the GUID segment and at 0x30 its type flags."""

import struct
import sys
import uuid

HEADER_SIZE = 0x54
HELP_DLL_FLAG = 0x100
TYPE_INFO_SEGMENT = 0
GUID_SEGMENT = 5


def main():
    path, guid, flags = sys.argv[1], uuid.UUID(sys.argv[2]), int(sys.argv[3], 0)
    data = bytearray(open(path, "rb").read())
    magic, _, _, _, _, library_flags, _, _, count = struct.unpack_from("<9i", data, 0)
    if magic != 0x5446534D:
        sys.exit(f"set-type-flags: {path} is not a type library of the MSFT format")
    position = HEADER_SIZE + (4 if library_flags & HELP_DLL_FLAG else 0)
    offsets = struct.unpack_from(f"<{count}i", data, position)
    position += 4 * count
    segments = [struct.unpack_from("<4i", data, position + 16 * i) for i in range(15)]
    found = 0
    for offset in offsets:
        base = segments[TYPE_INFO_SEGMENT][0] + offset
        guid_position, old_flags = struct.unpack_from("<2i", data, base + 0x2C)
        start = segments[GUID_SEGMENT][0] + guid_position
        if uuid.UUID(bytes_le=bytes(data[start:start + 16])) == guid:
            struct.pack_into("<i", data, base + 0x30, old_flags | flags)
            found += 1
    if found != 1:
        sys.exit(f"set-type-flags: {path} holds {found} types {guid}, not one")
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
