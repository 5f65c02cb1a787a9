"""Reliability of the Windows build's programs under Wine: a medium whose folder the programs
cannot spell in the ANSI code page, and a copy killed half-way."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from installer_driver import bin_folder, wait_until  # noqa: E402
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


    def test_no_library_beside_the_programs_or_in_the_current_folder_is_loaded(self):
        """A marker library under the name of every library a whole installation loads (a
        loader trace of one), and of those a picture codec would, beside the programs and in
        the current folder: none of them runs in the installation."""
        medium = self.medium()
        subprocess.run(["chmod", "-R", "u+w", str(medium)], check=True)
        current, markers = self.folder / "current", self.folder / "markers"
        current.mkdir()
        markers.mkdir()
        marker = (bin_folder() / "marker.dll").read_bytes()
        for name in PLANTED_LIBRARIES:
            (medium / name).write_bytes(marker)
            (current / name).write_bytes(marker)
        environment = {**self.machine.environment,
                       "ZENLO_DLL_MARKERS": self.machine.program_path(markers)}
        with open(self.machine.log, "a") as log:
            launcher = subprocess.Popen(
                [self.machine.wine_run, self.machine.program_path(medium / "setup.exe")],
                env=environment, cwd=current, stdin=subprocess.DEVNULL, stdout=log,
                stderr=subprocess.STDOUT)
        self.machine.started.append(launcher)
        self.person.confirm_launcher()
        self.person.walk_wizard()
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")
        self.assertEqual(self.wait_exit(launcher), 0, self.machine.program_output())
        self.assertEqual(sorted(path.name for path in markers.iterdir()), [])


# What a loader trace (WINEDEBUG=+loaddll) of a whole installation shows the programs and the
# system's libraries load, and what a picture decoder through a codec stack would.
PLANTED_LIBRARIES = [
    "advapi32.dll", "combase.dll", "comctl32.dll", "gdi32.dll", "imm32.dll", "kernelbase.dll",
    "msimg32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "riched20.dll",
    "rpcrt4.dll", "sechost.dll", "ucrtbase.dll", "user32.dll", "usp10.dll", "uxtheme.dll",
    "version.dll", "win32u.dll", "zlib1.dll", "gdiplus.dll", "windowscodecs.dll", "propsys.dll",
    "shell32.dll", "shlwapi.dll", "dwmapi.dll", "msftedit.dll", "riched32.dll", "winmm.dll",
    "cryptbase.dll", "dbghelp.dll", "wtsapi32.dll", "profapi.dll", "userenv.dll",
]


if __name__ == "__main__":
    unittest.main()
