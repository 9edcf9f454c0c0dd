#!/usr/bin/python3
"""Times two macro loops in VBScript and JScript through glyphtool macro beside /usr/bin/python3.

Run with Debian's interpreter, pinned to one core (one of 2-7 on the shared machine):
  taskset -c 6 /usr/bin/python3 bench/macro_reference.py [--build build] [--runs N] [FONT]

Both loops run 1,000,000 passes, with local variables in each language (a global
string in CPython is copied whole on every pass, which would time the copying
instead). The growing string is the loop bench/vbscript_bench.cpp times inside the
process: integer arithmetic, a string grown by one character and an array store.
The temporary strings loop builds a short string from two numbers every pass and
drops it, so that what it allocates dies at once. The macros run as a user runs a
macro file: `glyphtool macro FONT FILE` starts the program's shell off screen, opens
FONT (IPA Gothic unless named) in an edit window and runs the file's Main through
the macro host, JScript on its own thread as the program runs it. The Python script
is the same loop in a fresh interpreter.

Each command also runs with an empty body (Main returns at once, or an empty
script), so that the start, the font and the engine's set-up can be told from the
loop's own time. Whole processes take turns (bench/procbench.py's way: each timed
run follows an untimed one of the same command), RUNS rounds (default 5); each
command's best and median wall time, user and system time (the process's with its
children, from the kernel's resource count) and peak memory are printed, with the
machine it ran on (cores, load average, installed font files).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

PASSES = 1000000

# Each loop in each language: (name, VBScript, JScript, Python), %(passes)d the passes.
LOOPS = [
    ("growing string", """Sub Main
  Dim i, total, s, a(99)
  total = 0
  s = ""
  For i = 1 To %(passes)d
    total = total + i Mod 7
    s = s & "x"
    a(i Mod 100) = i
  Next
  If total + Len(s) + a(5) < 0 Then MsgBox "unreachable"
End Sub
""", """function Main() {
    var total = 0, s = "", a = new Array(100);
    for (var i = 1; i <= %(passes)d; i++) {
        total = total + i %% 7;
        s = s + "x";
        a[i %% 100] = i;
    }
    if (total + s.length + a[5] < 0)
        throw new Error("unreachable");
}
""", """def main():
    total = 0
    s = ""
    a = [None] * 100
    for i in range(1, %(passes)d + 1):
        total = total + i %% 7
        s = s + "x"
        a[i %% 100] = i
    if total + len(s) + a[5] < 0:
        raise SystemExit("unreachable")
main()
"""),
    ("temporary strings", """Sub Main
  Dim i, n, t
  n = 0
  For i = 1 To %(passes)d
    t = "n" & i & ":" & (i * 3)
    n = n + Len(t)
  Next
  If n < 0 Then MsgBox "unreachable"
End Sub
""", """function Main() {
    var n = 0;
    for (var i = 1; i <= %(passes)d; i++) {
        var t = "n" + i + ":" + (i * 3);
        n = n + t.length;
    }
    if (n < 0)
        throw new Error("unreachable");
}
""", """def main():
    n = 0
    for i in range(1, %(passes)d + 1):
        t = "n" + str(i) + ":" + str(i * 3)
        n = n + len(t)
    if n < 0:
        raise SystemExit("unreachable")
main()
"""),
]

EMPTY = {"vbs": "Sub Main\nEnd Sub\n", "js": "function Main() {}\n", "py": "pass\n"}


def run_with_usage(argv, env):
    """Runs argv to its end; returns its wall, user and system seconds. The times
    come from wait4, which counts the process with the children it waited for."""
    with tempfile.TemporaryFile() as err:   # a file, not a pipe: nothing waits on a full pipe
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=err, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            err.seek(0)
            sys.exit("%s failed (%d):\n%s" % (" ".join(argv), proc.returncode, err.read().decode(errors="replace")))
    return wall, usage.ru_utime, usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("font", nargs="?", default="/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                        help="the font the macros are run on (IPA Gothic by default)")
    parser.add_argument("--build", default="build", help="the build folder holding tools/glyphtool")
    parser.add_argument("--runs", type=int, default=5, help="rounds (default 5)")
    args = parser.parse_args()
    glyphtool = os.path.join(args.build, "tools", "glyphtool", "glyphtool")
    if not os.access(glyphtool, os.X_OK):
        sys.exit("%s is not built" % glyphtool)
    if not os.path.isfile(args.font):
        sys.exit("%s is not there (name another font)" % args.font)

    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    with tempfile.TemporaryDirectory() as tmp:
        env.setdefault("XDG_RUNTIME_DIR", tmp)
        commands = []
        for kind, label in (("vbs", "VBScript"), ("js", "JScript"), ("py", "python3")):
            bodies = [(name, texts[("vbs", "js", "py").index(kind)] % {"passes": PASSES}) for name, *texts in LOOPS]
            bodies.append(("empty", EMPTY[kind]))
            for number, (name, body) in enumerate(bodies):
                path = os.path.join(tmp, "loop%d.%s" % (number, kind))
                with open(path, "w", encoding="utf-8") as f:
                    f.write(body)
                argv = ["/usr/bin/python3", path] if kind == "py" else [glyphtool, "macro", args.font, path]
                commands.append(("%s, %s" % (label, name), argv))

        figures = {name: [] for name, _ in commands}
        for _ in range(args.runs):
            for name, argv in commands:
                run_with_usage(argv, env)
                figures[name].append(run_with_usage(argv, env))
        peaks = {name: procbench.peak_memory_kb(argv) for name, argv in commands}

    cpus = sorted(os.sched_getaffinity(0))
    print("%d passes of each loop; whole processes taking turns, %d rounds, cores %s" % (PASSES, args.runs, cpus))
    print("  %-27s %21s %21s %21s %9s" % ("", "wall best / median", "user best / median", "system best / median",
                                         "peak"))
    for name, runs in figures.items():
        cells = []
        for column in range(3):
            values = [run[column] for run in runs]
            cells.append("%8.3f / %8.3f s" % (min(values), statistics.median(values)))
        print("  %-27s %s %s %s %6.1f MB" % (name, cells[0], cells[1], cells[2], peaks[name] / 1024.0))
    print("  %s" % procbench.machine_line())


if __name__ == "__main__":
    main()
