"""End-to-end tests: the real launcher and wizard on an emulated machine, driven by keys under X.
With ZENLO_WINE_RUN (set by the Windows build) the Windows programs run under Wine instead, each
test in a prefix of its own."""

import os
import shutil
import stat
import sys
import tempfile
import unittest
from pathlib import Path

import expected
from installer_driver import (SWITCH, WIZARD_TITLE, Desktop, Journal, Machine, Person, WineMachine,
                              bin_folder, make_medium)

# The stand-ins pause to look busy; the tests need not wait for that (a benchmark may set it).
STANDIN_DELAY_MS = os.environ.get("ZENLO_E2E_STANDIN_DELAY_MS", "300")
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these tests
# The Windows build's runner of its programs under Wine; unset for the Linux programs.
WINE_RUN = os.environ.get("ZENLO_WINE_RUN")
# The Windows version Wine plays for the test (win98, winxp, win7, win10); unset: Wine's default.
WINE_VERSION = os.environ.get("ZENLO_WINE_VERSION")
# Where a failed test leaves its screenshot of the display, when set.
FAILURE_FOLDER = os.environ.get("ZENLO_E2E_FAILURE_FOLDER")


# Filled by Wine's own background services, late on a busy machine: after the test's first look.
WINE_BACKGROUND_KEY = ("HKEY_LOCAL_MACHINE\\SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\"
                       "NETWORKCARDS")


def registry_view(lines):
    """`reg dump` lines as Windows tells values apart: key names without regard to case (under
    Wine the installation adds values to keys the prefix has in its own spelling)."""
    split = (line.split("\t", 1) for line in lines)
    return sorted(key.upper() + "\t" + rest for key, rest in split)


