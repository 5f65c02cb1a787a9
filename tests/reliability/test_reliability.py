"""Reliability of the real programs: kills and reruns, full and read-only disks, a damaged medium,
a registry held by another program."""

import os
import signal
import sqlite3
import subprocess
import sys
import threading
import time
import unittest
from contextlib import contextmanager
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

import expected  # noqa: E402
from installer_driver import SWITCH, DriverError, make_medium, wait_until  # noqa: E402
from test_installer import WINE_RUN, MachineCase  # noqa: E402

ERROR_BOX = "10"  # OK with the stop icon: the error report
DATABASE = r"C:\mysql\data\zenlomas28"
MANY_FILES = 1000


def stop_once_present(process, path, timeout):
    """Stops `process` (SIGSTOP) the moment `path` exists. Polled without a pause: the copy it
    watches may end within milliseconds of its first file."""
    deadline = time.monotonic() + timeout
    while not path.exists():
        if process.poll() is not None or time.monotonic() > deadline:
            raise DriverError(f"{path} did not appear while the program ran")
    os.kill(process.pid, signal.SIGSTOP)


def grow_medium(medium, count=MANY_FILES, size=32768):
    """Adds `count` product database files of `size` bytes, each with its own bytes."""
    subprocess.run(["chmod", "-R", "u+w", str(medium)], check=True)
    for number in range(count):
        stamp = f"file {number:04d} ".encode()
        data = (stamp * (size // len(stamp) + 1))[:size]
        (medium / "Source" / f"t{number:04d}.dat").write_bytes(data)


def temporaries(folder):
    """Files that a replacing write leaves only when it was cut short (".NAME.zenlo-..." on the
    emulated machine; on Windows the writer's folder ".zenlo-PID" and what it holds)."""
    return [path for path in Path(folder).rglob("*") if ".zenlo-" in str(path)]


def hive_integrity(machine):
    with sqlite3.connect(machine.folder / "hive.db") as db:
        return db.execute("PRAGMA integrity_check").fetchone()[0]


@contextmanager
def mounted(folder, options):
    """A small file system of this test's own at `folder` (skips the test where mounting is
    refused, as in a container without the right)."""
    folder.mkdir(parents=True, exist_ok=True)
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(folder)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise unittest.SkipTest(f"cannot mount a small file system here: {result.stderr.strip()}")
    try:
        yield folder
    finally:
        subprocess.run(["umount", "-l", str(folder)], check=False)


def fill(folder, room=0):
    """Fills the file system of `folder` up to its last page, then frees `room` bytes again."""
    block = b"\0" * 4096
    for name, limit in (("room", room), ("filler", None)):
        written = 0
        try:
            with open(folder / name, "wb") as filler:
                while limit is None or written < limit:
                    filler.write(block)
                    filler.flush()
                    written += len(block)
        except OSError:
            pass
    (folder / "room").unlink()


class ReliabilityCase(MachineCase):
    def medium(self, grow=False):
        medium, _ = self.lay_out_medium()
        if grow:
            grow_medium(medium)
        return medium

    def run_wizard(self, medium):
        """The wizard with its start switch, walked to Finish; returns the process."""
        wizard = self.start_wizard(medium, SWITCH)
        self.person.desktop.press(self.person.walk_to_ready_page(), "Return")
        return wizard

    def expect_error_report(self, process, title, *mentions):
        """The program ends with its error report (status 2) naming each of `mentions`."""
        entry = self.journal.wait_for("msgbox", title, ERROR_BOX, timeout=120)
        text = entry[3].replace("\\r\\n", "\n")
        for mention in mentions:
            self.assertIn(mention, text)
        box = self.desktop.window(title)
        self.desktop.press(box, "Return")
        self.assertEqual(self.wait_exit(process), 2, self.machine.program_output())
        return text

    def small_drive_c(self, free):
        """Drive C: moved onto a file system with room for the database server and `free` bytes
        more; returns its folder."""
        c = self.machine.folder / "drives" / "c"
        used = sum(p.stat().st_size + 4096 for p in c.rglob("*") if p.is_file())
        server = (Path(os.environ["ZENLO_BIN"]) / "standin-winmysqladmin").stat().st_size
        size = (used + server + 256 * 1024 + free) // 4096 * 4096
        drive = self.folder / "small-c"
        stack = self.enterContext(mounted(drive, f"size={size}"))
        subprocess.run(["cp", "-a", str(c) + "/.", str(stack)], check=True)
        subprocess.run(["rm", "-rf", str(c)], check=True)
        c.symlink_to(stack)
        return stack

    def assert_database_whole(self, medium, names=None):
        database = self.host(DATABASE)
        for source in sorted(os.listdir(medium / "Source")) if names is None else names:
            path = medium / "Source" / source
            if path.is_file() and not source.startswith("."):
                installed = expected.DATABASE_FILES.get(source, source)
                self.assertEqual((database / installed).read_bytes(), path.read_bytes(), installed)


class KillTest(ReliabilityCase):
    def test_twenty_kills_during_an_installation_of_1000_files_then_reruns(self):
        medium = self.medium(grow=True)
        # How long the copy of the database takes here, for kills spread over it.
        wizard = self.run_wizard(medium)
        self.journal.wait_for("progress", "Copying databases....", timeout=60)
        copy_started = time.monotonic()
        self.journal.wait_for("progress", "Installing ODBC Driver....", timeout=120)
        copy_time = time.monotonic() - copy_started
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)

        steps = ["Staring Installation....", "Installing Database Server....", "Starting Server...."]
        points = [(step, 0.0) for step in steps] + [
            ("Copying databases....", copy_time * k / 16) for k in range(1, 16)
        ] + [("Installing ODBC Driver....", 0.0), ("Performing Post Installation Steps....", 0.0)]
        self.assertEqual(len(points), 20)
        survived = during_copy = 0
        for number, (step, delay) in enumerate(points):
            with self.subTest(kill=number, step=step, delay=round(delay, 3)):
                self.fresh_machine(medium)
                wizard = self.run_wizard(medium)
                self.journal.wait_for("progress", step, timeout=120)
                time.sleep(delay)
                wizard.kill()
                wizard.wait()
                self.machine.stop_all()
                copied = self.assert_present_files_whole(medium)
                during_copy += 0 < copied < MANY_FILES
                self.assertEqual(hive_integrity(self.machine), "ok")

                wizard = self.run_wizard(medium)
                self.person.answer_box("Zenlo Server", "0", "Installation Completed",
                                       keys=("Return",))
                self.assertEqual(self.wait_exit(wizard), 0, self.machine.program_output())
                self.machine.stop_all()
                self.assert_database_whole(medium)
                self.assertEqual(self.host(r"C:\WINDOWS\my.ini").read_bytes(),
                                 expected.text_file(expected.MY_INI_LINES))
                self.assertEqual(temporaries(self.machine.folder / "drives"), [])
                self.assertEqual(hive_integrity(self.machine), "ok")
                survived += 1
        print(f"kills survived: {survived} of {len(points)}, {during_copy} of them in the middle "
              f"of the copy of {MANY_FILES} files (which took {copy_time:.2f} s)", file=sys.stderr)

    def assert_present_files_whole(self, medium):
        """Right after a kill: a database file is there whole or not at all, never torn."""
        database = self.host(DATABASE)
        if not database.is_dir():
            return 0
        names = [name for name in os.listdir(database) if name.startswith("t")]
        self.assert_database_whole(medium, names)
        return len(names)

    def fresh_machine(self, medium):
        """A new machine for the next kill, on the same display and journal."""
        self.machine.stop_all()
        subprocess.run(["rm", "-rf", str(self.machine.folder)], check=True)
        folder = self.folder / f"machine-{time.monotonic_ns()}"
        self.machine.folder = folder
        self.machine.environment["ZENLO_MACHINE"] = str(folder)
        self.machine.init()
        self.machine.map_drive("D:", medium)

    def test_launcher_killed_after_setup_once_resumes_at_logon(self):
        medium = self.medium()
        launcher = self.machine.start(medium / "setup.exe", ZENLO_STANDIN_DELAY_MS="3000")
        self.person.confirm_launcher()
        setup_once = expected.string_value(expected.RUN_KEY, "SetupOnce",
                                           f'"D:\\Zenlo Server.exe" {SWITCH}')
        wait_until(lambda: setup_once in self.machine.reg_dump(), 30, "SetupOnce")
        launcher.kill()
        launcher.wait()
        self.machine.stop_all()  # the data-access installer dies with the session

        self.machine.logon()
        self.person.walk_wizard()
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")
        self.assertNotIn(setup_once, self.machine.reg_dump())
        self.assert_database_whole(medium)
        self.assertEqual(hive_integrity(self.machine), "ok")


class FullDiskTest(ReliabilityCase):
    """Small file systems made by the test: for drive C: and for the machine folder."""

    def test_c_filling_during_the_copy_is_reported_as_a_full_disk(self):
        medium = self.medium(grow=True)  # 32 MB of database files
        self.small_drive_c(2 * 1024 * 1024)
        wizard = self.run_wizard(medium)
        text = self.expect_error_report(wizard, "Zenlo Server", "Step: Copy the database file",
                                        "Path: " + DATABASE + "\\", "Error 112:")
        self.assertNotIn("Set the attributes", text)
        self.assertTrue(self.host(r"C:\Setup.iss").exists())

    def test_a_newer_medium_onto_a_full_c_never_passes_old_files_for_new(self):
        medium = self.medium()
        drive = self.small_drive_c(1024 * 1024)  # the first installation fits
        wizard = self.run_wizard(medium)
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)
        self.machine.stop_all()
        for source in (medium / "Source").iterdir():
            if source.is_file():
                source.write_bytes(source.read_bytes() + b"newer" * 2000)
        fill(drive, room=8 * 1024)  # room for my.ini and the response file, not the database
        wizard = self.run_wizard(medium)
        self.expect_error_report(wizard, "Zenlo Server", "Step: Copy the database file",
                                 "Error 112:")

    def test_a_full_machine_folder_ends_with_the_report_in_its_box(self):
        medium = self.medium()
        machine = self.machine.folder
        # The machine's own folder on a small file system, its drive C: left where it was.
        holder = self.folder / "small-machine"
        self.enterContext(mounted(holder, "size=1m"))
        c = machine / "drives" / "c"
        subprocess.run(["mv", str(c), str(self.folder / "c")], check=True)
        c.symlink_to(self.folder / "c")
        subprocess.run(["cp", "-a", str(machine) + "/.", str(holder)], check=True)
        self.machine.folder = holder
        self.machine.environment["ZENLO_MACHINE"] = str(holder)
        self.machine.map_drive("D:", medium)

        # Full while the wizard installs: a registry value that cannot be kept stops it.
        wizard = self.start_wizard(medium, SWITCH)
        window = self.person.walk_to_ready_page()
        fill(holder)
        self.desktop.press(window, "Return")
        self.expect_error_report(wizard, "Zenlo Server", "Write the registry value",
                                 "HKEY_LOCAL_MACHINE\\")

        # Full before a program starts: the machine cannot be opened, and the box says so.
        fill(holder)
        wizard = self.start_wizard(medium, SWITCH)
        self.expect_error_report(wizard, "Zenlo Server", "registry hive")


