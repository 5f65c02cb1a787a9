"""Tests of make-medium: the layout of a medium, and the refusal when a program is missing."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

import expected
from installer_driver import bin_folder

MEDIUM_PROGRAMS = ["setup.exe", "Zenlo Server.exe", "tools/mdac_typ.exe", "tools/PostInstall.exe",
                   "DBServer/setup.exe"]
WINDOWS_PROGRAMS = ["setup.exe", "Zenlo Server.exe", "standin-mdac.exe", "standin-postinstall.exe",
                    "standin-dbserver-setup.exe", "standin-winmysqladmin.exe"]
SECTOR = 2048
HIDDEN = 1  # the existence bit of a directory record's flags: Windows hides such a file
DIRECTORY = 2


def image_files(image):
    """{tree: {path: flags}} of every file and folder of an ISO 9660 image, for the primary tree
    ("iso9660", its 8.3 names) and the Joliet one ("joliet", the names Windows shows)."""
    data = image.read_bytes()

    def walk(extent, size, joliet, prefix, found):
        for sector in range(extent, extent + (size + SECTOR - 1) // SECTOR):
            at, end = sector * SECTOR, (sector + 1) * SECTOR
            while at < end and data[at]:
                record = data[at:at + data[at]]
                at += len(record)
                raw = record[33:33 + record[32]]
                if raw in (b"\0", b"\1"):  # the folder itself and its parent
                    continue
                name = raw.decode("utf-16-be" if joliet else "latin-1").split(";")[0]
                found[prefix + name] = record[25]
                if record[25] & DIRECTORY:
                    walk(*struct.unpack_from("<I4xI", record, 2), joliet, prefix + name + "/",
                         found)

    trees = {}
    sector = 16  # the volume descriptors, up to the terminator (type 255)
    while data[sector * SECTOR] != 255:
        descriptor = data[sector * SECTOR:(sector + 1) * SECTOR]
        joliet = descriptor[0] == 2 and descriptor[88:90] == b"%/"
        if descriptor[0] == 1 or joliet:
            extent, size = struct.unpack_from("<I4xI", descriptor, 156 + 2)
            walk(extent, size, joliet, "", trees.setdefault("joliet" if joliet else "iso9660", {}))
        sector += 1
    return trees


class MakeMediumTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="zenlo-medium-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def make(self, tool, out):
        return subprocess.run([str(tool), str(out)], capture_output=True, text=True)

    def test_lays_out_every_file_read_only(self):
        medium = self.folder / "a medium"
        result = self.make(bin_folder() / "make-medium", medium)
        self.assertEqual(result.returncode, 0, result.stderr)
        for program in MEDIUM_PROGRAMS:
            with self.subTest(program=program):
                self.assertTrue(os.access(medium / program, os.X_OK))
        support = sorted(p.name for p in (medium / "Support").iterdir())
        self.assertEqual(support, sorted(expected.SYSTEM_FILES))
        source = {p.name for p in (medium / "Source").iterdir()}
        self.assertTrue(set(expected.DATABASE_FILES) < source, "a product database file is missing")
        self.assertTrue((medium / "Readme.txt").stat().st_size > 0)
        writable = [p for p in medium.rglob("*") if p.is_file() and p.stat().st_mode & 0o222]
        self.assertEqual(writable, [])

    def test_refuses_an_existing_folder_and_a_missing_program(self):
        existing = self.folder / "existing"
        existing.mkdir()
        result = self.make(bin_folder() / "make-medium", existing)
        self.assertEqual(result.returncode, 1)
        self.assertIn("exists already", result.stderr)

        # A bin folder that holds make-medium but lacks the data-access installer stand-in.
        partial = self.folder / "bin"
        partial.mkdir()
        for name in ["make-medium", "setup.exe", "Zenlo Server.exe", "standin-postinstall",
                     "standin-dbserver-setup", "standin-winmysqladmin"]:
            shutil.copy2(bin_folder() / name, partial / name)
        result = self.make(partial / "make-medium", self.folder / "out")
        self.assertEqual(result.returncode, 1)
        self.assertIn(str(partial / "standin-mdac"), result.stderr)
        self.assertFalse((self.folder / "out").exists(), "a half medium was left")

    def test_cd_image_has_joliet_names_and_the_hidden_file_hidden(self):
        """Under Wine a dot name is hidden; on Windows only the attribute hides the medium's
        hidden file, in the Joliet names that Windows reads and in the 8.3 ones."""
        windows_bin = self.folder / "windows-bin"  # small files in place of the Windows programs
        windows_bin.mkdir()
        for name in WINDOWS_PROGRAMS:
            (windows_bin / name).write_text(name)
            (windows_bin / name).chmod(0o755)
        image = self.folder / "medium.iso"
        result = subprocess.run(
            [str(bin_folder() / "make-medium"), "--windows", "--iso", str(image)],
            env={**os.environ, "ZENLO_WINDOWS_BIN": str(windows_bin)}, capture_output=True,
            text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        trees = image_files(image)
        joliet = trees["joliet"]
        for path in ["Zenlo Server.exe", "DBServer/setup.exe", "Source/Customers.MY_"]:
            self.assertIn(path, joliet)
        self.assertEqual([path for path, flags in joliet.items() if flags & HIDDEN],
                         ["Source/.medium-notes"])
        hidden = [path for path, flags in trees["iso9660"].items() if flags & HIDDEN]
        self.assertEqual(len(hidden), 1, hidden)
        self.assertTrue(hidden[0].startswith("SOURCE/"), hidden)


if __name__ == "__main__":
    unittest.main()
