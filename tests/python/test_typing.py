"""The type stub: it ships with the module, says what the module does, and type checkers read it."""
import ast
import os
import pathlib
import re
import subprocess
import sys

import pytest

import Quorin2

MODULE_DIR = pathlib.Path(Quorin2.__file__).resolve().parent
STUB = MODULE_DIR / "Quorin2.pyi"
USAGE = pathlib.Path(__file__).resolve().parent / "typed_usage"

# One valid argument for each function, so the stub's return types can be checked against real results.
SAMPLES = {
    "FromBinary": "<a/>",
    "ToBinary": "<a/>",
    "TrMsgSubstitute": "\x04\x03\x13",   # a plain message: id 0, empty text
    "TrStrSubstitute": "\x03\x13",       # id 0, empty text
}


def test_stub_ships_beside_the_module_and_as_a_stub_package():
    # The installed layout and the build tree's are the same, so this holds for either.
    stub = STUB.read_bytes()
    assert (MODULE_DIR / "Quorin2-stubs" / "__init__.pyi").read_bytes() == stub
    assert (MODULE_DIR / "Quorin2-stubs" / "py.typed").is_file()


def test_stub_matches_the_module():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    assert all(isinstance(node, ast.FunctionDef) for node in tree.body)
    functions = {node.name: node for node in tree.body}
    public = sorted(name for name in dir(Quorin2) if not name.startswith("__"))
    assert sorted(functions) == public == sorted(SAMPLES)
    for name, node in functions.items():
        function = getattr(Quorin2, name)
        assert ast.get_docstring(node, clean=False) == function.__doc__
        # One positional-only parameter, as the C functions take.
        arguments = node.args
        assert len(arguments.posonlyargs) == 1
        assert not (arguments.args or arguments.kwonlyargs or arguments.vararg or arguments.kwarg)
        assert ast.unparse(arguments.posonlyargs[0].annotation) == "bytes | str"
        returns = ast.unparse(node.returns)
        for argument in (SAMPLES[name], SAMPLES[name].encode("ascii")):
            assert type(function(argument)).__name__ == returns


def run_mypy(path, tmp_path):
    # The checker finds the stub as a user's would: the stub package beside the
    # module, in site-packages or on PYTHONPATH. A preloaded sanitizer runtime
    # is for the module, not for the checker.
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "MYPYPATH")}
    command = [sys.executable, "-m", "mypy", "--strict", "--strict-bytes", "--no-error-summary",
               "--show-error-codes", "--cache-dir", str(tmp_path / "cache"), str(path)]
    return subprocess.run(command, cwd=tmp_path, env=env, capture_output=True, text=True)


def test_type_checker_accepts_correct_calls(tmp_path):
    pytest.importorskip("mypy")
    result = run_mypy(USAGE / "accepted.py", tmp_path)
    assert (result.returncode, result.stdout, result.stderr) == (0, "", "")


def test_type_checker_rejects_what_the_module_refuses(tmp_path):
    pytest.importorskip("mypy")
    path = USAGE / "rejected.py"
    expected = {(number, code)
                for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1)
                for code in re.findall(r"# expect: ([\w-]+)", line)}
    result = run_mypy(path, tmp_path)
    assert result.returncode == 1, result.stdout + result.stderr
    reported = {(int(number), code)
                for number, code in re.findall(r"^[^:\n]+:(\d+): error: .*\[([\w-]+)\]$", result.stdout, re.M)}
    assert reported == expected, result.stdout
