#!/usr/bin/env python3
"""Runs every benchmark beside its reference in one run and writes the table to bench/results.md.

Called by scripts/bench under a private display, with the Linux build's programs in ZENLO_BIN and
the Windows build's in ZENLO_WINDOWS_BIN (run under Wine). Each figure is the median of RUNS runs
(ZENLO_BENCH_RUNS, default 5); a figure and its reference are taken in turn, run by run, so that a
drift of the machine's speed touches both alike. `--only linux|windows` measures one build and
prints its table without writing the results.
"""

import argparse

import datetime
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BIN = os.environ["ZENLO_BIN"]
WINDOWS_BIN = os.environ.get("ZENLO_WINDOWS_BIN", "")
RUNS = int(os.environ.get("ZENLO_BENCH_RUNS", "5"))
# How long each wait lasts: the CPU of the Wine server is read in the kernel's ticks of 10 ms, so
# a wait of one second could only show 0 %, 1 % or 2 % (and a plain sleep of one second shows as
# much); four seconds tell a quarter of a per cent.
WAIT_MS = 4000
RESULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results.md")
MIB = 1 << 20


def program(name):
    return os.path.join(BIN, name)


def windows_program(name):
    return os.path.join(WINDOWS_BIN, name)


def windows_path(host):
    """The Windows path of a host path under Wine, whose drive Z: is the host's root."""
    return "Z:" + os.path.abspath(host).replace("/", "\\")


def figures(line):
    """'a=1.5 b=2' -> {'a': 1.5, 'b': 2.0}"""
    return {key: float(value) for key, value in (pair.split("=") for pair in line.split())}


def run_figures(argv, env):
    done = subprocess.run(argv, env=env, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} failed:\n{done.stderr}")
    return figures(done.stdout.strip().splitlines()[-1])


def timed(argv, env=None):
    start = time.monotonic()
    subprocess.run(argv, env=env, check=True)
    return time.monotonic() - start


def strip(program_file, into):
    """A copy of a Windows program without its symbols and debug information."""
    subprocess.run(["i686-w64-mingw32-strip", "--strip-all", "-o", into, program_file], check=True)


def put_files(medium, count, size):
    """Replaces the medium's Source with `count` files of `size` bytes."""
    source = os.path.join(medium, "Source")
    subprocess.run(["chmod", "-R", "u+w", medium], check=True)
    shutil.rmtree(source)
    os.mkdir(source)
    block = os.urandom(min(size, MIB))
    for i in range(count):
        with open(os.path.join(source, f"t{i:05d}.my_"), "wb") as out:
            left = size
            while left > 0:
                out.write(block[:min(left, len(block))])
                left -= len(block)