class MachineCase(unittest.TestCase):
    """A fresh machine, a private X display and journal for each test, and its own media."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="zenlo-e2e-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.journal = Journal(self.folder / "journal.txt")
        environment = {"DISPLAY": self.desktop.display, "ZENLO_STANDIN_DELAY_MS": STANDIN_DELAY_MS}
        if WINE_RUN:
            self.machine = WineMachine(self.folder / "prefix", WINE_RUN, environment, WINE_VERSION)
        else:
            self.machine = Machine(self.folder / "machine", environment)
        self.machine.environment["ZENLO_UI_JOURNAL"] = self.machine.program_path(self.journal.path)
        self.addCleanup(self.machine.stop_all)
        self.addCleanup(self.report_failure)
        self.machine.init()
        # What the installation adds is compared: a Wine prefix has values of its own.
        self.registry_before = set(self.machine.reg_dump())
        self.person = Person(self.desktop, self.journal)

    def report_failure(self):
        """On failure, shows what the programs printed and the whole journal (ctest keeps it), and
        photographs the display into FAILURE_FOLDER."""
        result = getattr(self._outcome, "result", None)
        problems = getattr(result, "failures", []) + getattr(result, "errors", [])
        if any(test is self for test, _ in problems):
            journal = self.journal.path.read_text() if self.journal.path.exists() else ""
            print(f"--- programs' output\n{self.machine.program_output()}--- journal\n{journal}---",
                  file=sys.stderr)
            if FAILURE_FOLDER:
                shot = Path(FAILURE_FOLDER) / f"{self.id()}.png"
                shot.parent.mkdir(parents=True, exist_ok=True)
                self.desktop.screenshot("root", shot)
                print(f"--- the display at the failure: {shot}", file=sys.stderr)

    def installed_registry(self):
        """The values the programs added to the registry since the test began."""
        added = registry_view(set(self.machine.reg_dump()) - self.registry_before)
        return [line for line in added if not line.startswith(WINE_BACKGROUND_KEY)]

    def lay_out_medium(self, name="medium", drive="D:"):
        """A medium in a folder of this test; mapped as `drive`, or seen through Z: when None.
        Returns the host folder and the media folder the programs see."""
        medium = make_medium(self.folder / name, windows=bool(WINE_RUN))
        if drive:
            self.machine.map_drive(drive, medium)
            return medium, drive + "\\"
        return medium, "Z:" + str(medium).replace("/", "\\") + "\\"

    def host(self, windows_path):
        return self.machine.host_path(windows_path)

    def wait_exit(self, process, timeout=60):
        try:
            process.wait(timeout=timeout)
        except Exception:
            process.kill()
            raise
        return process.returncode

    def start_wizard(self, medium, *args):
        return self.machine.start(medium / "Zenlo Server.exe", *args)


class InstallationTest(MachineCase):
    """The whole installation, from setup.exe to "Installation Completed"."""

    def install_from_setup(self, medium, drives_down=0):
        launcher = self.machine.start(medium / "setup.exe")
        self.person.confirm_launcher()
        self.person.walk_wizard(drives_down)
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")
        self.assertEqual(self.wait_exit(launcher), 0, self.machine.program_output())

    def assert_installed(self, medium, drive="C:", registry=None):
        self.assertEqual(self.host(r"C:\WINDOWS\my.ini").read_bytes(),
                         expected.text_file(expected.MY_INI_LINES, drive))
        # The database installer's copy of the response file, exactly as it read it.
        self.assertEqual(self.host(drive + r"\mysql\installer-received-Setup.iss").read_bytes(),
                         expected.text_file(expected.SETUP_ISS_LINES, drive))
        self.assertFalse(self.host(r"C:\Setup.iss").exists(), "the response file stays behind")

        database = self.host(drive + r"\mysql\data\zenlomas28")
        self.assertEqual(sorted(p.name for p in database.iterdir()),
                         sorted(expected.DATABASE_FILES.values()))
        for source, installed in expected.DATABASE_FILES.items():
            with self.subTest(database_file=source):
                copy = database / installed
                self.assertEqual(copy.read_bytes(), (medium / "Source" / source).read_bytes())
                self.assertTrue(copy.stat().st_mode & stat.S_IWUSR, "left read-only")
        for source, installed in expected.SYSTEM_FILES.items():
            with self.subTest(system_file=source):
                self.assertEqual(self.host(self.machine.system_folder + installed).read_bytes(),
                                 (medium / "Support" / source).read_bytes())

        self.assertEqual(self.installed_registry(), registry_view(
            registry or expected.registry_after_installation(
                drive, self.machine.system_folder, self.machine.standin_regsvr32)))
        # The progress of the last installation: every text in order, the bar only moving on.
        progress = self.journal.kinds("progress")
        starts = [i for i, entry in enumerate(progress) if entry[1] == expected.PROGRESS_TEXTS[0]]
        progress = progress[starts[-1]:]
        self.assertEqual(list(dict.fromkeys(entry[1] for entry in progress)),
                         expected.PROGRESS_TEXTS)
        values = [int(entry[2]) for entry in progress]
        self.assertEqual(values, sorted(values))
        self.assertEqual(values[-1], 100)
        started = self.machine.standins_log().read_text().splitlines()
        self.assertIn(SWITCH, [line.split("\t")[-1] for line in started],
                      "the post-installation program did not get the start switch")

    def test_whole_installation_from_setup(self):
        medium, _ = self.lay_out_medium()
        self.install_from_setup(medium)
        self.assert_installed(medium)

    def test_medium_folder_with_blanks_in_its_name(self):
        medium, _ = self.lay_out_medium("Zenlo 2.8 Server Medium", drive=None)
        self.install_from_setup(medium)
        self.assert_installed(medium)

    def test_custom_install_drive(self):
        medium, _ = self.lay_out_medium()
        (self.folder / "drive-e").mkdir()
        self.machine.map_drive("E:", self.folder / "drive-e")
        self.install_from_setup(medium, drives_down=2)  # C:, D: (the medium), E:
        self.assert_installed(medium, drive="E:")
        self.assertFalse(self.host(r"C:\mysql").exists())

    def test_second_installation_over_the_first(self):
        medium, _ = self.lay_out_medium()
        self.install_from_setup(medium)
        received = self.host(r"C:\mysql\installer-received-Setup.iss").stat()
        # A tool registered elsewhere in the meantime is kept; my.ini is written anew.
        self.machine.run_tool("reg", "add", expected.RUN_KEY, "/v", "WinmySQLAdmin", "/t", "REG_SZ",
                              "/d", r"E:\other\winmysqladmin.exe", "/f")
        registry = self.machine.reg_dump()
        self.host(r"C:\WINDOWS\my.ini").write_text("[mysqld]\nport=1\n")

        self.install_from_setup(medium)
        # The server was there, so its installer did not run again; the rest was done anew.
        self.assertEqual(self.host(r"C:\mysql\installer-received-Setup.iss").stat().st_mtime_ns,
                         received.st_mtime_ns)
        self.assert_installed(medium, registry=registry)

    def test_reboot_during_data_access_install_resumes_at_next_logon(self):
        medium, media_folder = self.lay_out_medium()
        launcher = self.machine.start(medium / "setup.exe", ZENLO_MDAC_REBOOT="1")
        self.person.confirm_launcher()
        self.assertNotEqual(self.wait_exit(launcher), 0, "the launcher outlived the reboot")
        self.assertFalse(self.desktop.windows_named(WIZARD_TITLE))
        setup_once = expected.string_value(expected.RUN_KEY, "SetupOnce",
                                           f'"{media_folder}Zenlo Server.exe" {SWITCH}')
        self.assertIn(setup_once, self.machine.reg_dump())

        self.machine.logon()
        self.person.walk_wizard()
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")
        self.assert_installed(medium)  # SetupOnce is gone with the rest


class LauncherTest(MachineCase):
    def test_no_leaves_the_machine_unchanged(self):
        """No ends the launcher before it touches anything. Under Wine, Esc answers the question
        with Cancel (Windows ignores it on a Yes/No box but the close command still reaches it):
        that ends it the same way."""
        medium, _ = self.lay_out_medium()
        system32 = self.host(self.machine.system_folder)
        files_before = sorted(os.listdir(system32))
        for key in ("n", "Escape") if WINE_RUN else ("n",):
            with self.subTest(key=key):
                launcher = self.machine.start(medium / "setup.exe")
                self.person.answer_box(
                    "Setup", "24",
                    "This will install Server part Zenlo 2.8. Are you sure to continue?",
                    keys=(key,))
                self.assertEqual(self.wait_exit(launcher), 1)
                self.assertEqual({entry[:3] for entry in self.journal.entries()},
                                 {("msgbox", "Setup", "24")}, "more than the question")
                self.assertEqual(self.installed_registry(), [])
                self.assertEqual(sorted(os.listdir(system32)), files_before)
                self.assertEqual(self.started_programs(medium), [])

    def test_wizard_comes_only_after_the_data_access_installer(self):
        """The launcher waits for the installer it started (under Wine's win98 through the process
        snapshot, under the NT versions through the module query): when the wizard shows its
        first page, the installer has noted its end."""
        medium, _ = self.lay_out_medium()
        launcher = self.machine.start(medium / "setup.exe", ZENLO_STANDIN_DELAY_MS="3000")
        self.person.confirm_launcher()
        self.person.wizard_page(0)
        log = self.machine.standins_log()
        ended = log.read_text().splitlines() if log.exists() else []
        self.assertIn("mdac_typ.exe\tended", ended, "the wizard came before the installer ended")
        self.assertEqual(self.wait_exit(launcher), 0, self.machine.program_output())

    @unittest.skipUnless(WINE_RUN, "a console window is a Windows matter")
    def test_started_as_explorer_starts_it_no_console_window_opens(self):
        medium, _ = self.lay_out_medium()
        self.machine.start_as_explorer(medium / "setup.exe")
        self.journal.wait_for("msgbox", "Setup", "24")
        box = self.desktop.window("Setup")
        self.assertEqual(self.desktop.windows_of_class("conhost.exe"), [])
        self.desktop.press(box, "n")
        self.desktop.wait_gone(box)

    def started_programs(self, medium):
        """The live processes of the installation's programs: any from the medium, regsvr32."""
        medium_path = self.machine.program_path(medium).lower()
        return [process for process in self.machine.processes()
                if medium_path in str(process[1]).lower() or "regsvr32" in str(process[1]).lower()]

    def test_medium_in_a_folder_without_a_windows_name_is_refused(self):
        """Seen through Z:, such a folder has no Windows path: the launcher stops at once, with
        the error report, before it asks anything or starts any program."""
        for name in ('m" x', "real\\..\\other", "tab\tname"):
            with self.subTest(name=name):
                medium, _ = self.lay_out_medium(name, drive=None)
                launcher = self.machine.start(medium / "setup.exe")
                report = ("Setup cannot continue.\r\n\r\n"
                          "Step: Find the program's folder on the machine\r\n"
                          f"Path: {medium}\r\n"
                          "Error 123: The filename, directory name, or volume label syntax is "
                          "incorrect.")
                self.person.answer_box("Setup", "10", report)
                self.assertEqual(self.wait_exit(launcher), 2)
                self.assertEqual(self.machine.reg_dump(), [])
                self.assertEqual(self.machine.processes(), [])


