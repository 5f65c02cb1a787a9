"""Reliability of the Windows build's programs under Wine: a medium whose folder the programs
cannot spell in the ANSI code page, and a copy killed half-way."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from installer_driver import wait_until  # noqa: E402
from test_installer import WINE_RUN  # noqa: E402
from test_reliability import (DATABASE, ERROR_BOX, ReliabilityCase, make_medium,  # noqa: E402
                              temporaries)


@unittest.skipUnless(WINE_RUN, "the Windows build's programs under Wine")
class WindowsMediumTest(ReliabilityCase):
    def start_launcher_from(self, folder):
        """setup.exe of a medium laid out in `folder`, started through Z: (not a mapped drive)."""
        medium = make_medium(folder, windows=True)
        system_files = sorted(os.listdir(self.host(self.machine.system_folder)))
        return medium, self.machine.start(medium / "setup.exe"), system_files

    def assert_stopped_before_the_first_step(self, launcher, system_files, error):
        self.expect_error_report(launcher, "Setup", "Step: Find the program's own folder", error)
        self.assertNotIn("SetupOnce", "".join(self.machine.reg_dump()))
        self.assertEqual(sorted(os.listdir(self.host(self.machine.system_folder))), system_files)
        self.assertEqual(self.journal.kinds("msgbox")[0][1:3], ("Setup", ERROR_BOX))

    def test_a_medium_path_too_long_for_the_ansi_calls_stops_before_the_first_step(self):
        deep = self.folder / ("m" * 90) / ("e" * 90) / ("d" * 90)
        deep.parent.mkdir(parents=True)
        _, launcher, system_files = self.start_launcher_from(deep)
        self.assert_stopped_before_the_first_step(launcher, system_files, "Error 206:")

    def test_a_medium_folder_outside_the_ansi_code_page_stops_before_the_first_step(self):
        _, launcher, system_files = self.start_launcher_from(self.folder / "安装 medium")
        self.assert_stopped_before_the_first_step(launcher, system_files, "Error 123:")

    def test_a_killed_copy_leaves_no_temporary_after_the_rerun(self):
        medium = self.medium()
        subprocess.run(["chmod", "-R", "u+w", str(medium)], check=True)
        with open(medium / "Source" / "big.dat", "wb") as big:
            big.truncate(400 * 1024 * 1024)
        database = self.host(DATABASE)
        wizard = self.run_wizard(medium)
        wait_until(lambda: database.is_dir() and temporaries(database), 120,
                   "the copy of the big file to begin")
        wizard.kill()
        self.machine.stop_all()
        self.assertTrue(temporaries(database), "the kill left no temporary file to clean")

        wizard = self.run_wizard(medium)
        self.person.answer_box("Zenlo Server", "0", "Installation Completed", keys=("Return",))
        self.assertEqual(self.wait_exit(wizard), 0, self.machine.program_output())
        self.assertEqual(temporaries(database), [])
        self.assertEqual((database / "big.dat").stat().st_size, 400 * 1024 * 1024)



if __name__ == "__main__":
    unittest.main()
