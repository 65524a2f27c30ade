#!/usr/bin/env python3
"""Packs the factory preset folders into the ZIP archive that the program carries.

Usage: pack_factory_presets.py <preset folder> <archive to write>

Entries: each bank's folder entry (stored) followed by its preset files (deflated) in
case-insensitive name order, banks in the fixed order below, "/" as separator. Every entry has
the same fixed time stamp and attributes, so the same presets always give the same bytes.
"""

import pathlib
import sys
import zipfile

BANKS = ("Factory", "Quorvel", "Talvor Lab")
EXTENSION = ".CorvantisPreset"
TIME_STAMP = (2024, 1, 1, 0, 0, 0)
UNIX = 3
FOLDER_ATTRIBUTES = (0o040755 << 16) | 0x10  # Unix directory, plus the MS-DOS directory flag
FILE_ATTRIBUTES = 0o100644 << 16             # Unix regular file


def entry(name, compression, attributes):
    info = zipfile.ZipInfo(name, date_time=TIME_STAMP)
    info.compress_type = compression
    info.create_system = UNIX
    info.external_attr = attributes
    return info


def main():
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2])
    target.parent.mkdir(parents=True, exist_ok=True)
    partial = target.with_name(target.name + ".partial")

    with zipfile.ZipFile(partial, "w") as archive:
        for bank in BANKS:
            files = [p for p in (source / bank).iterdir() if p.is_file() and p.name.endswith(EXTENSION)]
            if not files:
                sys.exit("no presets in " + str(source / bank))
            archive.writestr(entry(bank + "/", zipfile.ZIP_STORED, FOLDER_ATTRIBUTES), b"")
            for path in sorted(files, key=lambda p: p.name.lower()):
                archive.writestr(entry(bank + "/" + path.name, zipfile.ZIP_DEFLATED, FILE_ATTRIBUTES),
                                 path.read_bytes(), compresslevel=9)

    # Replace the archive in one step so that an interrupted run never leaves half an archive.
    partial.replace(target)


if __name__ == "__main__":
    main()
