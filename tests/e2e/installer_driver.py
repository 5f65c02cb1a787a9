"""Drives the real installer programs as a person would: an X display, keys, the journal, a machine.

Shared by the end-to-end tests and by scripts/demo's walk-through
(`python3 installer_driver.py walk`).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SWITCH = "/S:R7KP25HW41"
WIZARD_TITLE = "Zenlo 2.8 Server Installation Wizard"
TWIPS_PER_PIXEL = 15
# Where a person clicks on the setup-information page: the middle of the control, from the
# wizard's layout (left, top, width, height in twips).
CUSTOM_OPTION = (1620, 3165, 1020, 240)
DRIVE_LIST = (2970, 3120, 2730, 330)
DEFAULT_TIMEOUT = 30.0
POLL_SECONDS = 0.05


class DriverError(AssertionError):
    """The programs did not reach a state in time; an AssertionError, so tests report a failure."""


def bin_folder():
    """The build's bin folder: ZENLO_BIN, or build/bin of this checkout."""
    checkout = Path(__file__).resolve().parents[2]
    return Path(os.environ.get("ZENLO_BIN") or checkout / "build" / "bin")


def wait_until(condition, timeout, what):
    """Polls condition() until it gives a true value, which is returned; fails naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DriverError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(POLL_SECONDS)


class Desktop:
    """An X display. Without `display` a private Xvfb is started, so that keys pressed here never
    reach another program's windows (other tests running at the same time, a person's desktop)."""

    def __init__(self, display=None):
        self._xvfb = None
        self._window_manager = None
        if display:
            self.display = display
            return
        if not shutil.which("Xvfb"):
            raise DriverError("Xvfb is not installed (scripts/deps installs it)")
        read_end, write_end = os.pipe()
        # -displayfd lets the server pick a free display number: no race between parallel tests.
        # -noreset: a server resetting after its last client left refuses the next one for a moment.
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.close()
            raise DriverError("Xvfb did not start")
        self.display = ":" + number

    def start_window_manager(self):
        """Starts a small window manager (openbox), so that windows get frames, as on a real
        desktop; the screenshots then show them."""
        if not shutil.which("openbox"):
            raise DriverError("openbox is not installed (scripts/deps installs it)")
        self._window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env={**os.environ, "DISPLAY": self.display},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "_NET_SUPPORTING_WM_CHECK" in subprocess.run(
            ["xprop", "-root"], capture_output=True, text=True,
            env={**os.environ, "DISPLAY": self.display}).stdout, DEFAULT_TIMEOUT,
            "the window manager")

    def close(self):
        if self._window_manager and self._window_manager.poll() is None:
            self._window_manager.terminate()
            self._window_manager.wait(timeout=10)
        self._window_manager = None
        if self._xvfb and self._xvfb.poll() is None:
            self._xvfb.terminate()
            self._xvfb.wait(timeout=10)
        self._xvfb = None

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": self.display},
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise DriverError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def windows_named(self, name):
        """Ids of the mapped windows whose name is exactly `name`."""
        pattern = "^" + re.escape(name) + "$"
        out = self.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
        return [line for line in out.split() if line]

    def window(self, name, timeout=DEFAULT_TIMEOUT):
        """The id of the mapped window named `name`, waiting for it to appear."""
        return wait_until(lambda: (self.windows_named(name) or [None])[-1], timeout,
                          f"the window '{name}'")

    def wait_gone(self, window_id, timeout=DEFAULT_TIMEOUT):
        def gone():
            out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                                 env={**os.environ, "DISPLAY": self.display}).stdout
            return "IsViewable" not in out
        wait_until(gone, timeout, f"window {window_id} to close")

    def windows_of_class(self, name):
        """Ids of the mapped windows of the X class `name` (Wine's consoles: conhost.exe)."""
        out = self.xdotool("search", "--onlyvisible", "--class", "^" + re.escape(name) + "$",
                           check=False)
        return [line for line in out.split() if line]

    def name_of(self, window_id):
        return self.xdotool("getwindowname", window_id, check=False).rstrip("\n")

    def press(self, window_id, *keys):
        """Gives the window the keyboard focus and presses the keys, as a person typing."""
        self.xdotool("windowfocus", window_id)
        self.xdotool("key", "--clearmodifiers", "--delay", "60", *keys)

    def click(self, window_id, box):
        """A mouse click in the middle of `box` (twips, relative to the window)."""
        left, top, width, height = box
        x = (left + width // 2) // TWIPS_PER_PIXEL
        y = (top + height // 2) // TWIPS_PER_PIXEL
        self.xdotool("mousemove", "--window", window_id, str(x), str(y), "click", "1")

    def screenshot(self, window_id, path):
        """The window, with its frame when a window manager gave it one."""
        frame = ["-frame"] if self._window_manager else []
        subprocess.run(["import", *frame, "-window", window_id, str(path)], check=True,
                       env={**os.environ, "DISPLAY": self.display}, stderr=subprocess.DEVNULL)


JOURNAL_ESCAPES = {"\\\\": "\\", "\\t": "\t", "\\r": "\r", "\\n": "\n"}


def journal_field(text):
    """A journal field as the program wrote it: the escapes \\\\, \\t, \\r and \\n read back."""
    return re.sub(r"\\[\\trn]", lambda match: JOURNAL_ESCAPES[match.group()], text)


class Journal:
    """The automation journal: one tuple per line (`msgbox`, title, flags, text), (`caption`, text),
    (`progress`, text, value). A cursor keeps waits in order: each looks past the last match."""

    def __init__(self, path):
        self.path = Path(path)
        self.cursor = 0

    def entries(self):
        if not self.path.exists():
            return []
        text = self.path.read_text(encoding="utf-8", errors="replace")
        return [tuple(journal_field(field) for field in line.split("\t"))
                for line in text.split("\n") if line]

    def wait_for(self, kind, *fields, timeout=DEFAULT_TIMEOUT):
        """Waits for the next entry of `kind` whose leading fields equal `fields`; returns it."""
        wanted = (kind, *fields)

        def find():
            for index, entry in enumerate(self.entries()[self.cursor:], self.cursor):
                if entry[:len(wanted)] == wanted:
                    self.cursor = index + 1
                    return entry
            return None
        try:
            return wait_until(find, timeout, "journal entry " + " | ".join(wanted))
        except DriverError as error:
            tail = "\n".join("  " + " | ".join(entry) for entry in self.entries()[-12:])
            raise DriverError(f"{error}; the journal ends with:\n{tail or '  (empty)'}") from None

    def kinds(self, kind):
        return [entry for entry in self.entries() if entry[0] == kind]


class Machine:
    """An emulated Windows machine in a folder, reached through zenlo-machine."""

    system_folder = "C:\\WINDOWS\\system32\\"
    standin_regsvr32 = True  # its regsvr32 notes each registration in the registry

    def __init__(self, folder, environment=None):
        self.folder = Path(folder).resolve()
        self.environment = {**os.environ, **(environment or {}), "ZENLO_MACHINE": str(self.folder)}
        self.started = []

    def run_tool(self, *args, check=True):
        result = subprocess.run([str(bin_folder() / "zenlo-machine"), *args], env=self.environment,
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise DriverError(f"zenlo-machine {' '.join(args)} exited {result.returncode}: "
                              f"{result.stderr.strip()}")
        return result.stdout

    def logon(self):
        """Plays a user's logon. Not through run_tool: the programs it starts inherit its output,
        which a captured run would wait on until they end."""
        logon = self.start(bin_folder() / "zenlo-machine", "logon")
        if logon.wait(timeout=DEFAULT_TIMEOUT) != 0:
            raise DriverError(f"zenlo-machine logon exited {logon.returncode}:\n"
                              + self.program_output())

    def init(self):
        self.run_tool("init")
        return self

    def map_drive(self, letter, host_folder):
        self.run_tool("drive", letter, str(host_folder))

    def host_path(self, windows_path):
        return Path(self.run_tool("hostpath", windows_path).strip())

    def reg_dump(self, key="HKLM"):
        return sorted(line for line in self.run_tool("reg", "dump", key).split("\n") if line)

    def start(self, program, *args, **env):
        """Starts a host program with this machine's environment (and `env` on top). What it
        prints goes to the machine's programs.log."""
        with open(self.folder / "programs.log", "a") as log:
            process = subprocess.Popen([str(program), *args], env={**self.environment, **env},
                                       stdout=log, stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def program_output(self):
        log = self.folder / "programs.log"
        return log.read_text(errors="replace") if log.exists() else ""

    def standins_log(self):
        return self.folder / "standins.log"

    def program_path(self, host_path):
        """The path a program of this machine is given for a host file: the host path itself."""
        return str(host_path)

    def processes(self):
        """(pid, program file) of the live processes that run on this machine."""
        return live_processes(f"ZENLO_MACHINE={self.folder}",
                              lambda entry: os.readlink(entry / "exe"))

    def wait_program_ended(self, host_file, timeout=DEFAULT_TIMEOUT):
        target = os.path.realpath(host_file)
        wait_until(lambda: all(exe != target for _, exe in self.processes()), timeout,
                   f"{Path(host_file).name} to end")

    def stop_all(self):
        """Ends every process still running on this machine (only ours: they carry its folder)."""
        for pid, _ in self.processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for process in self.started:
            process.wait(timeout=10)


class WineMachine:
    """A Windows machine under Wine for the Windows build's programs: a 32-bit prefix of its own in
    `folder`, with its own wine server, so that the shared prefix of the other Wine tests is never
    touched. Answers what the tests ask of Machine."""

    system_folder = "C:\\windows\\system32\\"  # as Wine spells it
    standin_regsvr32 = False  # Wine's own regsvr32 cannot load the medium's stand-in control

    def __init__(self, folder, wine_run, environment=None, version=None, dpi=None,
                 managed=False):
        self.folder = Path(folder).resolve()
        self.wine_run = str(wine_run)
        self.version = version  # the Windows version Wine plays (win98, winxp, win7, win10)
        self.dpi = dpi  # the screen's dots per inch the programs are told (Wine's LogPixels)
        self.managed = managed  # windows left to a window manager (scripts/demo runs one)
        self.environment = {**os.environ, **(environment or {}), "WINEPREFIX": str(self.folder),
                            "ZENLO_WINEPREFIX": str(self.folder), "WINEARCH": "win32"}
        self.log = self.folder.with_name(self.folder.name + "-programs.log")
        self.drives = {}
        self.started = []

    def init(self):
        """Makes the prefix. A persistent server keeps its (short) start out of each program's."""
        subprocess.run(["wineserver", "-p"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        self.run_wine("wineboot", "-i", timeout=120)
        # Unmanaged windows: on a bare Xvfb no window manager answers Wine's managed windows, and
        # waiting for one made the installation about 6 s slower (the keys reach them either way).
        if not self.managed:
            self.run_wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d",
                          "N", "/f")
        if self.dpi:
            self.run_wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                          "REG_DWORD", "/d", str(self.dpi), "/f")
        if self.version:
            self.run_wine("reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", self.version,
                          "/f")
        return self

    def run_wine(self, *args, timeout=DEFAULT_TIMEOUT):
        """Runs a program under Wine and returns what it printed. The output goes through a file,
        not a pipe: Wine's background programs inherit it and would hold a pipe open."""
        with tempfile.TemporaryFile() as output:
            process = subprocess.Popen([self.wine_run, *args], env=self.environment,
                                       stdin=subprocess.DEVNULL, stdout=output,
                                       stderr=subprocess.STDOUT)
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise DriverError(f"wine {' '.join(args)} did not end in {timeout:.0f} s") from None
            output.seek(0)
            text = output.read().decode(errors="replace")
        if status != 0:
            raise DriverError(f"wine {' '.join(args)} exited {status}: {text.strip()}")
        return text

    def map_drive(self, letter, host_folder):
        """A drive is a link in the prefix's dosdevices; no Windows call makes one."""
        link = self.folder / "dosdevices" / letter.lower()
        link.unlink(missing_ok=True)
        link.symlink_to(Path(host_folder).resolve())
        self.drives[letter.upper()] = Path(host_folder).resolve()

    def program_path(self, host_path):
        """The path a program of this machine sees for a host file: on a mapped drive, else Z:."""
        host_path = Path(host_path).resolve()
        for letter, root in self.drives.items():
            if host_path == root or root in host_path.parents:
                return letter + "\\" + "\\".join(host_path.relative_to(root).parts)
        return "Z:" + str(host_path).replace("/", "\\")

    def host_path(self, windows_path):
        """The host file of a Windows path, each name matched without regard to case, as Windows
        does (Wine's own folders are in lower case: c:\\windows\\system32)."""
        drive, *names = [name for name in windows_path.split("\\") if name]
        path = (self.folder / "dosdevices" / drive.lower()).resolve()
        for name in names:
            matches = [entry for entry in path.iterdir() if entry.name.lower() == name.lower()] \
                if path.is_dir() else []
            path = matches[0] if matches else path / name
        return path

    def reg_dump(self, key=r"HKLM\SOFTWARE"):
        """The values under `key` as `zenlo-machine reg dump` lines (key, name, type, data in
        hex). Only HKLM\\SOFTWARE by default: the installation writes nowhere else, and the rest of
        Wine's HKLM is large and partly volatile."""
        export = self.folder.with_name(self.folder.name + "-export.reg")
        self.run_wine("reg", "export", key, self.program_path(export), "/y")
        try:
            return sorted(registry_lines(export.read_text(encoding="utf-16")))
        finally:
            export.unlink()

    def start(self, program, *args, **env):
        """Starts a Windows program (a host path on one of this machine's drives) under Wine. What
        it prints goes to the machine's program log."""
        return self._run_in_background([self.program_path(program), *args], env)

    def start_as_explorer(self, program):
        """Starts a Windows program as Explorer does, through `start`, which ends at once: a
        console program would get a console window of its own."""
        return self._run_in_background(["start", self.program_path(program)], {})

    def _run_in_background(self, command, env):
        with open(self.log, "a") as log:
            process = subprocess.Popen([self.wine_run, *command], env={**self.environment, **env},
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def program_output(self):
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def standins_log(self):
        return self.host_path(r"C:\WINDOWS\standins.log")

    def processes(self):
        """(pid, Windows command line) of the live processes of this prefix: Wine shows a
        program's command line as its process's."""
        return live_processes(f"WINEPREFIX={self.folder}", lambda entry: (
            (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip()))

    def wait_program_ended(self, host_file, timeout=DEFAULT_TIMEOUT):
        program = self.program_path(host_file).lower()
        wait_until(lambda: not any(command.lower().startswith(program)
                                   for _, command in self.processes()),
                   timeout, f"{Path(host_file).name} to end")

    def stop_all(self):
        """Ends every program of this prefix and its server (ours alone: the prefix is ours)."""
        subprocess.run(["wineserver", "-k"], env=self.environment, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        for process in self.started:
            process.wait(timeout=10)


REG_STRING_ESCAPES = {"\\\\": "\\", '\\"': '"', "\\n": "\n", "\\r": "\r", "\\0": "\0"}


def registry_lines(export):
    """The values of a .reg export (Windows Registry Editor 5.00) as `reg dump` lines. A string
    reads back without its terminator, as the emulated machine stores it: Wine adds one."""
    key = None
    for line in re.sub(r"\\\r?\n\s*", "", export).splitlines():
        if line.startswith("[") and line.endswith("]"):
            key = line[1:-1]
            continue
        match = re.fullmatch(r'("(?:[^"\\]|\\.)*"|@)=(.*)', line)
        if not key or not match:
            continue
        name = "" if match[1] == "@" else unescape_reg_string(match[1][1:-1])
        value = match[2]
        if value.startswith('"'):
            kind, data = 1, unescape_reg_string(value[1:-1]).encode("cp1252")
        elif value.startswith("dword:"):
            kind, data = 4, int(value[6:], 16).to_bytes(4, "little")
        else:
            kind_match = re.fullmatch(r"hex(?:\(([0-9a-fA-F]+)\))?:(.*)", value)
            if not kind_match:
                continue
            kind = int(kind_match[1], 16) if kind_match[1] else 3
            data = bytes.fromhex(kind_match[2].replace(",", ""))
            if kind in (1, 2):  # strings are stored in UTF-16
                data = data.decode("utf-16-le").rstrip("\0").encode("cp1252")
        yield f"{key}\t{name}\t{kind}\t{data.hex()}"


def unescape_reg_string(text):
    return re.sub(r'\\[\\"nr0]', lambda match: REG_STRING_ESCAPES[match.group()], text)


def live_processes(variable, describe):
    """(pid, describe(its /proc folder)) of the live processes but this one whose environment holds
    `variable` (NAME=VALUE): the processes of one machine, which all inherit it."""
    marker = variable.encode() + b"\0"
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if marker not in (entry / "environ").read_bytes():
                continue
            state = (entry / "stat").read_text().rsplit(")", 1)[1].split()[0]
            if state != "Z":
                found.append((int(entry.name), describe(entry)))
        except OSError:
            continue
    return found


def make_medium(folder, windows=False):
    """Lays out a medium in the new `folder`: of the Linux programs, or with `windows` of the
    Windows build's (whose bin folder has a make-medium of its own), or with `windows` and
    ZENLO_E2E_MEDIUM a copy of that medium folder (a release's, from scripts/release)."""
    given = os.environ.get("ZENLO_E2E_MEDIUM")
    if windows and given:
        shutil.copytree(given, folder)
        return Path(folder)
    options = ["--windows"] if windows else []
    result = subprocess.run([str(bin_folder() / "make-medium"), *options, str(folder)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise DriverError(f"make-medium failed: {result.stderr.strip()}")
    return Path(folder)


class Person:
    """Answers the installer's windows with the keys a person would press; photographs them."""

    def __init__(self, desktop, journal, screenshots=None, timeout=DEFAULT_TIMEOUT):
        self.desktop = desktop
        self.journal = journal
        self.screenshots = Path(screenshots) if screenshots else None
        self.timeout = timeout
        self.shots = []

    def photograph(self, window_id, name):
        if self.screenshots:
            path = self.screenshots / f"{len(self.shots):02d}-{name}.png"
            time.sleep(0.3)  # let the window finish drawing before the picture is taken
            self.desktop.screenshot(window_id, path)
            self.shots.append(path)

    def answer_box(self, title, flags, text=None, keys=("Return",), shot=None):
        """Waits for the next message box `title` with `flags` (and `text`), then presses `keys`."""
        fields = (title, flags) + ((text,) if text is not None else ())
        entry = self.journal.wait_for("msgbox", *fields, timeout=self.timeout)
        box = self.desktop.window(title, timeout=self.timeout)
        self.photograph(box, shot or f"box-{title.replace(' ', '-')}")
        self.desktop.press(box, *keys)
        self.desktop.wait_gone(box, timeout=self.timeout)
        return entry

    def wizard(self):
        return self.desktop.window(WIZARD_TITLE, timeout=self.timeout)

    def wizard_page(self, page):
        """Waits until the wizard shows `page` (its caption says so); returns the window id."""
        caption = WIZARD_TITLE + (f" - Step {page}" if page else "")
        self.journal.wait_for("caption", caption, timeout=self.timeout)
        return wait_until(lambda: (self.desktop.windows_named(caption) or [None])[-1], self.timeout,
                          f"the wizard window on page {page}")

    def confirm_launcher(self):
        """The launcher's question (Yes) and its announcement (OK)."""
        self.answer_box("Setup", "24", keys=("y",), shot="setup-question")
        self.answer_box("Setup", "40", shot="setup-announcement")

    def walk_wizard(self, drives_down=0):
        """The whole wizard: its pages, Finish, and the completion message."""
        self.finish(self.walk_to_ready_page(drives_down))

    def walk_to_ready_page(self, drives_down=0):
        """Welcome, license accepted, setup information, up to the ready page; returns the window.
        With `drives_down` the person picks Custom and moves that many drives down from C:."""
        window = self.wizard_page(0)
        self.photograph(window, "page0-welcome")
        self.desktop.press(window, "Return")
        window = self.wizard_page(1)
        self.desktop.press(window, "alt+a")
        self.photograph(window, "page1-license")
        self.desktop.press(window, "Return")
        window = self.wizard_page(2)
        if drives_down:
            self.desktop.click(window, CUSTOM_OPTION)
            self.desktop.click(window, DRIVE_LIST)
            self.desktop.press(window, *["Down"] * drives_down, "Return")
        self.photograph(window, "page2-information")
        self.desktop.press(window, "Return")
        window = self.wizard_page(3)
        self.photograph(window, "page3-ready")
        return window

    def finish(self, window):
        """Finish on the ready page, then the completion message once the installation is done."""
        self.desktop.press(window, "Return")
        self.journal.wait_for("progress", "Installing Database Server....", timeout=self.timeout)
        self.photograph(window, "page3-installing")
        self.journal.wait_for("progress", "Performing Post Installation Steps....",
                              timeout=self.timeout)
        self.answer_box("Zenlo Server", "0", "Installation Completed",
                        shot="installation-completed")


def walk(arguments):
    """scripts/demo's walk-through: runs D:\\setup.exe of a prepared machine on a private Xvfb (or
    the display given) and answers every window, saving a screenshot of each."""
    machine = Machine(arguments.machine)
    medium = Path(arguments.medium)
    screenshots = Path(arguments.screenshots)
    screenshots.mkdir(parents=True, exist_ok=True)
    for old in screenshots.glob("*.png"):
        old.unlink()
    journal_path = Path(tempfile.mkstemp(prefix="zenlo-demo-journal-")[1])
    desktop = Desktop(arguments.display)
    person = Person(desktop, Journal(journal_path), screenshots, timeout=arguments.timeout)
    machine.environment["ZENLO_UI_JOURNAL"] = str(journal_path)
    machine.environment["DISPLAY"] = desktop.display
    launcher = machine.start(medium / "setup.exe")
    try:
        person.confirm_launcher()
        person.walk_wizard()
        machine.wait_program_ended(medium / "Zenlo Server.exe", timeout=arguments.timeout)
    except DriverError as error:
        print(f"walk-through stopped: {error}", file=sys.stderr)
        print("journal so far:\n" + journal_path.read_text(), file=sys.stderr)
        print("what the programs printed:\n" + machine.program_output(), file=sys.stderr)
        machine.stop_all()
        return 1
    finally:
        launcher.wait(timeout=arguments.timeout)
        journal_path.unlink(missing_ok=True)
        desktop.close()
    print(f"launcher exit status {launcher.returncode}")
    for shot in person.shots:
        print(f"  screenshot {shot}")
    return 0


def walk_windows(arguments):
    """scripts/demo --windows: the whole installation of the Windows programs under Wine, once at
    each of the given DPI settings, each in a fresh prefix on a private Xvfb with a window
    manager; a screenshot of every box and page goes into SCREENSHOTS/<dpi>dpi/."""
    medium = make_medium(Path(arguments.work) / "medium", windows=True)
    status = 0
    for dpi in arguments.dpi:
        shots = Path(arguments.screenshots) / f"{dpi}dpi"
        shutil.rmtree(shots, ignore_errors=True)
        shots.mkdir(parents=True)
        print(f"== {dpi} DPI: screenshots into {shots}", flush=True)
        status |= walk_under_wine(arguments, medium, dpi, shots)
    return status


def walk_under_wine(arguments, medium, dpi, shots):
    prefix = Path(arguments.work) / f"prefix-{dpi}dpi"
    shutil.rmtree(prefix, ignore_errors=True)
    journal_path = Path(arguments.work) / f"journal-{dpi}dpi.txt"
    journal_path.unlink(missing_ok=True)
    desktop = Desktop()
    machine = None
    try:
        desktop.start_window_manager()
        machine = WineMachine(prefix, arguments.wine_run,
                              {"DISPLAY": desktop.display, "ZENLO_STANDIN_DELAY_MS": "1000"},
                              dpi=dpi, managed=True).init()
        machine.map_drive("D:", medium)
        machine.environment["ZENLO_UI_JOURNAL"] = machine.program_path(journal_path)
        person = Person(desktop, Journal(journal_path), shots, timeout=arguments.timeout)
        launcher = machine.start(medium / "setup.exe")
        person.confirm_launcher()
        person.walk_wizard()
        machine.wait_program_ended(medium / "Zenlo Server.exe", timeout=arguments.timeout)
        launcher.wait(timeout=arguments.timeout)
    except DriverError as error:
        print(f"walk-through at {dpi} DPI stopped: {error}", file=sys.stderr)
        print("what the programs printed:\n" + (machine.program_output() if machine else ""),
              file=sys.stderr)
        return 1
    finally:
        if machine:
            machine.stop_all()
        desktop.close()
    for shot in person.shots:
        print(f"  screenshot {shot}")
    return 0


def wait_idle(arguments):
    """Waits until no program runs on the machine any more (the person has finished the wizard)."""
    machine = Machine(arguments.machine)
    wait_until(lambda: not machine.processes(), arguments.timeout, "the installer to end")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    idle_parser = commands.add_parser("wait-idle", help="wait until no program runs on the machine")
    idle_parser.add_argument("--machine", required=True)
    idle_parser.add_argument("--timeout", type=float, default=24 * 3600.0)
    walk_parser = commands.add_parser("walk", help="walk through an installation from setup.exe")
    walk_parser.add_argument("--machine", required=True)
    walk_parser.add_argument("--medium", required=True)
    walk_parser.add_argument("--screenshots", required=True)
    walk_parser.add_argument("--timeout", type=float, default=120.0)
    walk_parser.add_argument("--display", help="an X display to use instead of a private Xvfb")
    windows_parser = commands.add_parser(
        "walk-windows", help="walk through the Windows programs' installation under Wine")
    windows_parser.add_argument("--wine-run", required=True, help="the Windows build's wine-run")
    windows_parser.add_argument("--work", required=True, help="a folder for prefixes and medium")
    windows_parser.add_argument("--screenshots", required=True)
    windows_parser.add_argument("--dpi", type=int, nargs="+", default=[96, 144])
    windows_parser.add_argument("--timeout", type=float, default=120.0)
    arguments = parser.parse_args()
    commands = {"walk": walk, "walk-windows": walk_windows, "wait-idle": wait_idle}
    return commands[arguments.command](arguments)


if __name__ == "__main__":
    sys.exit(main())
