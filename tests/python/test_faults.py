"""Faults: each raises DatasetError naming the file, where ddfinfo names the
same file and ends with status 1; a data file longer than its header says is
read as ddfinfo reads it."""

import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import pytest

import tarvex
from helpers import (ROOT, Channel, assert_same_values, ddfinfo_csv, program,
                     write_dataset)

nan = math.nan


def dataset(folder):
    """X: four "f4" samples; Y: three "u3" samples from index 1."""
    return write_dataset(folder / "d", "01.01.2022 00:00:00", "1s", [
        Channel("f4", 0, 1.0, 1.0, 0.0, "X", "nT", [1, 2, nan, 4]),
        Channel("u3", 1, 0.5, 1.0, 3.0, "Y", "nT", [5, 6, 7]),
    ])


def replace_header(base, old, new):
    with open(base + ".ddf", "rb") as f:
        text = f.read()
    with open(base + ".ddf", "wb") as f:
        f.write(text.replace(old, new))


def cut(path, size):
    os.truncate(path, size)


def to_folder(path):
    os.remove(path)
    os.mkdir(path)


# what, the fault made on the dataset at base, the file named (header or data file 2)
FAULTS = [
    ("no header", lambda b: os.remove(b + ".ddf"), ".ddf"),
    ("a header that is a folder", lambda b: to_folder(b + ".ddf"), ".ddf"),
    ("a header cut short", lambda b: cut(b + ".ddf", 100), ".ddf"),
    ("no data file", lambda b: os.remove(b + ".2"), ".2"),
    ("a data file that is a folder", lambda b: to_folder(b + ".2"), ".2"),
    ("a data file a byte short", lambda b: cut(b + ".2", 8), ".2"),
    ("a data file a sample short", lambda b: cut(b + ".2", 6), ".2"),
    ("an empty data file", lambda b: cut(b + ".2", 0), ".2"),
    ("a channel of code txt with samples",
     lambda b: replace_header(b, b"code{u3}", b"code{txt}"), ".2"),
]


@pytest.mark.parametrize("what, fault, named", FAULTS, ids=[row[0] for row in FAULTS])
def test_faults_name_the_file(what, fault, named, tmp_path):
    base = dataset(tmp_path)
    fault(base)
    export = ddfinfo_csv(tmp_path, [base])
    assert export.status == 1
    assert (base + named if named != ".ddf" else base) in export.stderr
    with pytest.raises(tarvex.DatasetError) as e:
        tarvex.open_dataset(base).to_pandas()
    assert e.value.path == base + named
    assert str(e.value).startswith(f"{base}{named}: ")
    with pytest.raises(ValueError):  # DatasetError is a ValueError
        tarvex.read_series([base])


def test_longer_data_file_reads_as_ddfinfo_reads_it(tmp_path):
    base = dataset(tmp_path)
    with open(base + ".2", "ab") as f:
        f.write(b"\x01\x02\x03" * 5 + b"\xff")
    export = ddfinfo_csv(tmp_path, [base])
    assert export.status == 0, export.stderr
    ds = tarvex.open_dataset(base)
    assert ds.length == 4
    assert_same_values(ds.values("Y"), export.columns[1], "u3")


def test_channel_without_samples_needs_no_data_file(tmp_path):
    base = dataset(tmp_path)
    replace_header(base, b" length{3}", b" length{0}")
    replace_header(base, b"code{u3}", b"code{txt}")
    os.remove(base + ".2")
    export = ddfinfo_csv(tmp_path, [base])
    assert export.status == 0, export.stderr
    assert np.isnan(tarvex.open_dataset(base).values("Y")).all()


def run_python(code, **kw):
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env={"PYTHONPATH": str(ROOT / "python")}, **kw)


READ = "import sys, tarvex\n" \
       "try:\n" \
       "    tarvex.open_dataset(sys.argv[1]).to_pandas()\n" \
       "except tarvex.DatasetError as e:\n" \
       "    print(e.path); print(e.reason)\n"


@pytest.fixture
def open_folder():
    """A folder that an ordinary user may enter and write in."""
    folder = tempfile.mkdtemp(prefix="tarvex-python-")
    os.chmod(folder, 0o777)
    yield folder
    shutil.rmtree(folder)


@pytest.mark.parametrize("named", [".ddf", ".1"])
def test_files_without_read_permission(named, open_folder):
    base = dataset(pathlib.Path(open_folder))
    os.chmod(base + named, 0)
    # Root reads every file: the reading runs as an ordinary user.
    user = {"user": 65534, "group": 65534} if os.geteuid() == 0 else {}
    r = run_python(READ.replace("sys.argv[1]", repr(base)), **user)
    reason = ("the header file cannot be read" if named == ".ddf" else
              f"channel 1 (X) of {base}.ddf: the data file cannot be opened")
    assert r.stdout.splitlines() == [base + named, reason + ": Permission denied"], r.stderr
    theirs = subprocess.run([program("ddfinfo"), "--csv", f"{open_folder}/x.csv", base],
                            capture_output=True, text=True, **user)
    assert theirs.returncode == 1
    assert (base + named if named != ".ddf" else base) in theirs.stderr


@pytest.mark.parametrize("named", [".ddf", ".2"])
def test_pipe_is_refused_without_waiting(named, tmp_path):
    base = dataset(tmp_path)
    os.remove(base + named)
    os.mkfifo(base + named)
    r = run_python(READ.replace("sys.argv[1]", repr(base)), timeout=60)
    assert r.stdout.splitlines()[0] == base + named, r.stderr
    assert "not a regular file" in r.stdout
