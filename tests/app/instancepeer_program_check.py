"""A fake instance beside the real program: it publishes a registry block and a
socket as an instance does, sends the program frames that are malformed or out of
range, then answers the program's own questions with nonsense for a while.

    instancepeer_program_check.py RUNTIME_FOLDER PROGRAM_HANDLE SECONDS

RUNTIME_FOLDER is the program's private folder ($XDG_RUNTIME_DIR/kanvel), and
PROGRAM_HANDLE the window handle its block shows. Prints "sent N" once the frames
went, "ready" once it listens, and "asked N" for each question it answered; exits 0
two seconds after the first question it answered, or after SECONDS without one. Its
waits for the program are long enough for a loaded machine (the program may take
seconds to take a connection or to ask): bounds, not expectations.
"""

import fcntl
import os
import socket
import struct
import sys
import time

QUERY, PLACE, CHAR_SHOWN = 0x4D0, 0x4D1, 0x4C8
FAKE_HANDLE = 3999999
FAKE_BLOCK = 37


def frame(message, wparam, lparam):
    return struct.pack("<III", message, wparam & 0xFFFFFFFF, lparam & 0xFFFFFFFF)


def pack16(low, high):
    return (low & 0xFFFF) | ((high & 0xFFFF) << 16)


def send(path, data):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(60)
    s.connect(path)
    s.sendall(data)
    try:
        s.recv(64)   # the program closes the connection (or answers)
    except OSError:
        pass
    s.close()


def main():
    folder, program, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    target = os.path.join(folder, "KanvelWindow%d" % program)

    # The block: path field empty, the window handle at byte 520, locked while alive.
    block_path = os.path.join(folder, "KanvelOpenFileInfo%d" % FAKE_BLOCK)
    fd = os.open(block_path, os.O_RDWR | os.O_CREAT | os.O_TRUNC, 0o600)
    os.write(fd, bytes(520) + struct.pack("<I", FAKE_HANDLE))
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)

    bad = [
        b"\x00" * 5,                                   # too short
        b"\x00" * 13,                                  # too long
        frame(QUERY, 0, 0) + frame(QUERY, 0, 0),       # two frames on one connection
        frame(0x4D2, 0, 0),                            # unknown message
        frame(QUERY, 1, 0),                            # a question with stray values
        frame(PLACE, pack16(0, 0), pack16(0, 300)),    # no width
        frame(PLACE, pack16(0, 0), pack16(300, 0x8000)),   # beyond 16 bits
        frame(PLACE, pack16(20000, 20000), pack16(300, 300)),   # off every screen
        frame(PLACE, pack16(-30000, -30000), pack16(300, 300)),
        frame(CHAR_SHOWN, 0, 0x45000000 | 0x6F22),     # code kind 5
        frame(CHAR_SHOWN, 0, 0x43000000 | 0x110000),   # beyond U+10FFFF
        frame(CHAR_SHOWN, 0x1234, 0x43000000 | 0x6F22),   # not a variation selector
        frame(CHAR_SHOWN, 0, 0x53000000 | 0x6F22),     # a stray bit
        frame(0x0111, 57601, 0),                       # a command not taken from outside
    ]
    for data in bad:
        send(target, data)
    print("sent %d" % len(bad), flush=True)

    # Listening as the fake instance: every question gets a nonsense answer.
    listen_path = os.path.join(folder, "KanvelWindow%d" % FAKE_HANDLE)
    if os.path.exists(listen_path):
        os.unlink(listen_path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(listen_path)
    server.listen(8)
    server.settimeout(0.2)
    print("ready", flush=True)
    asked = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        conn.settimeout(30)
        try:
            if len(conn.recv(12)) == 12:
                asked += 1
                conn.sendall(struct.pack("<III", 0xFF, 0xFFFFFFFF, 0))   # flags and a size of nothing
                print("asked %d" % asked, flush=True)
                # A second question (the program asks each time it arranges) may
                # follow at once; then the fake instance has done its part.
                end = min(end, time.monotonic() + 2)
        except OSError:
            pass
        conn.close()
    server.close()
    os.unlink(listen_path)
    os.unlink(block_path)
    os.close(fd)
    return 0


if __name__ == "__main__":
    sys.exit(main())