class Machine:
    """A scratch emulated machine whose drive D: holds the medium, Source replaced on request."""

    name = "Linux"
    copy_reference = "cp"
    durable_reference = "cp + sync"
    bare_window = "bare FLTK window"

    def __init__(self, root):
        self.root = root
        self.env = dict(os.environ, ZENLO_MACHINE=os.path.join(root, "machine"),
                        ZENLO_STANDIN_DELAY_MS="0")
        subprocess.run([program("zenlo-machine"), "init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        self.medium = os.path.join(root, "medium")
        subprocess.run([program("make-medium"), self.medium], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([program("zenlo-machine"), "drive", "D:", self.medium], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        self.drive_c = os.path.join(root, "machine", "drives", "c")

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    @property
    def source(self):
        return os.path.join(self.medium, "Source")

    def put_source(self, count, size):
        put_files(self.medium, count, size)

    def forget_installation(self):
        """The next installation starts from a machine without the server's files."""
        shutil.rmtree(os.path.join(self.drive_c, "mysql"), ignore_errors=True)

    def install(self):
        self.forget_installation()
        return run_figures([program("bench_install")], self.env)

    def wait(self, kind, mode):
        return run_figures([program("bench_waits"), kind, mode, str(WAIT_MS)],
                           dict(self.env, ZENLO_STANDIN_DELAY_MS=str(WAIT_MS)))

    def reference_copy(self, into, durable):
        """Seconds of cp (and sync) copying Source into `into` on drive C:."""
        command = f'cp -r "{self.source}/." "{into}"' + (" && sync" if durable else "")
        return timed(["sh", "-c", command])

    def first_draw(self, wizard):
        target = ([program("Zenlo Server.exe"), "/S:R7KP25HW41"] if wizard
                  else [program("bench_bare_window")])
        return run_figures([program("bench_first_draw"), *target], self.env)


class WineMachine(Machine):
    """The Windows build in a 32-bit Wine prefix of the benchmark's own, its server started first
    and warmed, drive D: the Windows medium."""

    name = "Windows, under Wine"
    copy_reference = "CopyFileA loop"
    durable_reference = "CopyFileA and FlushFileBuffers loop"
    bare_window = "bare Win32 window (both stripped, as released)"
    QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __init__(self, root):  # pylint: disable=super-init-not-called
        self.root = root
        os.makedirs(root)
        prefix = os.path.join(root, "prefix")
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", ZENLO_STANDIN_DELAY_MS="0")
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, **self.QUIET)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, **self.QUIET)
        # One persistent server, warmed by one program, with no pipe of ours open: Wine's own
        # background programs keep the output of the first program they start with.
        subprocess.run(["wineserver", "-p"], env=self.env, check=False, **self.QUIET)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, check=True, **self.QUIET)
        self.medium = os.path.join(root, "medium")
        subprocess.run([program("make-medium"), "--windows", self.medium], check=True,
                       env=dict(os.environ, ZENLO_WINDOWS_BIN=WINDOWS_BIN),
                       stdout=subprocess.DEVNULL)
        os.symlink(self.medium, os.path.join(prefix, "dosdevices", "d:"))
        self.drive_c = os.path.join(prefix, "drive_c")
        # The programs as the release medium carries them, without their debug information,
        # which Wine's loader would read into memory whole; the bare window alike.
        subprocess.run(["chmod", "-R", "u+w", self.medium], check=True)
        for name in ("setup.exe", "Zenlo Server.exe"):
            strip(os.path.join(self.medium, name), os.path.join(self.medium, name))
        self.bare_window_exe = os.path.join(root, "bench_bare_window.exe")
        strip(windows_program("bench_bare_window.exe"), self.bare_window_exe)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, check=False, **self.QUIET)
        shutil.rmtree(self.root, ignore_errors=True)

    def wine(self, name, *args, env=None):
        return run_figures(["wine", windows_program(name), *args], env or self.env)

    def install(self):
        self.forget_installation()
        return self.wine("bench_install.exe")

    def server_pid(self):
        """The host process id of the prefix's Wine server, which works in a folder named after
        the prefix's device and inode."""
        info = os.stat(self.env["WINEPREFIX"])
        folder = f"server-{info.st_dev:x}-{info.st_ino:x}"
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder:
                    return pid
            except OSError:
                continue
        sys.exit(f"bench: no Wine server works in a folder {folder}")

    def wait(self, kind, mode):
        # The server does the system's part of every call the waiting thread makes.
        return self.wine("bench_waits.exe", kind, mode, str(WAIT_MS),
                         env=dict(self.env, ZENLO_STANDIN_DELAY_MS=str(WAIT_MS),
                                  ZENLO_BENCH_SERVER_PID=self.server_pid()))

    def reference_copy(self, into, durable):
        return self.wine("bench_copy_reference.exe", "D:\\Source", windows_path(into),
                         "flush" if durable else "plain")["seconds"]

    def first_draw(self, wizard):
        target = (["D:\\Zenlo Server.exe", "/S:R7KP25HW41"] if wizard
                  else [windows_path(self.bare_window_exe)])
        return self.wine("bench_first_draw.exe", *target)


def median(values):
    return statistics.median(values)


