"""Tests of make-medium: the layout of a medium, and the refusal when a program is missing."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import expected
from installer_driver import bin_folder

MEDIUM_PROGRAMS = ["setup.exe", "Zenlo Server.exe", "tools/mdac_typ.exe", "tools/PostInstall.exe",
                   "DBServer/setup.exe"]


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


if __name__ == "__main__":
    unittest.main()
