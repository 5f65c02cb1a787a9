#!/usr/bin/env python3
"""Runs every benchmark beside its reference in one run and writes the table to bench/results.md.

Called by scripts/bench under a private display, with the build's programs in ZENLO_BIN. Each
figure is the median of RUNS runs (ZENLO_BENCH_RUNS, default 5); a figure and its reference are
taken in turn, run by run, so that a drift of the machine's speed touches both alike.
"""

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
RUNS = int(os.environ.get("ZENLO_BENCH_RUNS", "5"))
RESULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results.md")
MIB = 1 << 20


def program(name):
    return os.path.join(BIN, name)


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


class Machine:
    """A scratch emulated machine whose drive D: holds the medium, Source replaced on request."""

    def __init__(self, root, source_files=None):
        self.root = root
        self.env = dict(os.environ, ZENLO_MACHINE=os.path.join(root, "machine"),
                        ZENLO_STANDIN_DELAY_MS="0")
        subprocess.run([program("zenlo-machine"), "init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        self.medium = os.path.join(root, "medium")
        subprocess.run([program("make-medium"), self.medium], check=True,
                       stdout=subprocess.DEVNULL)
        if source_files:
            self.put_source(*source_files)
        subprocess.run([program("zenlo-machine"), "drive", "D:", self.medium], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        self.drive_c = os.path.join(root, "machine", "drives", "c")

    @property
    def source(self):
        return os.path.join(self.medium, "Source")

    def put_source(self, count, size):
        subprocess.run(["chmod", "-R", "u+w", self.medium], check=True)
        shutil.rmtree(self.source)
        os.mkdir(self.source)
        block = os.urandom(min(size, MIB))
        for i in range(count):
            with open(os.path.join(self.source, f"t{i:05d}.my_"), "wb") as out:
                left = size
                while left > 0:
                    out.write(block[:min(left, len(block))])
                    left -= len(block)

    def forget_installation(self):
        """The next installation starts from a machine without the server's files."""
        shutil.rmtree(os.path.join(self.drive_c, "mysql"), ignore_errors=True)

    def install(self):
        self.forget_installation()
        return run_figures([program("bench_install")], self.env)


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


def waits(table, root):
    """The launcher's and the wizard's waits against the same loops without a pause."""
    machine = Machine(os.path.join(root, "waits"))
    for kind, event in (("launcher", "program's end"), ("wizard", "marker's appearance")):
        paused, busy = [], []
        for _ in range(RUNS):
            paused.append(run_figures([program("bench_waits"), kind, "paused", "1000"],
                                      machine.env))
            busy.append(run_figures([program("bench_waits"), kind, "busy", "1000"], machine.env))
        cpu = median([f["cpu_share"] for f in paused])
        delay = median([f["delay"] for f in paused])
        table.add(f"{kind}'s wait (1 s): CPU, share of one core; reference: loop without pause",
                  cpu, median([f["cpu_share"] for f in busy]), "%", "≤ 1 %", cpu <= 0.01)
        table.add(f"{kind}'s wait: delay from the {event} to the next step; reference: loop "
                  "without pause", delay, median([f["delay"] for f in busy]), "s", "≤ 100 ms",
                  delay <= 0.1)


def copies(table, root):
    """The wizard's database copy against cp of the same files into the same file system."""
    for count, size, label in ((20, 50 * MIB, "20 files of 50 MiB"),
                               (5000, 4096, "5,000 files of 4 KiB")):
        machine = Machine(os.path.join(root, f"copy-{count}"), (count, size))
        reference = os.path.join(machine.drive_c, "cp-reference")
        plain, durable, cp, cp_sync = [], [], [], []
        for _ in range(RUNS):
            os.sync()
            run = machine.install()
            plain.append(run["copy_loop"])
            durable.append(run["copy_loop"] + run["flush"])
            for into, with_sync in ((cp, False), (cp_sync, True)):
                shutil.rmtree(reference, ignore_errors=True)
                os.sync()
                command = f'cp -r "{machine.source}/." "{reference}"' + (" && sync" if with_sync
                                                                         else "")
                into.append(timed(["sh", "-c", command]))
            shutil.rmtree(reference, ignore_errors=True)
        machine.forget_installation()
        shutil.rmtree(machine.root)
        ratio = median([a / b for a, b in zip(plain, cp)])
        table.add(f"database copy, {label}; reference: cp", median(plain), median(cp), "s",
                  "≤ 1.1x", ratio <= 1.1, ratio)
        ratio = median([a / b for a, b in zip(durable, cp_sync)])
        table.add(f"database copy and final flush, {label}; reference: cp + sync",
                  median(durable), median(cp_sync), "s", "≤ 1.1x", ratio <= 1.1, ratio)


def start_up(table, root):
    """The wizard's first page drawn against a bare FLTK window of the same size."""
    machine = Machine(os.path.join(root, "start-up"))
    wizard = [program("bench_first_draw"), program("Zenlo Server.exe"), "/S:R7KP25HW41"]
    bare = [program("bench_first_draw"), program("bench_bare_window")]
    ours, theirs = [], []
    for _ in range(RUNS):
        ours.append(run_figures(wizard, machine.env))
        theirs.append(run_figures(bare, machine.env))
    ratio = median([a["first_draw"] / b["first_draw"] for a, b in zip(ours, theirs)])
    table.add("wizard's start-up to its first page drawn; reference: bare FLTK window",
              median([f["first_draw"] for f in ours]), median([f["first_draw"] for f in theirs]),
              "s", "≤ 1.25x", ratio <= 1.25, ratio)
    ours_kib = median([f["peak_kib"] for f in ours])
    theirs_kib = median([f["peak_kib"] for f in theirs])
    table.add("wizard's peak memory at its first page; reference: bare FLTK window", ours_kib,
              theirs_kib, "MiB", "≤ 1.5x", ours_kib <= 1.5 * theirs_kib)


def whole_installation(root):
    """A whole installation of the medium as laid out, the stand-ins without their sleeping."""
    machine = Machine(os.path.join(root, "whole"))
    runs = [machine.install() for _ in range(RUNS)]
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


def main():
    root = tempfile.mkdtemp(prefix="zenlo-bench-")
    try:
        table = Table()
        waits(table, root)
        copies(table, root)
        start_up(table, root)
        whole = whole_installation(root)
        text = (f"# Benchmark results\n\nMachine: {machine_line(root)}.\n\n"
                f"Each figure beside its reference, measured in turn in the same run.\n\n"
                f"{table.markdown()}\n\n"
                f"Where a whole installation spends its time (stand-ins without their sleeping, "
                f"the medium's own files):\n\n{whole}\n")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    with open(RESULTS, "w", encoding="utf-8") as out:
        out.write(text)
    print(text)


if __name__ == "__main__":
    main()
