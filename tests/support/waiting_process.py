"""A process that is ready for a break: it takes SIGINT. A fixed delay before the signal is too
short where the program starts slowly (a sanitizer build on a busy machine takes most of a second
before main), and the signal would end it before its handler is there."""
import signal
import time


def wait_until_breaks_are_taken(p, timeout=20):
    """Returns once `p` (a Popen) takes SIGINT, or has ended; where /proc cannot tell, at once."""
    deadline = time.monotonic() + timeout
    while p.poll() is None and time.monotonic() < deadline:
        try:
            with open("/proc/%d/status" % p.pid) as f:
                fields = dict(line.split(":", 1) for line in f.read().splitlines() if ":" in line)
        except OSError:
            return
        # Caught by a handler, or held back for a signalfd.
        taken = int(fields.get("SigCgt", "0"), 16) | int(fields.get("SigBlk", "0"), 16)
        if taken >> (signal.SIGINT - 1) & 1:
            return
        time.sleep(0.01)
