"""A Python process that imported the module and then faults reports the fault
on its standard error stream and still ends as the fault would have ended it.

Each case runs in a child interpreter that finds the module as this one does
(installed, or through PYTHONPATH)."""
import os
import re
import resource
import signal
import struct
import subprocess
import sys

import pytest

import Quorin2

# Under the address sanitizer (its runtime preloaded into the interpreter) our
# handler passes a fault on to the sanitizer's, which ends the process with its
# failure exit instead of the signal.
SANITIZED = "libclang_rt.asan" in os.environ.get("LD_PRELOAD", "")

HEAD = (
    "Runtime:Win32SystemException\n"
    "There is an uncaught exception causing the thread to exit.\n"
)
MAIN_THREAD = "\nat location:Thread[,5,system]\n"

NULL_READ = "import ctypes\nctypes.string_at(0)\n"
# libc's div() divides in C: a real integer division by zero.
DIVIDE = "import ctypes\nctypes.CDLL(None).div(1, 0)\n"
# A C++ function called from C that throws: nothing catches it.
THROW = (
    "import ctypes, ctypes.util\n"
    "ctypes.CDLL(ctypes.util.find_library('stdc++'))._ZSt17__throw_bad_allocv()\n"
)
# repr of deeply nested lists recurses in C until the stack is used up.
OVERFLOW = (
    "import sys\n"
    "sys.setrecursionlimit(10**8)\n"
    "x = []\n"
    "for _ in range(10**6):\n"
    "    x = [x]\n"
    "repr(x)\n"
)


def run(code):
    env = {k: v for k, v in os.environ.items() if k != "PYTHONFAULTHANDLER"}
    if SANITIZED:
        # The sanitizer gives every thread an alternate signal stack sized
        # after the processor's signal frame, which may leave the report less
        # room than its symbol lookups need (its stack lines are then empty).
        # Without it the module gives the thread its own, as in any other
        # process, and the stack lines asserted on below do not depend on the
        # processor.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "use_sigaltstack=0"]))
    proc = subprocess.run(
        [sys.executable, "-c", code],
        capture_output=True,
        text=True,
        errors="replace",
        env=env,
        timeout=300,
        # No core files from the faulting children.
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)),
    )
    return proc.returncode, proc.stderr


def ended_by(returncode, sig):
    if SANITIZED and sig != signal.SIGABRT and returncode > 0:
        return True
    return returncode == -sig


def split_report(report, heading):
    """The stack lines (some may be empty) and the record after them, which
    starts with the code's heading after a blank line."""
    body = report.split(MAIN_THREAD, 1)[1]
    end = body.rindex("\n\n" + heading.split("\n", 1)[0] + "\n")
    return body[:end].split("\n"), body[end + 2 :]


def names(lines):
    return [line.split(" @ ", 1)[0] for line in lines]


def has_line_information(path):
    """Whether the ELF object has a .debug_line section."""
    with open(path, "rb") as f:
        header = f.read(64)
        shoff = struct.unpack_from("<Q", header, 0x28)[0]
        entsize, count, names_index = struct.unpack_from("<HHH", header, 0x3A)
        f.seek(shoff)
        table = f.read(entsize * count)
        sections = [struct.unpack_from("<II16xQQ", table, i * entsize) for i in range(count)]
        f.seek(sections[names_index][2])
        strings = f.read(sections[names_index][3])
    return any(strings[name:].split(b"\0", 1)[0] == b".debug_line" for name, *_ in sections)


@pytest.mark.parametrize(
    "code, sig, heading, frame, record",
    [
        (
            NULL_READ,
            signal.SIGSEGV,
            "EXCEPTION_ACCESS_VIOLATION:\nThe thread tried to read from or write to a virtual"
            " address for which it does not have the appropriate access.",
            "_PyEval_EvalFrameDefault",
            "This exception is a continuable exception\n"
            "Access violation while reading data at location: 0x0\n",
        ),
        (
            DIVIDE,
            signal.SIGFPE,
            "EXCEPTION_INT_DIVIDE_BY_ZERO:\nThe thread tried to divide an integer value by an"
            " integer divisor of zero.",
            "div",
            "This exception is a continuable exception\nException Parameters: \n",
        ),
        (
            THROW,
            signal.SIGABRT,
            "C++ EXCEPTION:\nA C++ exception was thrown and not caught.",
            "std::__throw_bad_alloc()",
            "at location: 0x0\nThis exception is a noncontinuable exception\n"
            "Exception type: std::bad_alloc\n",
        ),
        (
            OVERFLOW,
            signal.SIGSEGV,
            "EXCEPTION_STACK_OVERFLOW:\nThe thread used up its stack.",
            # The innermost frames of the recursion, named as the interpreter's
            # build exports them (Debian's keeps fewer names than a source build).
            ("PyObject_Repr", "Py_ReprEnter", "list_repr"),
            "This exception is a continuable exception\n",
        ),
    ],
    ids=["null read", "division by zero", "uncaught C++ exception", "stack overflow"],
)
def test_fault_is_reported_and_still_ends_the_process(code, sig, heading, frame, record):
    returncode, err = run("import Quorin2\n" + code)
    assert ended_by(returncode, sig), (returncode, err)
    start = err.find(HEAD + heading + MAIN_THREAD)
    assert start >= 0, err
    report = err[start:]
    lines, description = split_report(report, heading)
    frames = names(lines)
    assert any(f in frames for f in ((frame,) if isinstance(frame, str) else frame)), report
    assert len(lines) <= 255
    assert record in description, report


def test_module_frames_carry_source_lines_when_built_with_debug_information():
    if not has_line_information(Quorin2.__file__):
        pytest.skip("the module was built without debug information")
    # An uncaught exception is reported from inside the module's handler, so
    # the module's own frames head the stack.
    _, err = run("import Quorin2\n" + THROW)
    lines, _ = split_report(err[err.find(HEAD) :], "C++ EXCEPTION:")
    assert [line for line in lines if re.fullmatch(r".+ @ \d+ '[^']+\.cpp'", line)], err


@pytest.mark.parametrize("before_import", [True, False], ids=["enabled before import", "enabled after import"])
def test_python_fault_handler_still_reports(before_import):
    enable = "import faulthandler\nfaulthandler.enable()\n"
    code = (enable + "import Quorin2\n") if before_import else ("import Quorin2\n" + enable)
    returncode, err = run(code + NULL_READ)
    assert ended_by(returncode, signal.SIGSEGV), (returncode, err)
    assert "Fatal Python error: Segmentation fault" in err
    assert HEAD + "EXCEPTION_ACCESS_VIOLATION:\n" in err


def test_a_process_without_a_fault_ends_quietly():
    assert run("import Quorin2\n") == (0, "")