class ReadOnlyTest(ReliabilityCase):
    def test_read_only_drive_c_ends_with_a_clear_report(self):
        medium = self.medium()
        holder = self.small_drive_c(1024 * 1024)
        subprocess.run(["mount", "-o", "remount,ro", str(holder)], check=True)
        wizard = self.run_wizard(medium)
        self.expect_error_report(wizard, "Zenlo Server", r"Path: C:\WINDOWS\my.ini", "Error 5:")


# Each file of the medium missing in turn: what the person then sees. `None`: the installation
# completes; otherwise the program whose error report ends the run and what the report names.
MISSING_FILES = [
    ("Readme.txt", None),
    (r"Support\MSVBVM60.DL_", None),
    (r"Support\RICHTX32.OC_", None),
    (r"Support\myodbc3.dl_", None),
    (r"Support\myodbc3.li_", None),
    (r"Support\myodbc3d.dl_", None),
    (r"tools\mdac_typ.exe", ("Setup", r'"D:\tools\mdac_typ.exe"')),
    (r"tools\PostInstall.exe", ("Zenlo Server", r'"D:\tools\PostInstall.exe"')),
    (r"DBServer\setup.exe", ("Zenlo Server", r'"D:\DBServer\setup.exe"')),
    (r"DBServer\standin-winmysqladmin", ("Zenlo Server", "Scripts did not appear")),
    ("Zenlo Server.exe", ("Setup", '"Zenlo Server.exe" ' + SWITCH)),
] + [(f"Source\\{name}", None) for name in expected.DATABASE_FILES]


