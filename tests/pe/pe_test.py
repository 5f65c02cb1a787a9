"""The Windows programs as Windows loads and shows them: GUI programs (no console window),
loadable on Windows XP SP3 (the subsystem version it accepts), importing nothing outside the
kept list, so that a new system function, which may be missing on an older Windows, is a
decision; their version information; an icon whose directory tells the truth about its images.

Usage: pe_test.py --objdump OBJDUMP --kept-imports FILE --icon ICO PROGRAM.exe...
"""

import argparse
import struct
import subprocess
import sys
import unittest
from pathlib import Path

GUI_SUBSYSTEM = 2
# Windows XP loads programs whose subsystem version is at most 5.1.
OLDEST_SUBSYSTEM_VERSION = (5, 1)


def pe_header(path):
    """(subsystem, (major, minor) subsystem version) from a program's PE optional header."""
    data = Path(path).read_bytes()
    if data[:2] != b"MZ":
        raise ValueError(f"{path}: not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: no PE signature")
    optional = pe + 4 + 20  # past the signature and the file header
    major, minor = struct.unpack_from("<HH", data, optional + 48)
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    return subsystem, (major, minor)


def imports(objdump, path):
    """The program's imports as 'library.dll Function' lines (library in lower case)."""
    listing = subprocess.run([objdump, "-p", str(path)], capture_output=True, text=True,
                             check=True).stdout
    found, library = set(), None
    for line in listing.splitlines():
        if "DLL Name:" in line:
            library = line.split("DLL Name:")[1].strip().lower()
        elif library and line.startswith("\t") and len(line.split()) == 3:
            _, hint, name = line.split()
            if hint.isdigit():
                found.add(f"{library} {name}")
    return found


def version_string(data, key):
    """The value of `key` in the program's version information (UTF-16 text, the value after
    the key's terminator and the padding to 4 bytes); None when the key is absent."""
    at = data.find((key + "\0").encode("utf-16-le"))
    if at < 0:
        return None
    at += 2 * (len(key) + 1)
    at += -at % 4
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


# The version information of the installer's programs: every field, exactly.
VERSION_FIELDS = {
    "setup.exe": {"ProductName": "ZivirAzavid", "InternalName": "setup",
                  "OriginalFilename": "setup.exe", "FileVersion": "1.00",
                  "ProductVersion": "1.00", "FileDescription": "Zenlo 2.8 Server Setup"},
    "Zenlo Server.exe": {"ProductName": "Zenlo Server", "InternalName": "Zenlo Server",
                         "OriginalFilename": "Zenlo Server.exe", "FileVersion": "1.00",
                         "ProductVersion": "1.00",
                         "FileDescription": "Zenlo 2.8 Server Installation Wizard"},
}


def icon_directory(data):
    """Per image: (width, height, colour count, bit count) as the directory says them, and as
    the image's own bitmap header says them."""
    count = struct.unpack_from("<H", data, 4)[0]
    for index in range(count):
        width, height, colours, _, _, bits, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * index)
        _, bmp_width, bmp_height, _, bmp_bits, _, _, _, _, used, _ = struct.unpack_from(
            "<IiiHHIIiiII", data, offset)
        bmp_colours = (used or 1 << bmp_bits) if bmp_bits <= 8 else 0
        yield ((width, height, colours, bits),
               (bmp_width % 256, bmp_height // 2 % 256, bmp_colours % 256, bmp_bits))


def kept_imports(path):
    return {line.strip() for line in Path(path).read_text().splitlines()
            if line.strip() and not line.startswith("#")}


class ProgramsTest(unittest.TestCase):
    objdump, kept, icon, programs = None, None, None, []

    def test_kept_list_is_sorted_without_repeats(self):
        lines = [line for line in Path(self.kept).read_text().splitlines()
                 if line and not line.startswith("#")]
        self.assertEqual(lines, sorted(set(lines)))

    def test_programs_are_gui_programs_that_windows_xp_loads(self):
        self.assertTrue(self.programs)
        for program in self.programs:
            with self.subTest(program=Path(program).name):
                subsystem, version = pe_header(program)
                self.assertEqual(subsystem, GUI_SUBSYSTEM)
                self.assertLessEqual(version, OLDEST_SUBSYSTEM_VERSION)

    def test_programs_import_only_kept_functions(self):
        kept = kept_imports(self.kept)
        for program in self.programs:
            with self.subTest(program=Path(program).name):
                found = imports(self.objdump, program)
                self.assertTrue(found, "no imports read")
                self.assertEqual(sorted(found - kept), [],
                                 f"imports outside {self.kept}: check that every Windows from "
                                 "XP SP3 has them (or load them at run time), then add them")

    def test_version_information_has_every_field(self):
        programs = {Path(program).name: program for program in self.programs}
        for name, fields in VERSION_FIELDS.items():
            data = Path(programs[name]).read_bytes()
            for key, value in fields.items():
                with self.subTest(program=name, field=key):
                    self.assertEqual(version_string(data, key), value)

    def test_icon_directory_tells_each_images_size_and_colours(self):
        images = list(icon_directory(Path(self.icon).read_bytes()))
        self.assertEqual(sorted(said[:2] for said, _ in images), [(16, 16), (32, 32)])
        for said, stored in images:
            with self.subTest(size=said[:2]):
                self.assertEqual(said, stored)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--kept-imports", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("programs", nargs="+")
    arguments = parser.parse_args()
    ProgramsTest.objdump, ProgramsTest.kept = arguments.objdump, arguments.kept_imports
    ProgramsTest.icon, ProgramsTest.programs = arguments.icon, arguments.programs
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
