"""What the Python tests share: the built programs, datasets made with them,
and ddfinfo's CSV export as the oracle of every value and time."""

import os
import pathlib
import subprocess
import zipfile
from dataclasses import dataclass

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2]
BIN = pathlib.Path(os.environ.get("TARVEX_BIN_DIR", ROOT / "build" / "bin"))


def program(name):
    path = BIN / name
    if not path.is_file():
        raise RuntimeError(f"{path} is missing: build the project (cmake --build build) "
                           f"or set TARVEX_BIN_DIR to the folder of the built programs")
    return str(path)


def run(*args, **kw):
    """Runs a program; its status and output (text)."""
    return subprocess.run([str(a) for a in args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, errors="surrogateescape", **kw)


def tarvex(*args):
    """A tarvex run that must succeed."""
    r = run(program("tarvex"), *args)
    assert r.returncode == 0, r.stderr
    return r


def instrument_day(path, start, seed, *options):
    """An instrument CSV file made by gen_qx."""
    r = run(program("gen_qx"), "--start", start, "--seed", seed, *options, "-o", path)
    assert r.returncode == 0, r.stderr


def archive(csv, zip_path):
    """A ZIP archive holding csv as its member f.csv, as the instrument writes it."""
    with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(csv, "f.csv")


def convert_days(folder, days, *options):
    """Datasets of generated days: days is a list of (name, start, seed, gen_qx
    options); the datasets land in folder/out. Returns their base names."""
    for sub in ("in", "work", "out"):
        (folder / sub).mkdir(parents=True, exist_ok=True)
    for name, start, seed, extra in days:
        instrument_day(folder / "work" / f"{name}.csv", start, seed, *extra)
    tarvex(*options, f"{folder}/in/", f"{folder}/work/", f"{folder}/out/")
    return [str(folder / "out" / name) for name, *_ in days]


@dataclass
class Channel:
    code: str  # u2, u3, u4 or f4
    offset: int
    scale: float
    sensitivity: float
    base: float
    name: str
    unit: str
    values: list  # written after the offset; floats, nan and inf included


def write_dataset(base, date, sampling, channels):
    """A dataset written through the dataset library by write_dataset."""
    specs = [f"{c.code},{c.offset},{c.scale!r},{c.sensitivity!r},{c.base!r},{c.name},{c.unit}"
             for c in channels]
    lines = "".join(" ".join(repr(float(v)) for v in c.values) + "\n" for c in channels)
    r = subprocess.run([program("write_dataset"), str(base), date, sampling, *specs],
                       input=lines, capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return str(base)


@dataclass
class Export:
    """ddfinfo's CSV export of datasets."""

    status: int
    stderr: str
    titles: list  # "time", then a label per channel
    times: np.ndarray  # datetime64[us]
    columns: list  # per channel, the value texts ("" where undefined)


def ddfinfo_csv(folder, datasets):
    """ddfinfo --csv of the datasets into a file of folder."""
    target = pathlib.Path(folder) / "ddfinfo-export.csv"
    if target.exists():
        target.unlink()
    r = run(program("ddfinfo"), "--csv", target, *datasets)
    if not target.exists():
        return Export(r.returncode, r.stderr, [], np.array([], "datetime64[us]"), [])
    lines = target.read_text().splitlines()
    titles = lines[0].split(",")
    rows = [line.split(",") for line in lines[1:]]
    times = np.array([row[0].replace(" ", "T") for row in rows], dtype="datetime64[us]")
    columns = [[row[k] for row in rows] for k in range(1, len(titles))]
    return Export(r.returncode, r.stderr, titles, times, columns)


def assert_same_values(values, texts, code):
    """values (float64, NaN where undefined) are those whose texts ddfinfo
    wrote: "" for undefined; for an "f4" channel the shortest text of the
    single-precision value, else ten significant digits."""
    values = np.asarray(values)
    defined = np.array([t != "" for t in texts], dtype=bool)
    assert len(values) == len(texts)
    bad = np.flatnonzero(np.isnan(values) == defined)
    assert bad.size == 0, f"defined differently at {bad[:10]}: {values[bad[:10]]} / " \
                          f"{[texts[i] for i in bad[:10]]}"
    shown = [t for t in texts if t]
    if code == "f4":
        with np.errstate(over="ignore"):
            ours = values[defined].astype(np.float32)
        theirs = np.array([float(t) for t in shown], dtype=np.float32)
        bad = np.flatnonzero(ours != theirs)
        assert bad.size == 0, f"{ours[bad[:10]]} / {theirs[bad[:10]]}"
    else:
        ours = ["%.10g" % v for v in values[defined]]
        bad = [i for i, (a, b) in enumerate(zip(ours, shown)) if a != b]
        assert not bad, [(ours[i], shown[i]) for i in bad[:10]]


def assert_frame_matches(frame, export, codes):
    """A frame of read_series or to_pandas holds what ddfinfo exported."""
    assert export.status == 0, export.stderr
    assert frame.index.name == "time"
    assert str(frame.index.tz) == "UTC"
    assert list(frame.dtypes) == [np.float64] * len(codes)
    assert np.array_equal(frame.index.tz_localize(None).values.astype("datetime64[us]"),
                          export.times)
    assert [c for c in frame.columns] == [t.split(" [")[0] for t in export.titles[1:]]
    for k, code in enumerate(codes):
        assert_same_values(frame.iloc[:, k].to_numpy(), export.columns[k], code)