class DamagedMediumTest(ReliabilityCase):
    def test_each_file_of_the_medium_missing_in_turn(self):
        for missing, failure in MISSING_FILES:
            with self.subTest(missing=missing):
                self.fresh_run()
                medium = self.medium_without(missing)
                launcher = self.machine.start(medium / "setup.exe")
                self.person.confirm_launcher()
                if failure and failure[0] == "Setup":
                    self.expect_error_report(launcher, *failure)
                    continue
                self.desktop.press(self.person.walk_to_ready_page(), "Return")
                if failure:
                    self.expect_error_report_of_wizard(medium, *failure)
                else:
                    self.person.answer_box("Zenlo Server", "0", "Installation Completed")
                    self.machine.wait_program_ended(medium / "Zenlo Server.exe")
                self.assertEqual(self.wait_exit(launcher), 0)
                self.assertEqual(hive_integrity(self.machine), "ok")

    def expect_error_report_of_wizard(self, medium, title, mention):
        entry = self.journal.wait_for("msgbox", title, ERROR_BOX, timeout=60)
        self.assertIn(mention, entry[3])
        self.desktop.press(self.desktop.window(title), "Return")
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")

    def fresh_run(self):
        self.machine.stop_all()
        self.run_number = getattr(self, "run_number", 0) + 1
        folder = self.folder / f"machine-{self.run_number}"
        self.machine.folder = folder
        self.machine.environment["ZENLO_MACHINE"] = str(folder)
        self.machine.init()

    def medium_without(self, missing):
        medium = make_medium(self.folder / f"medium-{self.run_number}")
        subprocess.run(["chmod", "-R", "u+w", str(medium)], check=True)
        (medium / missing.replace("\\", "/")).unlink()
        self.machine.map_drive("D:", medium)
        return medium


