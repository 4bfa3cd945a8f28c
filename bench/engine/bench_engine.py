#!/usr/bin/env python3
"""Benchmark of the backup engine: vaultwick-cli run against rsync, cp -a and find.

Builds a release vaultwick-cli, makes trees in a temporary folder and prints, side by side,
the median wall time of several runs of each tool and the peak memory of the largest process
(/usr/bin/time -v). The tools take turns within each round, so a machine whose load changes
meanwhile weighs on all of them alike; compare ratios from one run, not figures across runs.

Scenarios:
  no change, 10,000 / 100,000 (/ 1,000,000 with --million) files of 0-200 bytes, 100 a folder:
      vaultwick against rsync -a --delete, rsync -a --delete --no-inc-recursive (which, like
      vaultwick, knows every file before it acts) and the floor: two parallel
      `find -printf '%s %T@\\n'` walks of the source and the backup.
  full mirror of 20,000 files of 1-64 KB: against rsync -a --delete and cp -a.
  one file of 1 GiB: against rsync -a --delete and cp.
  one sparse file of 4.5 GB holding no data: against cp -a.

Run by hand:  python3 bench/engine/bench_engine.py [--runs 5] [--quick] [--million]
              [--baseline-cli PATH]   (an older vaultwick-cli, run in the same rounds)
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SPARSE_SIZE = 4500 * 1000 * 1000


def build(build_dir):
    subprocess.run(["cmake", "-S", REPO, "-B", build_dir, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DVAULTWICK_TESTS=OFF", "-DVAULTWICK_GUI=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target", "vaultwick-cli"],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "src", "cli", "vaultwick-cli")


def make_small_tree(root, folders, per_folder, size_range, seed):
    rng = random.Random(seed)
    block = bytes(rng.getrandbits(8) for _ in range(65536))
    for d in range(folders):
        folder = os.path.join(root, "dir%05d" % d)
        os.makedirs(folder)
        for f in range(per_folder):
            size = rng.randint(*size_range)
            start = rng.randint(0, 65536 - size) if size < 65536 else 0
            with open(os.path.join(folder, "file%05d.dat" % f), "wb") as out:
                out.write(block[start:start + size])


def make_big_file(root, size):
    os.makedirs(root)
    rng = random.Random(7)
    block = bytes(rng.getrandbits(8) for _ in range(1 << 20))
    with open(os.path.join(root, "big.bin"), "wb") as out:
        for i in range(size >> 20):
            out.write(block[i % 256:] + block[:i % 256])


# With --rounds, every timed run is printed: wall and CPU seconds (user + system), the CPU
# time being the steadier figure on a machine with other work.
SHOW_ROUNDS = False


def timed(cmd, env=None):
    """Wall seconds, the peak resident size (KiB) of the largest process of `cmd`, and its CPU
    seconds."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + cmd, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        text = report.read()
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
        cpu = sum(float(m) for m in re.findall(r"(?:User|System) time \(seconds\): ([\d.]+)",
                                               text))
        return seconds, int(match.group(1)) if match else 0, cpu


