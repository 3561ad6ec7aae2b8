"""The module in a long-lived host: many conversions that start threads, and fork."""
import ctypes
import os
import random
import signal
import threading
import traceback

import pytest

import Quorin2
from stored_bytes import message, signed


def several_processors():
    return not hasattr(os, "sched_getaffinity") or len(os.sched_getaffinity(0)) > 1


def under_sanitizer():
    with open("/proc/self/maps") as maps:
        return "libclang_rt." in maps.read()


def document(items, seed):
    # Values that deflate only so far, so that sizes stay predictable.
    rnd = random.Random(seed)
    body = b"".join(b'<item index="%d" code="%x">value %d</item>' % (i, rnd.getrandbits(32), i) for i in range(items))
    return b"<list>" + body + b"</list>"


# Large enough that, where the process may use several processors, the text
# is parsed ahead and deflated on worker threads, and the deflated form is
# inflated on one.
TEXT = document(1350, 1)


@pytest.fixture(scope="module")
def deflated():
    return Quorin2.ToBinary(document(3300, 2))


def test_the_documents_are_large_enough_for_the_workers(deflated):
    assert len(TEXT) > 64 * 1024
    assert len(deflated) > 32 * 1024


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                "arena ordblks smblks hblks hblkhd usmblks fsmblks uordblks fordblks keepcost".split()]


def heap_reader():
    """A function that reads the bytes of the C library's heap in use, itself allocating nothing."""
    libc = ctypes.CDLL(None)
    if not hasattr(libc, "mallinfo2"):
        pytest.skip("no mallinfo2 in this C library")
    libc.mallinfo2.restype = MallInfo2
    return lambda: libc.mallinfo2().uordblks


@pytest.mark.skipif(not several_processors(), reason="one processor: no worker thread starts")
@pytest.mark.skipif(under_sanitizer(), reason="the heap is the sanitizer's, not the C library's")
def test_conversions_that_start_workers_leave_nothing_behind(deflated):
    def call(n):
        for _ in range(n // 2):
            Quorin2.ToBinary(TEXT)
            Quorin2.FromBinary(deflated)

    heap_in_use = heap_reader()
    call(300)
    # Caches of the module, the interpreter and the C library may still take
    # a few kilobytes now and then for a while; what grows per call grows in
    # every window.
    calls = 1500
    grown = []
    while len(grown) < 2 and (not grown or grown[-1] >= 8):
        before = heap_in_use()
        call(calls)
        grown.append((heap_in_use() - before) / calls)
    assert grown[-1] < 8, grown


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no fork here")
def test_a_child_forked_from_another_thread_converts_and_renders(deflated):
    binary = Quorin2.ToBinary(TEXT)
    text = Quorin2.FromBinary(deflated)
    back = Quorin2.FromBinary(binary)
    nested = message(0, "%^n^% of %^m^%", [("n", signed(3)), ("m", message(0, "%^k^%!", [("k", signed(5))]))])
    statuses = []

    def fork_and_wait():
        pid = os.fork()
        if pid == 0:
            code = 2
            try:
                signal.alarm(600)  # a child that hangs ends all the same
                same = [Quorin2.ToBinary(TEXT) == binary, Quorin2.FromBinary(deflated) == text,
                        Quorin2.ToBinary(text) == deflated, Quorin2.FromBinary(binary) == back,
                        Quorin2.TrMsgSubstitute(nested) == "3 of 5!"]
                print("child:", same, flush=True)
                code = 0 if all(same) else 1
            except BaseException:
                traceback.print_exc()
            finally:
                os._exit(code)
        statuses.append(os.waitpid(pid, 0)[1])

    worker = threading.Thread(target=fork_and_wait)
    worker.start()
    worker.join()
    assert os.waitstatus_to_exitcode(statuses[0]) == 0
    # The parent goes on as before.
    assert Quorin2.ToBinary(TEXT) == binary