class HostileMediumTest(ReliabilityCase):
    """A medium that changes under the installation, names files as devices or links out of the
    drives. The device names run on both builds, the others on the emulated machine."""

    def test_a_medium_taken_out_during_the_copy_stops_naming_the_file(self):
        first = self.medium()
        wizard = self.run_wizard(first)
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)
        self.machine.stop_all()
        # Medium B: every file differs from A's, and many more of them, large enough that their
        # copy takes a while even on a fast disk.
        second = make_medium(self.folder / "medium-b")
        grow_medium(second, size=131072)
        for source in (second / "Source").iterdir():
            if source.is_file():
                source.write_bytes(source.read_bytes() + b" of medium B")
        self.machine.map_drive("D:", second)
        database = self.host(DATABASE)

        wizard = self.run_wizard(second)
        # Held once its first new file is in place, while the copy is under way.
        self.journal.wait_for("progress", "Starting Server....", timeout=60)
        stop_once_present(wizard, database / "t0000.dat", 60)
        copied = len(list(database.glob("t*.dat")))
        subprocess.run(["rm", "-rf", str(second / "Source")], check=True)
        os.kill(wizard.pid, signal.SIGCONT)
        self.assertLess(copied, MANY_FILES)
        text = self.expect_error_report(wizard, "Zenlo Server", "Step: Read the database file",
                                        "Path: D:\\Source\\", "Error 3:")
        self.assertNotIn("Installation Completed", text)
        self.machine.stop_all()

        self.machine.map_drive("D:", first)  # a good medium mends it
        wizard = self.run_wizard(first)
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)
        self.assert_database_whole(first)

    def test_source_names_of_devices_stop_before_any_copy(self):
        names = ["nul.frm", "CON", "LPT1"] + ([] if WINE_RUN else ["t1.frm."])
        for name in names:
            with self.subTest(name=name):
                medium = make_medium(self.folder / f"medium-{names.index(name)}",
                                     windows=bool(WINE_RUN))
                subprocess.run(["chmod", "-R", "u+w", str(medium)], check=True)
                (medium / "Source" / name).write_bytes(b"a device's name")
                self.machine.map_drive("D:", medium)
                wizard = self.run_wizard(medium)
                self.expect_error_report(wizard, "Zenlo Server",
                                         "Step: Check the name of the database file",
                                         f"Path: D:\\Source\\{name}", "Error 123:")
                self.machine.stop_all()
                database = self.host(DATABASE)
                self.assertEqual(list(database.iterdir()) if database.is_dir() else [], [])

    def test_links_out_of_the_drives_are_not_files_of_the_machine(self):
        outside = self.folder / "outside"
        (outside / "keys").mkdir(parents=True)
        (outside / "keys" / "host_key.frm").write_bytes(b"secret of the host")
        (outside / "passwd").write_bytes(b"root:x:0:0")
        medium = self.medium()
        (medium / "Source" / "passwd.frm").symlink_to(outside / "passwd")
        (medium / "Source" / "inside.frm").symlink_to(medium / "Readme.txt")
        wizard = self.run_wizard(medium)
        self.person.answer_box("Zenlo Server", "0", "Installation Completed")
        self.assertEqual(self.wait_exit(wizard), 0)
        database = self.host(DATABASE)
        self.assertFalse((database / "passwd.frm").exists())
        self.assertEqual((database / "inside.frm").read_bytes(),
                         (medium / "Readme.txt").read_bytes())
        self.machine.stop_all()

        subprocess.run(["rm", "-rf", str(medium / "Source")], check=True)
        (medium / "Source").symlink_to(outside / "keys")
        wizard = self.run_wizard(medium)
        self.expect_error_report(wizard, "Zenlo Server", "Step: List the database files",
                                 "Error 3:")
        self.assertFalse((database / "host_key.frm").exists())