class Vaultwick:
    """One backup item per (source, target) pair, each with its own data folder."""

    def __init__(self, binary, work, label):
        self.binary = binary
        self.work = work
        self.label = label
        self.env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "runtime-" + label))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def item(self, name, source, target):
        data = os.path.join(self.work, "data-%s-%s" % (self.label, name))
        os.makedirs(data, exist_ok=True)
        os.makedirs(target, exist_ok=True)
        subprocess.run([self.binary, "--data-dir", data, "add", source, target], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        ini = os.path.join(data, "Vaultwick.ini")
        text = open(ini).read().replace("prioritydrop=1", "prioritydrop=0")
        open(ini, "w").write(text)
        return [self.binary, "--data-dir", data, "run", "0"]


class Tool:
    def __init__(self, name, cmd, env=None, prepare=None):
        self.name, self.cmd, self.env, self.prepare = name, cmd, env, prepare


def median_runs(runs, tools, warm=False):
    """Runs each tool `runs` times, the tools taking turns in a rotating order. With `warm`,
    each runs once first, untimed. Gives per tool name (median seconds, largest peak KiB)."""
    if warm:
        for tool in tools:
            if tool.prepare:
                tool.prepare()
            timed(tool.cmd, tool.env)
    times = {t.name: [] for t in tools}
    peaks = {t.name: [] for t in tools}
    for round_ in range(runs):
        # Each round starts with another tool, so that none always follows the same one.
        line = []
        for tool in tools[round_ % len(tools):] + tools[:round_ % len(tools)]:
            if tool.prepare:
                tool.prepare()
            seconds, peak, cpu = timed(tool.cmd, tool.env)
            times[tool.name].append(seconds)
            peaks[tool.name].append(peak)
            line.append("%s %.3f s (cpu %.3f)" % (tool.name, seconds, cpu))
        if SHOW_ROUNDS:
            print("  round %d: %s" % (round_ + 1, ", ".join(line)), flush=True)
    return {name: (statistics.median(times[name]), max(peaks[name])) for name in times}


def fresh(path):
    def reset():
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    return reset


def floor_cmd(a, b):
    walk = "find %s -printf '%%s %%T@\\n' >/dev/null"
    return ["bash", "-c", "%s & %s; wait" % (walk % a, walk % b)]


def print_row(row):
    """One scenario's figures as soon as it is done, in case a later one fails."""
    name, result = row
    print("%s: %s (load %s)" % (name, ", ".join("%s %.3f s %d KiB" % (tool, t, peak)
                                                 for tool, (t, peak) in result.items()),
                                load_text()), flush=True)


def load_text():
    return " ".join("%.2f" % x for x in os.getloadavg())


def versions_scenario(binary, work, n, runs):
    """A synchronized run that deletes half of a mirror's n files, with versions off ("vw")
    and kept for 30 days ("vw-versions"); each round starts from the whole mirror again."""
    base = os.path.join(work, "versions")
    whole = os.path.join(base, "whole")
    make_small_tree(whole, n // 100, 100, (1024, 4096), 5)
    src = os.path.join(base, "src")
    shutil.copytree(whole, src, symlinks=True)
    for folder, _, files in os.walk(src):
        for name in sorted(files)[::2]:
            os.remove(os.path.join(folder, name))
    tools = []
    for label, days in (("vw", 0), ("vw-versions", 30)):
        vw = Vaultwick(binary, work, label)
        target = os.path.join(base, label)
        cmd = vw.item("versions", src, target)
        ini = os.path.join(work, "data-%s-versions" % label, "Vaultwick.ini")
        text = open(ini).read().replace("keepversionsdays=0", "keepversionsdays=%d" % days)
        open(ini, "w").write(text)
        mirror = os.path.join(target, re.sub(r"[^A-Za-z0-9]", "", src))

        def prepare(target=target, mirror=mirror):
            shutil.rmtree(target, ignore_errors=True)
            os.makedirs(target)
            subprocess.run(["cp", "-a", whole, mirror], check=True)
        tools.append(Tool(label, cmd, vw.env, prepare))
    result = median_runs(runs, tools)
    shutil.rmtree(base)
    return ("deleting %d of %d files" % (n // 2, n), result)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="smaller trees, for a trial")
    parser.add_argument("--million", action="store_true",
                        help="also the no-change run over 1,000,000 (empty) files: slow")
    parser.add_argument("--nochange-files", type=int, action="append",
                        help="no-change runs over these numbers of files instead (repeatable)")
    parser.add_argument("--only", choices=["nochange", "full", "big", "sparse", "versions"],
                        action="append",
                        help="run only these scenarios (repeatable)")
    parser.add_argument("--baseline-cli", default=None,
                        help="an older vaultwick-cli run in the same rounds, for its ratios")
    parser.add_argument("--workdir", default=None, help="where the trees go (default: $TMPDIR)")
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build-bench-engine"))
    parser.add_argument("--rounds", action="store_true",
                        help="print every round's wall and CPU seconds")
    args = parser.parse_args()
    global SHOW_ROUNDS
    SHOW_ROUNDS = args.rounds
    wanted = set(args.only or ["nochange", "full", "big", "sparse", "versions"])

    binary = build(args.build_dir)
    work = tempfile.mkdtemp(prefix="vw-bench-", dir=args.workdir)
    scale = 10 if args.quick else 1
    rows = []  # (scenario, {tool: (seconds, peak KiB)})
    nochange = {}  # files: {tool: (seconds, peak KiB)}
    print("load average at the start: %s" % load_text(), flush=True)
    try:
        vws = [Vaultwick(binary, work, "vw")]
        if args.baseline_cli:
            vws.append(Vaultwick(os.path.abspath(args.baseline_cli), work, "base"))

        def vw_tools(name, source, target_of, prepare_of=None):
            tools = []
            for vw in vws:
                target = target_of(vw.label)
                cmd = vw.item(name, source, target)
                tools.append(Tool(vw.label, cmd, vw.env,
                                  prepare_of(target) if prepare_of else None))
            return tools

        if "nochange" in wanted:
            sizes = args.nochange_files or [100000 // scale, 10000 // scale]
            if args.million:
                sizes.insert(0, 1000000 // scale)
            for files in sizes:
                name = "nochange%d" % files
                base = os.path.join(work, name)
                src = os.path.join(base, "src")
                # From a million files on they are empty: each file with data costs a discard
                # when the trees are removed, which on some disks takes a millisecond a file.
                make_small_tree(src, files // 100, 100, (0, 200) if files < 1000000 else (0, 0),
                                files)
                tools = vw_tools(name, src, lambda label: os.path.join(base, label))
                for tool in tools:  # the first mirror, untimed
                    subprocess.run(tool.cmd, env=tool.env, check=True, stdout=subprocess.DEVNULL)
                mirror = os.path.join(base, "rsync")
                rsync = ["rsync", "-a", "--delete", src + "/", mirror + "/"]
                subprocess.run(rsync, check=True)
                vw_mirror = os.path.join(base, "vw", re.sub(r"[^A-Za-z0-9]", "", src))
                tools += [Tool("rsync", rsync),
                          Tool("rsync-nir", rsync[:3] + ["--no-inc-recursive"] + rsync[3:]),
                          Tool("floor", floor_cmd(src, vw_mirror))]
                runs = args.runs if files < 1000000 // scale else max(3, args.runs // 2)
                result = median_runs(runs, tools, warm=True)
                rows.append(("no change, %d files" % files, result))
                nochange[files] = result
                print_row(rows[-1])
                shutil.rmtree(base)

        if "full" in wanted:
            n = 20000 // scale
            base = os.path.join(work, "full")
            src = os.path.join(base, "src")
            make_small_tree(src, n // 100, 100, (1024, 65536), 3)
            dst = os.path.join(base, "dst")
            tools = vw_tools("full", src, lambda label: os.path.join(base, label), fresh)
            tools += [Tool("rsync", ["rsync", "-a", "--delete", src + "/", dst + "/"],
                           prepare=fresh(dst)),
                      Tool("cp", ["cp", "-a", src, dst],
                           prepare=lambda: shutil.rmtree(dst, ignore_errors=True))]
            rows.append(("full mirror, %d files 1-64 KB" % n, median_runs(args.runs, tools)))
            print_row(rows[-1])
            shutil.rmtree(base)

        if "big" in wanted:
            size = (1 << 30) // scale
            base = os.path.join(work, "big")
            src = os.path.join(base, "src")
            make_big_file(src, size)
            dst = os.path.join(base, "dst")
            tools = vw_tools("big", src, lambda label: os.path.join(base, label), fresh)
            tools += [Tool("rsync", ["rsync", "-a", "--delete", src + "/", dst + "/"],
                           prepare=fresh(dst)),
                      Tool("cp", ["cp", os.path.join(src, "big.bin"),
                                  os.path.join(dst, "big.bin")], prepare=fresh(dst))]
            rows.append(("one file of %d MiB" % (size >> 20),
                         median_runs(max(3, args.runs // 2), tools)))
            print_row(rows[-1])
            shutil.rmtree(base)

        if "sparse" in wanted:
            base = os.path.join(work, "sparse")
            src = os.path.join(base, "src")
            os.makedirs(src)
            with open(os.path.join(src, "disk.img"), "wb") as image:
                image.truncate(SPARSE_SIZE // scale)
            dst = os.path.join(base, "dst")
            tools = vw_tools("sparse", src, lambda label: os.path.join(base, label), fresh)
            tools.append(Tool("cp", ["cp", "-a", src, dst],
                              prepare=lambda: shutil.rmtree(dst, ignore_errors=True)))
            result = median_runs(max(3, args.runs // 2), tools)
            copy = os.path.join(base, "vw", re.sub(r"[^A-Za-z0-9]", "", src), "disk.img")
            written = os.stat(copy).st_blocks * 512
            rows.append(("sparse file of %.1f GB, no data" % (SPARSE_SIZE / scale / 1e9), result))
            print_row(rows[-1])
            # A run's fixed cost (start-up, settings, log book, listings) on an empty source.
            empty = os.path.join(base, "empty")
            os.makedirs(empty)
            fixed = median_runs(args.runs, vw_tools("empty", empty,
                                                    lambda label: os.path.join(base, "e" + label)))
            rows.append(("  (a run over an empty folder)", fixed))
            print_row(rows[-1])
            print("sparse copy: %d bytes of blocks written for a %d-byte file"
                  % (written, SPARSE_SIZE // scale))
            shutil.rmtree(base)
        if "versions" in wanted:
            rows.append(versions_scenario(binary, work, 20000 // scale, args.runs))
            print_row(rows[-1])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    columns = ["vw", "base", "vw-versions", "rsync", "rsync-nir", "cp", "floor"]
    present = [c for c in columns if any(c in r for _, r in rows)]

    def cell(result, name):
        return "%9.3f" % result[name][0] if name in result else "%9s" % "-"

    def ratio(result, a, b):
        if a in result and b in result and result[b][0]:
            return "%7.2f" % (result[a][0] / result[b][0])
        return "%7s" % "-"

    ratios = [("vw", "rsync"), ("vw", "floor"), ("vw", "cp"), ("base", "rsync"), ("base", "floor"),
              ("base", "cp"), ("vw-versions", "vw")]
    ratios = [(a, b) for a, b in ratios if a in present and b in present]
    print("\n%-36s %s  %s" % ("scenario (median seconds)", " ".join("%9s" % c for c in present),
                             " ".join("%7s" % ("%s/%s" % (a[:2], b[:5])) for a, b in ratios)))
    for name, result in rows:
        print("%-36s %s  %s" % (name, " ".join(cell(result, c) for c in present),
                                " ".join(ratio(result, a, b) for a, b in ratios)))
    print("\ntargets: no change vw <= 0.5 x rsync and <= 1.3 x floor; full mirror <= 1.0 x rsync,"
          " <= 1.3 x cp -a; one file <= 1.1 x cp; sparse file <= 1.1 x cp -a;"
          " deletion with versions kept <= 1.2 x without")
    print("load average at the end: %s (other work on the machine skews the times)" % load_text())
    for files in sorted(nochange):
        result = nochange[files]
        vw, nir = result["vw"][1], result["rsync-nir"][1]
        print("peak memory, no-change run of %d files: vaultwick %d KiB (%.0f bytes/file), "
              "rsync --no-inc-recursive %d KiB, ratio %.2f (target <= 1.0)%s"
              % (files, vw, vw * 1024.0 / files, nir, vw / nir if nir else 0,
                 ", baseline %d KiB" % result["base"][1] if "base" in result else ""))
    big, small = 100000 // scale, 10000 // scale
    if big in nochange and small in nochange:
        print("growth: no-change time for %d files / %d files = %.2f (target <= 12)"
              % (big, small, nochange[big]["vw"][0] / nochange[small]["vw"][0]))


if __name__ == "__main__":
    sys.exit(main())