class Table:
    def __init__(self):
        self.rows = []

    def add(self, what, value, reference, unit, target, met, ratio=None):
        if ratio is None:
            ratio = value / reference if reference else float("inf")
        self.rows.append((what, value, reference, unit, ratio, target, met))

    def markdown(self):
        lines = ["| what | measured | reference | ratio | target | met |",
                 "|---|---|---|---|---|---|"]
        for what, value, reference, unit, ratio, target, met in self.rows:
            lines.append(f"| {what} | {show(value, unit)} | {show(reference, unit)} | "
                         f"{ratio:.2f}x | {target} | {'yes' if met else 'NO'} |")
        return "\n".join(lines)


def show(value, unit):
    if value is None:
        return "-"
    if unit == "s":
        return f"{value * 1000:.1f} ms" if value < 1 else f"{value:.3f} s"
    if unit == "%":
        return f"{value * 100:.2f} %"
    if unit == "MiB":
        return f"{value / 1024:.1f} MiB"
    return f"{value:.3f}"


def waits(table, machine):
    """The launcher's and the wizard's waits against the same loops without a pause."""
    for kind, event in (("launcher", "program's end"), ("wizard", "marker's appearance")):
        paused, busy = [], []
        for _ in range(RUNS):
            paused.append(machine.wait(kind, "paused"))
            busy.append(machine.wait(kind, "busy"))
        cpu = median([f["cpu_share"] for f in paused])
        delay = median([f["delay"] for f in paused])
        table.add(f"{kind}'s wait ({WAIT_MS // 1000} s): CPU, share of one core; reference: loop "
                  "without pause",
                  cpu, median([f["cpu_share"] for f in busy]), "%", "≤ 1 %", cpu <= 0.01)
        table.add(f"{kind}'s wait: delay from the {event} to the next step; reference: loop "
                  "without pause", delay, median([f["delay"] for f in busy]), "s", "≤ 100 ms",
                  delay <= 0.1)


def copies(table, machine):
    """The wizard's database copy against the system's own copy of the same files into the same
    file system, without and with making them durable."""
    for count, size, label in ((20, 50 * MIB, "20 files of 50 MiB"),
                               (5000, 4096, "5,000 files of 4 KiB")):
        machine.put_source(count, size)
        reference = os.path.join(machine.drive_c, "copy-reference")
        plain, durable, theirs, theirs_durable = [], [], [], []
        for _ in range(RUNS):
            os.sync()
            run = machine.install()
            plain.append(run["copy_loop"])
            durable.append(run["copy_loop"] + run["flush"])
            for into, with_flush in ((theirs, False), (theirs_durable, True)):
                shutil.rmtree(reference, ignore_errors=True)
                os.sync()
                into.append(machine.reference_copy(reference, with_flush))
            shutil.rmtree(reference, ignore_errors=True)
        machine.forget_installation()
        ratio = median([a / b for a, b in zip(plain, theirs)])
        table.add(f"database copy, {label}; reference: {machine.copy_reference}", median(plain),
                  median(theirs), "s", "≤ 1.1x", ratio <= 1.1, ratio)
        ratio = median([a / b for a, b in zip(durable, theirs_durable)])
        table.add(f"database copy and final flush, {label}; reference: "
                  f"{machine.durable_reference}", median(durable), median(theirs_durable), "s",
                  "≤ 1.1x", ratio <= 1.1, ratio)


def start_up(table, machine):
    """The wizard's first page drawn against a bare window of the same size."""
    ours, theirs = [], []
    for _ in range(RUNS):
        ours.append(machine.first_draw(wizard=True))
        theirs.append(machine.first_draw(wizard=False))
    ratio = median([a["first_draw"] / b["first_draw"] for a, b in zip(ours, theirs)])
    table.add(f"wizard's start-up to its first page drawn; reference: {machine.bare_window}",
              median([f["first_draw"] for f in ours]), median([f["first_draw"] for f in theirs]),
              "s", "≤ 1.25x", ratio <= 1.25, ratio)
    ours_kib = median([f["peak_kib"] for f in ours])
    theirs_kib = median([f["peak_kib"] for f in theirs])
    table.add(f"wizard's peak memory at its first page; reference: {machine.bare_window}",
              ours_kib, theirs_kib, "MiB", "≤ 1.5x", ours_kib <= 1.5 * theirs_kib)