class HeldLockTest(ReliabilityCase):
    """Another program holds the hive's write lock for longer than a write ever takes."""

    HOLD_SECONDS = 12

    @contextmanager
    def lock_held(self):
        db = sqlite3.connect(self.machine.folder / "hive.db", isolation_level=None,
                             check_same_thread=False)
        db.execute("BEGIN IMMEDIATE")
        timer = threading.Timer(self.HOLD_SECONDS, db.rollback)
        timer.start()
        try:
            yield
        finally:
            timer.join()
            db.close()

    def test_the_programs_wait_for_the_lock_and_lose_no_value(self):
        medium = self.medium()
        launcher = self.machine.start(medium / "setup.exe")
        self.person.answer_box("Setup", "24", keys=("y",))
        with self.lock_held():
            self.person.answer_box("Setup", "40")
            added = subprocess.run(
                [str(Path(os.environ.get("ZENLO_BIN", "")) / "zenlo-machine"), "reg", "add",
                 r"HKLM\SOFTWARE\Held", "/v", "Waited", "/d", "yes", "/f"],
                env=self.machine.environment, capture_output=True, text=True, timeout=60)
        self.assertEqual(added.returncode, 0, added.stderr)
        window = self.person.walk_to_ready_page()
        with self.lock_held():
            self.desktop.press(window, "Return")
        self.person.answer_box("Zenlo Server", "0", "Installation Completed", keys=("Return",))
        self.machine.wait_program_ended(medium / "Zenlo Server.exe")
        self.assertEqual(self.wait_exit(launcher), 0)
        dump = self.machine.reg_dump()
        for line in expected.registry_after_installation():
            self.assertIn(line, dump)
        self.assertIn(expected.string_value(expected.HKLM + r"SOFTWARE\Held", "Waited", "yes\0"),
                      dump)
        self.assertEqual(hive_integrity(self.machine), "ok")


if __name__ == "__main__":
    unittest.main()
