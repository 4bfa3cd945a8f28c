#!/usr/bin/env python3
"""The fault campaign: real vaultwick-cli runs under fault_shim.so, each checked against the
safety invariants and followed by a clean run that must converge.

Every case restores a prepared sandbox (a source tree, its mirror from an earlier run, the
target's other entries, a sibling folder, the data folder), runs one command with one injected
fault (the N-th call of a kind failing with an errno) or a SIGKILL after the N-th call, checks
what the run left, then runs a clean backup and checks that the mirror equals the source.

    campaign.py --cli PATH --shim PATH --work DIR --seconds S [--jobs J] [--seed N]

Prints the figures and exits 1 when any invariant was violated (the cases are listed with the
environment that reproduces them).
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
from multiprocessing import Process, Queue

KINDS = ["open", "read", "write", "copy_file_range", "fsync", "rename", "unlink", "mkdir",
         "attr", "dir", "statvfs"]
ERRNOS = ["EIO", "ENOSPC", "EACCES", "EROFS", "EINTR"]
# A full disk and a read-only file system stay so; the other errors strike once.
PERSISTENT = {"ENOSPC", "EROFS"}
TEMP_PREFIX = ".~vaultwick-part-"
VERSIONS = ".vaultwick-versions"
TOLERANCE_NS = 2_000_000_000  # the engine's change tolerance: within it a copy is current
BASE_TIME = 1_767_225_600     # 2026-01-01: source files are old, so a copy's own time shows

# (name, settings, command): the settings keys written for the case's run.
SCENARIOS = [
    ("sync", {"synchronize": 1, "keepversionsdays": 0, "autoarchive": 0}, "run"),
    ("copy-only", {"synchronize": 0, "keepversionsdays": 0, "autoarchive": 0}, "run"),
    ("sync-versions", {"synchronize": 1, "keepversionsdays": 7, "autoarchive": 0}, "run"),
    ("copy-versions", {"synchronize": 0, "keepversionsdays": 7, "autoarchive": 0}, "run"),
    ("sync-archive", {"synchronize": 1, "keepversionsdays": 0, "autoarchive": 1}, "run"),
    ("restore", {"synchronize": 1, "keepversionsdays": 0, "autoarchive": 0}, "restore"),
]
COMMON_SETTINGS = {"savelog": 1, "skipexceptions": 1, "promptspace": 1, "spacelimit": 1,
                   "removeold": 1, "remove_older_than": 30, "showactions": 1,
                   "disableupdatecheck": 1, "prioritydrop": 0}

LIVE = "live/changing.dat"  # rewritten in place while the run reads it


def live_content(k):
    # Every version has its own size, so a copy of one is never taken for another.
    head = b"live version %08d\n" % k
    body = hashlib.sha256(head).digest() * ((3000 + 97 * k) // 32 + 1)
    return head + body[: 3000 + 97 * k]


# ---------------------------------------------------------------- the tree


def write_file(path, data, mtime):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, ns=(mtime * 10**9, mtime * 10**9))


def build_source(src, rng):
    long_folder = "a-folder-whose-name-is-long-" + "x" * 180
    folders = ["docs", "docs/2024", "docs/2024/q1", "docs/2025", "photos", "photos/raw",
               "music/a/b/c/d/e/f", "code/src", "code/src/util", "code/tests", "swap", "gone",
               "gone/sub", "empty-later", long_folder, long_folder + "/inner", "spaces in name",
               "umlaut-äöü", "live"]
    files = []
    sizes = [0, 1, 17, 512, 4095, 4096, 4097, 30000, 70000]
    for i in range(300):
        folder = folders[i % len(folders)]
        if folder == "live":
            folder = "docs"
        name = "file-%03d.bin" % i
        if i % 37 == 0:
            name = ("long-name-%03d-" % i) + "y" * (240 - 14) + ".txt"  # near NAME_MAX
        if i % 23 == 0:
            name = "with space %03d.txt" % i
        size = rng.choice(sizes) if i % 100 else 1_200_000  # a few span several chunks
        rel = folder + "/" + name
        files.append(rel)
        write_file(os.path.join(src, rel), rng.randbytes(size), BASE_TIME + i)
    write_file(os.path.join(src, LIVE), live_content(0), BASE_TIME)
    write_file(os.path.join(src, "top-level.txt"), b"top\n", BASE_TIME)
    return files


def mutate_source(src, files, rng):
    """What the faulted run has to do: changes, deletions, additions, a folder become a file."""
    kept = [f for f in files if not f.startswith(("gone/", "swap/"))]
    rng.shuffle(kept)
    for rel in kept[:40]:  # grown or shrunk
        path = os.path.join(src, rel)
        data = open(path, "rb").read()
        write_file(path, data[: len(data) // 2] + rng.randbytes(rng.randint(1, 9000)),
                   BASE_TIME + 86400)
    for rel in kept[40:50]:  # same size, other bytes, ten days newer
        path = os.path.join(src, rel)
        size = os.path.getsize(path)
        write_file(path, rng.randbytes(size), BASE_TIME + 10 * 86400)
    for rel in kept[50:70]:
        os.unlink(os.path.join(src, rel))
    shutil.rmtree(os.path.join(src, "gone"))
    for i in range(25):
        folder = ["new", "new/deep/er", "docs", "photos/raw"][i % 4]
        write_file(os.path.join(src, folder, "added-%02d.dat" % i),
                   rng.randbytes(rng.choice([0, 100, 5000, 80000])), BASE_TIME + 2 * 86400)
    shutil.rmtree(os.path.join(src, "swap"))
    write_file(os.path.join(src, "swap"), b"a file where a folder was\n", BASE_TIME)


# ---------------------------------------------------------------- snapshots


_digests = {}


def digest_of(path, st):
    # Any write moves the change time, so a file with the same identity and times is unchanged.
    key = (st.st_dev, st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns)
    digest = _digests.get(key)
    if digest is None:
        if len(_digests) > 200_000:
            _digests.clear()
        with open(path, "rb") as f:
            digest = hashlib.sha1(f.read()).hexdigest()
        _digests[key] = digest
    return digest


def snapshot(root, skip=()):
    """relative path -> ('d',) | ('f', size, sha1, mtime_ns) | ('l', target)."""
    tree = {}
    if not os.path.isdir(root):
        return tree
    for folder, dirs, names in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        for d in list(dirs):
            rel = os.path.normpath(os.path.join(rel_folder, d))
            if rel in skip:
                dirs.remove(d)
                continue
            path = os.path.join(folder, d)
            if os.path.islink(path):
                tree[rel] = ("l", os.readlink(path))
                dirs.remove(d)
            else:
                tree[rel] = ("d",)
        for n in names:
            rel = os.path.normpath(os.path.join(rel_folder, n))
            if rel in skip:
                continue
            path = os.path.join(folder, n)
            st = os.lstat(path)
            if os.path.islink(path):
                tree[rel] = ("l", os.readlink(path))
                continue
            tree[rel] = ("f", st.st_size, digest_of(path, st), st.st_mtime_ns)
    return tree


def content(entry):
    return entry[:3]


def visible(rel):
    """What a listing sees: no part of the path begins with a dot."""
    return not any(part.startswith(".") for part in rel.split(os.sep))


# ---------------------------------------------------------------- the sandbox


class Slot:
    """One worker's fixed sandbox: the case folder, restored from its prepared copy."""

    def __init__(self, cli, shim, work, seed):
        self.cli, self.shim, self.base = cli, shim, work
        self.case = os.path.join(work, "case")
        self.src = os.path.join(self.case, "src")
        self.tgt = os.path.join(self.case, "tgt")
        self.data = os.path.join(self.case, "data")
        self.sibling = os.path.join(self.case, "sibling")
        self.archive = os.path.join(self.case, "archive")
        self.restored = os.path.join(self.case, "restored")
        self.runtime = os.path.join(self.case, "runtime")
        self.mirror_name = "".join(c for c in self.src if c.isascii() and c.isalnum())
        self.mirror = os.path.join(self.tgt, self.mirror_name)
        self.versions = os.path.join(self.tgt, VERSIONS)
        self.seed = seed
        self.stamp = "12/01/2026 10:00:00"
        self.pre = {}

    # The environment of every run: private runtime folder (the instance lock), home, locale.
    def env(self, extra=None, tz="UTC0"):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("VWF_", "LD_PRELOAD"))}
        env.update({"XDG_RUNTIME_DIR": self.runtime, "HOME": self.case,
                    "XDG_DATA_HOME": os.path.join(self.case, "home-data"),
                    "XDG_CONFIG_HOME": os.path.join(self.case, "home-config"),
                    "TMPDIR": self.runtime, "LC_ALL": "C.UTF-8", "TZ": tz})
        env.update(extra or {})
        return env

    def write_settings(self, settings):
        lines = ["[settings]"]
        merged = dict(COMMON_SETTINGS)
        merged.update(settings)
        merged["autoarchivefolder"] = self.archive
        for key, value in merged.items():
            lines.append("%s=%s" % (key, value))
        lines.append("source_count=1")
        lines.append("source0=%s||%s||Manual||168:00:00||%s||" % (self.src, self.tgt, self.stamp))
        with open(os.path.join(self.data, "Vaultwick.ini"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def cli_run(self, args, extra_env=None, timeout=120, tz="UTC0"):
        cmd = [self.cli, "--data-dir", self.data, "--yes"] + args
        p = subprocess.run(cmd, env=self.env(extra_env, tz), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")

    def prepare(self):
        shutil.rmtree(self.base, ignore_errors=True)
        for d in (self.src, self.tgt, self.data, self.sibling, self.archive, self.restored,
                  self.runtime):
            os.makedirs(d)
        rng = random.Random(self.seed)
        files = build_source(self.src, rng)
        for i in range(20):
            write_file(os.path.join(self.sibling, "s%02d" % i), rng.randbytes(500), BASE_TIME)
            write_file(os.path.join(self.tgt, "other-backup", "o%02d" % i), rng.randbytes(300),
                       BASE_TIME)
        write_file(os.path.join(self.tgt, "notes.txt"), b"not Vaultwick's\n", BASE_TIME)
        self.write_settings({"synchronize": 1})
        code, out, err = self.cli_run(["run", "0"])
        if code != 0:
            raise SystemExit("the first backup of the fault tree failed:\n" + out + err)
        mutate_source(self.src, files, rng)
        # A version kept by an earlier run, so versions listings and restores have one.
        os.makedirs(os.path.join(self.versions, self.mirror_name, "2026-11-01 120000", "docs"))
        write_file(os.path.join(self.versions, self.mirror_name, "2026-11-01 120000", "docs",
                                "old.txt"), b"kept\n", BASE_TIME)
        os.chmod(self.runtime, 0o700)
        self.pristine = os.path.join(self.base, "pristine")
        subprocess.run(["cp", "-a", self.case, self.pristine], check=True)

    def restore(self, scenario):
        shutil.rmtree(self.case)
        subprocess.run(["cp", "-a", self.pristine, self.case], check=True)
        name, settings, _ = scenario
        if not settings["synchronize"]:
            # Without synchronize a folder where the source has a file is never replaced, so
            # the mirror starts without it: a run then has no failure of its own.
            shutil.rmtree(os.path.join(self.mirror, "swap"))
        self.write_settings(settings)

    def state(self):
        return {
            "src": snapshot(self.src),
            "mirror": snapshot(self.mirror),
            "versions": snapshot(self.versions),
            "others": snapshot(self.tgt, skip={self.mirror_name, VERSIONS}),
            "sibling": snapshot(self.sibling),
            "restored": snapshot(self.restored),
            "archive": snapshot(self.archive),
            "data": snapshot(self.data, skip={"Vaultwick.ini", "Vaultwick.log",
                                              "Vaultwick.log.old"}),
            "ini": read_bytes(os.path.join(self.data, "Vaultwick.ini")),
            "log": read_bytes(os.path.join(self.data, "Vaultwick.log")),
        }


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


# ---------------------------------------------------------------- the live file


class LiveWriter(threading.Thread):
    """Rewrites the source's live file in place, version after version, until stopped."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path, self.stop, self.written = path, threading.Event(), 0

    def run(self):
        k = 0
        while not self.stop.is_set():
            k += 1
            fd = os.open(self.path, os.O_WRONLY | os.O_TRUNC)
            try:
                data = live_content(k)
                os.write(fd, data[: len(data) // 2])
                os.write(fd, data[len(data) // 2:])
            finally:
                os.close(fd)
            self.written = k
            self.stop.wait(0.002)


# ---------------------------------------------------------------- the checks

STAMP_RE = re.compile(r"^\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}> ")


def check_ini(pre_ini, ini, problems):
    if ini is None:
        problems.append("settings file missing")
        return
    pre_lines = pre_ini.decode().splitlines()
    try:
        lines = ini.decode().splitlines()
    except UnicodeDecodeError:
        problems.append("settings file not UTF-8")
        return
    if not ini.endswith(b"\n"):
        problems.append("settings file does not end with a line end")
    shape = re.compile(r"\d")
    if len(lines) != len(pre_lines):
        problems.append("settings file has %d lines, had %d" % (len(lines), len(pre_lines)))
        return
    for before, after in zip(pre_lines, lines):
        if before == after:
            continue
        if before.startswith("source0=") and shape.sub("9", before) == shape.sub("9", after):
            continue  # the new last-backup stamp
        problems.append("settings line %r became %r" % (before, after))


def check_log(log, problems):
    if log is None:
        return
    if log and not log.endswith(b"\n"):
        problems.append("log file ends inside a line")
    try:
        text = log.decode()
    except UnicodeDecodeError:
        problems.append("log file not UTF-8")
        return
    for line in text.splitlines():
        if not STAMP_RE.match(line):
            problems.append("log line unreadable: %r" % line[:120])
            break


def live_versions(upto):
    """Every state the live file passed through: emptied, half written, whole."""
    states = {hashlib.sha1(b"").hexdigest(): 0}
    for k in range(upto + 1):
        data = live_content(k)
        states[hashlib.sha1(data).hexdigest()] = k
        states[hashlib.sha1(data[: len(data) // 2]).hexdigest()] = k
    return states


def check_case(slot, scenario, pre, post, outcome, fired, writer_k, problems, converged=False,
               removed=()):
    """Checks what one run left against the state before it. `outcome`: (exit, stdout) or
    None for a killed run."""
    name, settings, command = scenario
    sync = settings["synchronize"] == 1 and command == "run"
    keeps = settings["keepversionsdays"] > 0 and command == "run"
    lives = live_versions(writer_k)

    # The source, byte for byte (the live file: one of the versions written).
    for rel in set(pre["src"]) | set(post["src"]):
        a, b = pre["src"].get(rel), post["src"].get(rel)
        if rel == LIVE and b and b[0] == "f" and b[2] in lives:
            continue
        if a is None or b is None or content(a) != content(b) or a[0] == "f" and a[3] != b[3]:
            problems.append("source changed: %s" % rel)
    for part in ("others", "sibling", "data"):
        if pre[part] != post[part]:
            changed = sorted(set(pre[part].items()) ^ set(post[part].items()))[:3]
            problems.append("%s changed: %s" % (part, changed))
    if command == "restore":
        if pre["mirror"] != post["mirror"] or pre["versions"] != post["versions"]:
            problems.append("a restore changed the backup")
    else:
        if pre["restored"] != post["restored"]:
            problems.append("a run wrote into the restore folder")

    # Every mirror file is a whole old copy or a whole copy of its source.
    mirror_old, mirror_new = pre["mirror"], post["mirror"]
    src_now = post["src"]
    for rel, entry in mirror_new.items():
        base = os.path.basename(rel)
        if base.startswith(TEMP_PREFIX):
            if converged:
                problems.append("temporary file left: %s" % rel)
            continue
        if entry[0] != "f":
            continue
        old, source = mirror_old.get(rel), src_now.get(rel)
        ok = (old and old[0] == "f" and content(old) == content(entry)) or \
             (source and source[0] == "f" and content(source) == content(entry)) or \
             (rel == LIVE and entry[2] in lives)
        if not ok:
            problems.append("mirror file is neither the old nor the new copy: %s%s" % (
                rel, describe_live(os.path.join(slot.mirror, rel)) if rel == LIVE else ""))

    # Nothing that was in the mirror is lost, unless its source is gone under synchronize.
    kept = {}
    for rel, entry in post["versions"].items():
        if entry[0] == "f" and not os.path.basename(rel).startswith(TEMP_PREFIX):
            kept.setdefault(entry[2], []).append(rel)
    old_hashes = {e[2] for e in mirror_old.values() if e[0] == "f"}
    for rel, entry in post["versions"].items():
        if rel in pre["versions"] or entry[0] != "f":
            continue
        if os.path.basename(rel).startswith(TEMP_PREFIX):
            if converged:
                problems.append("temporary file left in the versions: %s" % rel)
            continue
        if entry[2] not in old_hashes:
            problems.append("kept file is no whole old copy: %s" % rel)
    # Folders of the source whose listing a fault broke (opening one is part of listing it).
    failed_listing = [(p, seq) for (k, _, _, p, seq) in fired
                      if k in ("dir", "open") and (p + "/").startswith(slot.src + "/")]
    mirror_real = os.path.realpath(slot.mirror)

    def removed_at(rel):
        """When the run took the mirror entry away (itself or a folder above it), or None."""
        path = os.path.join(mirror_real, rel)
        places = [seq for (seq, p) in removed
                  if p == path or (p.startswith(mirror_real + "/") and path.startswith(p + "/"))]
        return min(places) if places else None
    for rel, entry in mirror_old.items():
        if entry[0] != "f" or os.path.basename(rel).startswith(TEMP_PREFIX):
            continue
        now = mirror_new.get(rel)
        if keeps and now and now[0] == "f" and content(now) != content(entry) and \
                entry[2] not in kept and not (rel == LIVE and entry[2] in lives):
            problems.append("replaced without keeping the old copy: %s" % rel)
        if now and now[0] == "f":
            continue
        source = src_now.get(rel)
        if sync and not (source and source[0] == "f"):
            # Gone from the source: deleted (or kept) only when its folder was fully listed.
            src_path = os.path.join(slot.src, rel)
            # A listing that failed after the entry was taken away (the archive reads the
            # source again after the mirror run) had no say in it.
            when = removed_at(rel)
            # A file of the source where a folder above it stood proves it gone: the folder's
            # copy made way for that file's (a listing cut short still saw that entry).
            parts = rel.split("/")
            replaced_by_file = any(src_now.get("/".join(parts[:k]), ("",))[0] == "f"
                                   for k in range(1, len(parts)))
            if not replaced_by_file and any(
                    src_path.startswith(p.rstrip("/") + "/") and (when is None or seq < when)
                    for (p, seq) in failed_listing):
                problems.append("deleted after an incomplete listing: %s" % rel)
                continue
            if not keeps or entry[2] in kept:
                continue
        elif keeps and entry[2] in kept:
            continue
        problems.append("lost from the backup: %s" % rel)

    # Settings and log file whole.
    check_ini(pre["ini"], post["ini"], problems)
    check_log(post["log"], problems)
    for rel, entry in post["archive"].items():
        if rel.endswith(".zip") and entry[0] == "f":
            t = subprocess.run(["unzip", "-tqq", os.path.join(slot.archive, rel)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if t.returncode != 0:
                problems.append("archive is not whole: %s" % rel)

    if outcome is None:
        return
    code, out = outcome
    if code not in (0, 1):
        problems.append("exit status %d" % code)
        return
    lines = out.splitlines()
    if command == "restore":
        m = [re.search(r"Restore ready: (\d+)/(\d+) files restored", l) for l in lines]
        m = [x for x in m if x]
        if code == 0:
            if not m or m[-1].group(1) != m[-1].group(2):
                problems.append("restore exit 0 without all files restored")
            want = {r: e for r, e in mirror_new.items() if visible(r)}
            times = not any(f[0] == "attr" for f in fired)
            check_tree_equal(want, post["restored"], problems, "restored", times=times)
        return
    ready = any("Backup ready (" in l for l in lines)
    if code == 0:
        if not ready or any("error(s)" in l for l in lines):
            problems.append("exit 0 but the log tells of errors or no end")
        # A run that says it succeeded left a mirror of the source.
        want = {r: e for r, e in src_now.items() if visible(r)}
        got = {r: e for r, e in mirror_new.items() if visible(r)}
        if not sync:
            got = {r: e for r, e in got.items() if r in want}
        # A copy whose times could not be set counts as copied; the next run copies it again.
        times = not any(f[0] == "attr" for f in fired)
        check_tree_equal(want, got, problems, "mirror after exit 0", live=lives,
                         old_folders=old_folders(mirror_old), times=times)
    elif not any(re.search(r"error|fail|unable|cannot|couldn't|exception|abort", l, re.I)
                 for l in lines):
        problems.append("exit 1 but no line tells of a failure")


def old_folders(tree):
    return {r for r, e in tree.items() if e[0] == "d"}


def describe_live(path):
    data = read_bytes(path) or b""
    return " (%d bytes, begins %r)" % (len(data), data[:22])


def check_tree_equal(want, got, problems, what, live=None, old_folders=(), times=True):
    """Folders the source lost may stay (a run deletes files, not the folders they leave)."""
    for rel in sorted(set(want) | set(got)):
        a, b = want.get(rel), got.get(rel)
        if a is None and b[0] == "d" and rel in old_folders:
            continue
        if a is None or b is None:
            problems.append("%s: %s %s" % (what, rel, "missing" if b is None else "extra"))
        elif a[0] != b[0]:
            problems.append("%s: %s is a %s, not a %s" % (what, rel, b[0], a[0]))
        elif a[0] == "f":
            if a[:3] != b[:3] and not (rel == LIVE and live and b[2] in live):
                problems.append("%s: %s differs" % (what, rel))
            elif times and a[:3] == b[:3] and abs(a[3] - b[3]) > TOLERANCE_NS:
                problems.append("%s: %s has another time" % (what, rel))
        if len(problems) > 20:
            return


# ---------------------------------------------------------------- one case


def read_fired(path):
    """The faults that struck (kind, n, errno, path, place in the order of calls), the counts,
    the kills, and the entries unlinked or renamed away (place, path)."""
    fired, counts, kills, removed = [], {}, [], []
    for line in (read_bytes(path) or b"").decode("utf-8", "replace").splitlines():
        parts = line.split(" ", 5)
        if parts[0] == "fail" and len(parts) >= 5:
            fired.append((parts[1], int(parts[2]), parts[3], parts[5] if len(parts) > 5 else "",
                          int(parts[4])))
        elif parts[0] == "removed" and len(parts) >= 3:
            removed.append((int(parts[1]), line.split(" ", 2)[2]))
        elif parts[0] == "count" and len(parts) == 3:
            counts[parts[1]] = int(parts[2])
        elif parts[0] == "kill":
            kills.append(line)
    return fired, counts, kills, removed


def command_args(scenario, slot):
    if scenario[2] == "restore":
        return ["restore", "0", ".", "--to", slot.restored, "--force"]
    return ["run", "0"]


def run_case(slot, scenario, fault, pres):
    """fault: ('fail', kind, n, errno) | ('kill', n) | ('count',). Returns a result dict."""
    name, settings, command = scenario
    slot.restore(scenario)
    pre = pres[name]
    log = os.path.join(slot.base, "shim.log")
    if os.path.exists(log):
        os.unlink(log)
    env = {"LD_PRELOAD": slot.shim, "VWF_LOG": log}
    if fault[0] == "fail":
        _, kind, n, err = fault
        env["VWF_FAIL"] = "%s:%d:%s%s" % (kind, n, err, ":persist" if err in PERSISTENT else "")
    elif fault[0] == "kill":
        env["VWF_KILL"] = str(fault[1])
    writer = LiveWriter(os.path.join(slot.src, LIVE)) if command == "run" else None
    if writer:
        writer.start()
    try:
        code, out, err = slot.cli_run(command_args(scenario, slot), env)
    finally:
        if writer:
            writer.stop.set()
            writer.join()
    fired, counts, kills, removed = read_fired(log)
    killed = code == -9
    problems = []
    post = slot.state()
    k = writer.written if writer else 0
    check_case(slot, scenario, pre, post, None if killed else (code, out + err), fired, k,
               problems, removed=removed)
    # The faults stop: a clean run (synchronized, so the mirror must equal the source).
    conv_settings = dict(settings)
    conv_settings["synchronize"] = 1
    slot.write_settings(conv_settings)
    pre_conv = dict(post)
    pre_conv["ini"] = read_bytes(os.path.join(slot.data, "Vaultwick.ini"))
    conv_scenario = (name, conv_settings, command)
    # An hour ahead: a run keeps into a folder named after its start to the second, and may
    # not keep what a run of the same name kept; the clean run may start in the same second.
    code2, out2, err2 = slot.cli_run(command_args(scenario, slot), tz="UTC-1")
    post2 = slot.state()
    conv_problems = []
    check_case(slot, conv_scenario, pre_conv, post2, (code2, out2 + err2), [], k, conv_problems,
               converged=True)
    if code2 != 0:
        conv_problems.append("the clean run after the fault exit %d" % code2)
    if command == "run":
        check_tree_equal({r: e for r, e in post2["src"].items() if visible(r)},
                         {r: e for r, e in post2["mirror"].items() if visible(r)},
                         conv_problems, "converged mirror", old_folders=old_folders(pre["mirror"]))
        for rel in post2["mirror"]:
            if not visible(rel):
                conv_problems.append("hidden entry left in the mirror: %s" % rel)
    problems += ["after the clean run: " + p for p in conv_problems]
    return {"fault": fault, "scenario": name, "exit": code, "fired": fired, "counts": counts,
            "killed": killed, "problems": problems,
            "output": (out + err)[-3000:], "output2": (out2 + err2)[-2000:]}


# ---------------------------------------------------------------- the sweep


def plan(counts_by_scenario, rng, kill_share=0.25):
    """The cases, round-robin over (scenario, kind) and (scenario, kill), so a budget that ends
    early has touched every kind in every scenario. Within a group the N are shuffled; the
    first pass over them gives each N the next error of a cycle, the later passes the others."""
    groups = []
    for name, counts in counts_by_scenario.items():
        for kind in KINDS:
            c = counts.get(kind, 0)
            if c == 0:
                continue
            ns = list(range(1, c + 1))
            rng.shuffle(ns)
            errs = ERRNOS[:]
            rng.shuffle(errs)
            # Every N with every error; the first pass gives each N one, in turn.
            cases = [("fail", kind, n, errs[(i + r) % len(errs)])
                     for r in range(len(errs)) for i, n in enumerate(ns)]
            groups.append((name, cases))
        total = counts.get("total", 0)
        ns = list(range(1, total + 1))
        rng.shuffle(ns)
        # Kills weigh as much as a few kinds together.
        groups += [(name, [("kill", n) for n in ns[i::3]]) for i in range(3)]
    order = []
    depth = 0
    while True:
        added = False
        for name, cases in groups:
            if depth < len(cases):
                order.append((name, cases[depth]))
                added = True
        if not added:
            return order
        depth += 1


def worker(index, args, counts_by_scenario, cases, deadline, results):
    slot = Slot(args.cli, args.shim, os.path.join(args.work, "slot%d" % index), args.seed)
    slot.prepare()
    pres = {}
    for scenario in SCENARIOS:
        slot.restore(scenario)
        pres[scenario[0]] = slot.state()
    by_name = {s[0]: s for s in SCENARIOS}
    for name, fault in cases:
        if time.time() > deadline:
            break
        try:
            result = run_case(slot, by_name[name], fault, pres)
        except subprocess.TimeoutExpired:
            result = {"fault": fault, "scenario": name, "exit": None, "fired": [],
                      "counts": {}, "killed": False, "problems": ["run hung"], "output": "",
                      "output2": ""}
        results.put(result)
    results.put(None)


def count_calls(args):
    slot = Slot(args.cli, args.shim, os.path.join(args.work, "count"), args.seed)
    slot.prepare()
    pres = {}
    counts = {}
    for scenario in SCENARIOS:
        slot.restore(scenario)
        pres[scenario[0]] = slot.state()
    for scenario in SCENARIOS:
        r = run_case(slot, scenario, ("count",), pres)
        if r["problems"]:
            raise SystemExit("the run without faults broke an invariant (%s):\n  %s\n%s" % (
                scenario[0], "\n  ".join(r["problems"][:20]), r["output"]))
        counts[scenario[0]] = r["counts"]
    return counts


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cli", required=True)
    p.add_argument("--shim", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--seconds", type=float, default=150)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--seed", type=int, default=25)
    p.add_argument("--only", help="scenario:fault, e.g. sync:fail:rename:3:EIO or sync:kill:40")
    args = p.parse_args()
    args.work = os.path.abspath(args.work)
    start = time.time()

    if args.only:
        name, rest = args.only.split(":", 1)
        bits = rest.split(":")
        fault = ("kill", int(bits[1])) if bits[0] == "kill" else (
            "fail", bits[1], int(bits[2]), bits[3])
        slot = Slot(args.cli, args.shim, os.path.join(args.work, "only"), args.seed)
        slot.prepare()
        scenario = {s[0]: s for s in SCENARIOS}[name]
        slot.restore(scenario)
        pres = {name: slot.state()}
        r = run_case(slot, scenario, fault, pres)
        print(r["output"])
        print("--- clean run:\n" + r["output2"])
        print("fired:", r["fired"], "exit:", r["exit"])
        print("\n".join(r["problems"]) or "no violations")
        return 1 if r["problems"] else 0

    counts = count_calls(args)
    cases = plan(counts, random.Random(args.seed))
    deadline = start + args.seconds
    results = Queue()
    procs = [Process(target=worker, args=(i, args, counts, cases[i::args.jobs], deadline, results))
             for i in range(args.jobs)]
    for proc in procs:
        proc.start()
    done, finished = [], 0
    while finished < len(procs):
        r = results.get()
        if r is None:
            finished += 1
        else:
            done.append(r)
    for proc in procs:
        proc.join()

    faults_by_kind = {k: 0 for k in KINDS}
    faults_by_errno = {e: 0 for e in ERRNOS}
    kills = 0
    violations = [r for r in done if r["problems"]]
    for r in done:
        if r["fault"][0] == "fail" and r["fired"]:
            faults_by_kind[r["fault"][1]] += 1
            faults_by_errno[r["fault"][3]] += 1
        if r["killed"]:
            kills += 1
    planned = {}
    for name, fault in cases:
        planned[name] = planned.get(name, 0) + 1
    print("fault campaign: %d cases in %.0f s (%d planned: every call of every kind with every"
          " error, and every kill point; seed %d, %d jobs)" % (len(done), time.time() - start, len(cases),
                                              args.seed, args.jobs))
    print("calls counted per run (without faults):")
    for name, c in counts.items():
        print("  %-14s %s" % (name, " ".join("%s=%d" % (k, c.get(k, 0)) for k in KINDS + ["total"])))
    print("faults injected by kind: " + ", ".join("%s %d" % kv for kv in faults_by_kind.items()))
    print("faults injected by error: " + ", ".join("%s %d" % kv for kv in faults_by_errno.items()))
    print("faults injected: %d; kills: %d" % (sum(faults_by_kind.values()), kills))
    print("invariant violations: %d" % len(violations))
    for r in violations[:30]:
        f = r["fault"]
        how = ("%s:kill:%d" % (r["scenario"], f[1]) if f[0] == "kill"
               else "%s:fail:%s:%d:%s" % (r["scenario"], f[1], f[2], f[3]))
        print("VIOLATION --only %s (exit %s, fired %s)" % (how, r["exit"], r["fired"][:1]))
        for problem in r["problems"][:8]:
            print("    " + problem)
    return 1 if violations else 0


if __name__ == "__main__":
    sys.exit(main())