def whole_installation(machine):
    """A whole installation of the medium as laid out, the stand-ins without their sleeping."""
    runs = [machine.install() for _ in range(RUNS)]
    machine.forget_installation()
    parts = [("hive", "the hive"), ("copies", "file copies"), ("other_files", "other file calls"),
             ("flush", "the final flush"), ("processes", "starting and watching programs"),
             ("waits", "waits for the stand-ins"), ("window", "the window")]
    total = median([r["total"] for r in runs])
    lines = ["| part | time | share |", "|---|---|---|",
             f"| whole installation | {show(total, 's')} | 100 % |"]
    for key, label in parts:
        value = median([r[key] for r in runs])
        lines.append(f"| {label} | {show(value, 's')} | {100 * value / total:.1f} % |")
    rest = median([r["total"] - sum(r[key] for key, _ in parts) for r in runs])
    lines.append(f"| the engine itself (the rest) | {show(rest, 's')} | "
                 f"{100 * rest / total:.1f} % |")
    return "\n".join(lines)


PARTS = {"waits": waits, "copies": copies, "start-up": start_up}


def measure(machine, parts):
    """The rows of `parts` of one build, and where its whole installation spends its time when
    every part is measured."""
    try:
        table = Table()
        # The medium's own files, before Source is replaced.
        whole = whole_installation(machine) if len(parts) == len(PARTS) else "(not measured)"
        for part in parts:
            PARTS[part](table, machine)
    finally:
        machine.close()
    return table.markdown(), whole


def machine_line(root):
    model = "unknown processor"
    with open("/proc/cpuinfo", encoding="utf-8") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo", encoding="utf-8") as meminfo:
        memory = int(meminfo.readline().split()[1]) / (1 << 20)
    fs = subprocess.run(["df", "--output=fstype", root], capture_output=True, text=True,
                        check=False).stdout.split()[-1]
    return (f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC; {model}, "
            f"{os.cpu_count()} cores, {memory:.1f} GiB; Linux {platform.release()}; "
            f"files on {fs}; median of {RUNS} runs")


def wine_version():
    return subprocess.run(["wine", "--version"], capture_output=True, text=True,
                          check=False).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--only", choices=("linux", "windows"))
    parser.add_argument("--part", choices=tuple(PARTS), action="append",
                        help="measure only these rows (repeatable); writes nothing")
    arguments = parser.parse_args()
    only = arguments.only
    parts = arguments.part or list(PARTS)
    root = tempfile.mkdtemp(prefix="zenlo-bench-")
    sections = []
    try:
        line = machine_line(root)
        if only in (None, "linux"):
            table, whole = measure(Machine(os.path.join(root, "linux")), parts)
            sections.append(f"## Linux: the emulated machine, FLTK windows\n\n{table}\n\n"
                            f"Where a whole installation spends its time (stand-ins without "
                            f"their sleeping, the medium's own files):\n\n{whole}\n")
        if only in (None, "windows"):
            table, whole = measure(WineMachine(os.path.join(root, "windows")), parts)
            sections.append(f"## Windows: the Windows build under {wine_version()}, a 32-bit "
                            f"prefix\n\n{table}\n\n"
                            f"Where a whole installation spends its time under Wine (stand-ins "
                            f"without their sleeping, the medium's own files):\n\n{whole}\n")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    text = (f"# Benchmark results\n\nMachine: {line}.\n\n"
            f"Each figure beside its reference, measured in turn in the same run.\n\n"
            + "\n".join(sections))
    if only is None and len(parts) == len(PARTS):
        with open(RESULTS, "w", encoding="utf-8") as out:
            out.write(text)
    print(text)


if __name__ == "__main__":
    main()