class WizardTest(MachineCase):
    def setUp(self):
        super().setUp()
        self.medium, self.media_folder = self.lay_out_medium()

    def test_gate_refuses_without_the_start_switch(self):
        for args in ([], ["/S:R7KP25HW4"], ["/S:R7KP25HW411"], [SWITCH, "more"]):
            with self.subTest(args=args):
                wizard = self.start_wizard(self.medium, *args)
                self.person.answer_box("Zenlo Server", "10",
                                       "Please run setup.exe to install Zenlo 2.8 Server")
                self.assertEqual(self.wait_exit(wizard), 3)
                self.assertFalse(self.journal.kinds("caption"), "the window was shown")

    def test_switch_in_lower_case_opens_the_wizard(self):
        wizard = self.start_wizard(self.medium, SWITCH.lower())
        self.person.wizard_page(0)
        wizard.kill()

    def test_cancel_asks_and_leaves_setup_once_alone(self):
        setup_once = f'"{self.media_folder}Zenlo Server.exe" {SWITCH}'
        self.machine.run_tool("reg", "add", expected.RUN_KEY, "/v", "SetupOnce", "/t", "REG_SZ",
                              "/d", setup_once, "/f")
        registry_before = self.machine.reg_dump()
        wizard = self.start_wizard(self.medium, SWITCH)
        window = self.person.wizard_page(0)
        self.desktop.press(window, "Return")
        window = self.person.wizard_page(1)
        question = "Are you sure you want to cancel Zenlo Server installation?"
        self.desktop.press(window, "alt+c")
        self.person.answer_box("Zenlo Server", "34", question, keys=("n",))
        self.assertIsNone(wizard.poll(), "No ended the wizard")
        self.assertTrue(self.desktop.windows_named(WIZARD_TITLE + " - Step 1"))

        self.desktop.press(window, "alt+c")
        self.person.answer_box("Zenlo Server", "34", question, keys=("y",))
        self.assertEqual(self.wait_exit(wizard), 1)
        self.assertEqual(self.machine.reg_dump(), registry_before)
        self.assertFalse(self.host(r"C:\WINDOWS\my.ini").exists())

    def test_f1_opens_the_readme_in_notepad(self):
        wizard = self.start_wizard(self.medium, SWITCH)
        window = self.person.wizard_page(0)
        self.desktop.press(window, "Return")
        window = self.person.wizard_page(1)
        self.desktop.press(window, "F1")
        notepad = self.desktop.window("Readme.txt - Notepad")
        self.assertTrue(notepad)
        # Help leaves the wizard where it was.
        self.assertIsNone(wizard.poll())
        self.assertEqual(self.desktop.windows_named(WIZARD_TITLE + " - Step 1"),
                         [window])

    def test_f1_works_while_the_installation_waits(self):
        # A slow database installer keeps the wizard in its wait, buttons disabled.
        wizard = self.machine.start(self.medium / "Zenlo Server.exe", SWITCH,
                                    ZENLO_STANDIN_DELAY_MS="3000")
        window = self.person.walk_to_ready_page()
        self.desktop.press(window, "Return")
        self.journal.wait_for("progress", "Installing Database Server....", "60")
        self.desktop.press(window, "F1")
        self.desktop.window("Readme.txt - Notepad")
        self.assertFalse(self.journal.kinds("msgbox"), "finished before F1 was tried")
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("skipped: no X display or no xdotool (scripts/test provides both)")
        sys.exit(SKIPPED)
    if not (bin_folder() / "make-medium").exists():
        sys.exit(f"no programs in {bin_folder()}: build the project first")
    result = unittest.main(exit=False).result
    # A run whose every test skipped itself (one for the other system) shows as skipped in ctest.
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0 if result.wasSuccessful() else 1)
