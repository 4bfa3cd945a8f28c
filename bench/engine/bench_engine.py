#!/usr/bin/env python3
"""Benchmark of the backup engine: vaultwick-cli run against rsync -a --delete and cp -a.

Builds a release vaultwick-cli, makes trees in a temporary folder and prints, side by side,
the median wall time of several runs of each tool and the peak memory of the largest process
(/usr/bin/time -v). Run by hand:  python3 bench/engine/bench_engine.py [--runs 5] [--quick]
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
        folder = os.path.join(root, "dir%04d" % d)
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


def timed(cmd, env=None):
    """Wall seconds and the peak resident size (KiB) of the largest process of `cmd`."""
    with tempfile.NamedTemporaryFile(mode="r") as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + cmd, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report.read())
        return seconds, int(match.group(1)) if match else 0


class Vaultwick:
    """One backup item per (source, target) pair, each with its own data folder."""

    def __init__(self, binary, work):
        self.binary = binary
        self.work = work
        self.env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "runtime"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def item(self, name, source, target):
        data = os.path.join(self.work, "data-" + name)
        os.makedirs(data, exist_ok=True)
        os.makedirs(target, exist_ok=True)
        subprocess.run([self.binary, "--data-dir", data, "add", source, target], env=self.env,
                       check=True, stdout=subprocess.DEVNULL)
        ini = os.path.join(data, "Vaultwick.ini")
        text = open(ini).read().replace("prioritydrop=1", "prioritydrop=0")
        open(ini, "w").write(text)
        return [self.binary, "--data-dir", data, "run", "0"]

    @staticmethod
    def mirror(source, target):
        return os.path.join(target, re.sub(r"[^A-Za-z0-9]", "", source))


def median_runs(runs, *tools):
    """Runs each tool `runs` times, the tools taking turns so that a machine whose load
    changes meanwhile weighs on all of them alike. A tool is (prepare or None, cmd, env).
    Gives per tool the median seconds and the largest peak memory."""
    times = [[] for _ in tools]
    peaks = [[] for _ in tools]
    for _ in range(runs):
        for k, (prepare, cmd, env) in enumerate(tools):
            if prepare:
                prepare()
            seconds, peak = timed(cmd, env)
            times[k].append(seconds)
            peaks[k].append(peak)
    return [(statistics.median(t), max(p)) for t, p in zip(times, peaks)]


def fresh(path):
    def reset():
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    return reset


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="smaller trees, for a trial")
    parser.add_argument("--workdir", default=None, help="where the trees go (default: $TMPDIR)")
    parser.add_argument("--build-dir", default=os.path.join(REPO, "build-bench-engine"))
    args = parser.parse_args()

    binary = build(args.build_dir)
    work = tempfile.mkdtemp(prefix="vw-bench-", dir=args.workdir)
    scale = 10 if args.quick else 1
    results = []  # (scenario, vaultwick, rsync, cp, target text)
    try:
        vw = Vaultwick(binary, work)

        # No-change runs over 100,000 and 10,000 small files.
        nochange = {}
        for files, folders in ((100000 // scale, 1000 // scale), (10000 // scale, 100 // scale)):
            name = "nochange%d" % files
            src = os.path.join(work, name, "src")
            make_small_tree(src, folders, files // folders, (0, 200), files)
            cmd = vw.item(name, src, os.path.join(work, name, "vw"))
            subprocess.run(cmd, env=vw.env, check=True, stdout=subprocess.DEVNULL)
            rsync_dst = os.path.join(work, name, "rsync")
            rsync = ["rsync", "-a", "--delete", src + "/", rsync_dst + "/"]
            subprocess.run(rsync, check=True)
            (t_vw, m_vw), (t_rs, m_rs) = median_runs(args.runs, (None, cmd, vw.env),
                                                     (None, rsync, None))
            nochange[files] = (t_vw, m_vw, m_rs)
            results.append(("no change, %d files" % files, t_vw, t_rs, None,
                            "vw <= 0.5 x rsync" if files >= 100000 // scale else ""))
            shutil.rmtree(os.path.join(work, name))

        # First full mirror of 20,000 files of 1 to 64 KB.
        n = 20000 // scale
        src = os.path.join(work, "full", "src")
        make_small_tree(src, n // 100, 100, (1024, 65536), 3)
        vw_target = os.path.join(work, "full", "vw")
        cmd = vw.item("full", src, vw_target)
        dst = os.path.join(work, "full", "dst")
        (t_vw, _), (t_rs, _), (t_cp, _) = median_runs(
            args.runs, (fresh(vw_target), cmd, vw.env),
            (fresh(dst), ["rsync", "-a", "--delete", src + "/", dst + "/"], None),
            (lambda: shutil.rmtree(dst, ignore_errors=True), ["cp", "-a", src, dst], None))
        results.append(("full mirror, %d files 1-64 KB" % n, t_vw, t_rs, t_cp,
                        "vw <= 1.0 x rsync, <= 1.3 x cp -a"))
        shutil.rmtree(os.path.join(work, "full"))

        # One file of 1 GiB.
        size = (1 << 30) // scale
        src = os.path.join(work, "big", "src")
        make_big_file(src, size)
        vw_target = os.path.join(work, "big", "vw")
        cmd = vw.item("big", src, vw_target)
        runs = max(3, args.runs // 2)
        dst = os.path.join(work, "big", "dst")
        (t_vw, _), (t_rs, _), (t_cp, _) = median_runs(
            runs, (fresh(vw_target), cmd, vw.env),
            (fresh(dst), ["rsync", "-a", "--delete", src + "/", dst + "/"], None),
            (fresh(dst), ["cp", os.path.join(src, "big.bin"), os.path.join(dst, "big.bin")], None))
        results.append(("one file of %d MiB" % (size >> 20), t_vw, t_rs, t_cp,
                        "vw <= 1.1 x cp"))
        shutil.rmtree(os.path.join(work, "big"))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def fmt(value):
        return "%9.3f" % value if value is not None else "%9s" % "-"

    def ratio(a, b):
        return "%7.2f" % (a / b) if b else "%7s" % "-"

    print("\n%-34s %9s %9s %9s %7s %7s  %s" % ("scenario (median seconds)", "vaultwick", "rsync",
                                              "cp", "vw/rs", "vw/cp", "target"))
    for name, t_vw, t_rs, t_cp, target in results:
        print("%-34s %s %s %s %s %s  %s" % (name, fmt(t_vw), fmt(t_rs), fmt(t_cp),
                                            ratio(t_vw, t_rs), ratio(t_vw, t_cp) if t_cp else
                                            "%7s" % "-", target))
    big, small = sorted(nochange)[-1], sorted(nochange)[0]
    print("\nload average at the end: %s (other work on the machine skews the times)"
          % " ".join("%.2f" % x for x in os.getloadavg()))
    print("growth: no-change time for %d files / %d files = %.2f (target <= 12)"
          % (big, small, nochange[big][0] / nochange[small][0]))
    t_vw, m_vw, m_rs = nochange[big]
    print("peak memory, no-change run of %d files: vaultwick %d KiB (%.0f bytes/file), "
          "rsync largest process %d KiB, ratio %.2f (aim <= 1.0)"
          % (big, m_vw, m_vw * 1024.0 / big, m_rs, m_vw / m_rs if m_rs else 0))


if __name__ == "__main__":
    sys.exit(main())
