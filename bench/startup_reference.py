# Start-up, as a whole process under a virtual display: from the process's start to
# the first character drawn, that is the edit window's (or character table's) first
# paint in the main window with its title set, on a font given on the command line
# (IPAex Gothic unless named). The program is run with KANVEL_EXIT_AFTER_FIRST_PAINT=1,
# which makes it end right after that paint, so the process's wall time is the time
# to the first character. The target is 200 ms.
#
# With BASELINE (another build folder, say one of an earlier commit with the same
# hook) both programs take turns in one run and the ratio is printed. The script pins
# itself, and so the programs, to CORE (default 2). It starts its own Xvfb and gives
# the programs a fresh home; each timed run follows an untimed one (procbench.py), so
# the first start's set-up is never timed.
#
# Usage: /usr/bin/python3 bench/startup_reference.py [BUILD] [FONT] [RUNS] [BASELINE] [CORE]
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import procbench  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else 'build'
font = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else '/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf'
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
baseline = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else None
core = int(sys.argv[5]) if len(sys.argv) > 5 else 2
TARGET_MS = 200.0

os.sched_setaffinity(0, {core})
home = tempfile.mkdtemp(prefix='kanvel-startup-')
server = None
try:
    for variable, folder in [('HOME', 'home'), ('XDG_CONFIG_HOME', 'config'), ('XDG_DATA_HOME', 'data'),
                             ('XDG_CACHE_HOME', 'cache'), ('XDG_STATE_HOME', 'state'),
                             ('XDG_RUNTIME_DIR', 'runtime')]:
        path = os.path.join(home, folder)
        os.makedirs(path, mode=0o700)
        os.environ[variable] = path
    # The program opens the font for writing: a copy of its own, as a user's font is.
    copy = os.path.join(home, os.path.basename(font))
    shutil.copyfile(font, copy)

    # -displayfd: the server takes the first free display and writes its number.
    reader, writer = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(writer), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                              pass_fds=[writer], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    with os.fdopen(reader) as numbers:
        display = numbers.readline().strip()
    if not display:
        sys.exit('Xvfb did not start')
    os.environ['DISPLAY'] = ':' + display
    os.environ['QT_QPA_PLATFORM'] = 'xcb'
    os.environ['KANVEL_EXIT_AFTER_FIRST_PAINT'] = '1'
    for variable in ['WAYLAND_DISPLAY', 'SESSION_MANAGER']:
        os.environ.pop(variable, None)

    commands = [('Kanvel', [os.path.join(build, 'kanvel'), copy])]
    if baseline:
        commands.append(('baseline', [os.path.join(baseline, 'kanvel'), copy]))
    results = procbench.best_of(commands, runs)
    procbench.report('start to the first character drawn, whole process on core %d, best of %d: %s'
                     % (core, runs, font), results, 'Kanvel', [name for name, _ in commands[1:]])
    best = results['Kanvel'][0] * 1e3
    print('  target %.0f ms: %s' % (TARGET_MS, 'met' if best <= TARGET_MS else 'missed by %.1f ms' % (best - TARGET_MS)))
finally:
    if server:
        server.terminate()
        server.wait()
    shutil.rmtree(home, ignore_errors=True)
