"""Every value and time the reader gives, against ddfinfo's CSV export of the
same dataset: datasets tarvex made, and datasets of every sample code written
through the dataset library with offset, scale, sensitivity and base."""

import math

import numpy as np
import pytest

import tarvex
from helpers import (ROOT, Channel, assert_frame_matches, assert_same_values, convert_days,
                     ddfinfo_csv, tarvex as run_tarvex, write_dataset)

nan, inf = math.nan, math.inf


@pytest.fixture(scope="module")
def tarvex_datasets(tmp_path_factory):
    """Datasets of the example archives and of generated days: gaps, CR LF
    line ends, two days in one file, a station file's factors."""
    folder = tmp_path_factory.mktemp("tarvex-datasets")
    for sub in ("work", "out"):
        (folder / sub).mkdir()
    run_tarvex(f"{ROOT}/examples/", f"{folder}/work/", f"{folder}/out/")
    made = sorted(str(p)[:-4] for p in (folder / "out").glob("*.ddf"))
    made += convert_days(folder / "generated", [
        ("QX317_20220301_0000", "2022-03-01", 1, ["--gaps", "0.01"]),
        ("QX317_20220302_0000", "2022-03-02", 2, ["--crlf"]),
        ("QX317_20220303_2day", "2022-03-03", 3, ["--days", "2", "--gaps", "0.0001"]),
    ])
    made += convert_days(folder / "station", [
        ("QX317_20220304_0000", "2022-03-04", 4, ["--gaps", "0.001"]),
    ], "--config", f"{ROOT}/examples/station.toml")
    return made


@pytest.mark.parametrize("which", range(7))
def test_tarvex_datasets_read_as_ddfinfo_reads_them(tarvex_datasets, which, tmp_path):
    name = tarvex_datasets[which]
    ds = tarvex.open_dataset(name)
    export = ddfinfo_csv(tmp_path, [name])
    assert export.status == 0, export.stderr
    assert np.array_equal(ds.times(), export.times)
    assert ds.length == len(export.times)
    assert ds.start == export.times[0]
    assert ds.sampling == np.timedelta64(1, "s")
    assert ds.channels == ["X", "Y", "Z", "T"]
    for k, channel in enumerate(ds.channels):
        assert_same_values(ds.values(channel), export.columns[k], "f4")
    assert_frame_matches(ds.to_pandas(), export, ["f4"] * 4)


# Datasets written through the dataset library: one channel of each code per
# row, each with its own offset (so the channels end at different indices and
# the dataset's length is the longest), scale, sensitivity and base, and
# values on and around every edge of the stored range.
EDGES_U2 = [0, -0.5, 0.5, -32767.5, -32768, 32767, 32767.5, 1, -1, nan, inf, -inf, 1e30,
            -1e30, 1.4e38, 1.6e38, 2e38]
LIBRARY_DATASETS = [
    ("plain factors", "24.03.2023 13:05:07", "1s", [
        Channel("u2", 0, 1, 1, 0, "A", "nT", EDGES_U2),
        Channel("u3", 3, 1, 1, 0, "B", "nT",
                [0, 8388607, -8388607.5, 8388606.5, 8388607.5, -1, 1, nan, inf, 2e38]),
        Channel("u4", 1, 1, 1, 0, "C", "", [0, 2147483647, -2147483647.5, 2147483646.5,
                                            2147483647.5, -2147483648, nan, -inf, 12345.6]),
        Channel("f4", 2, 1, 1, 0, "D", "degC",
                [1.0, 2e38, 5.0, 1e38, 1.0000001e38, 1.2e38, -3e38, -inf, inf, nan,
                 1e-45, -0.0, 3.4028235e38]),
    ]),
    ("scale, sensitivity and base", "01.01.2022 00:00:00", "1s", [
        Channel("u2", 5, 0.01, 2.0, 1000.0, "X", "nT",
                [1000, 999.99, 1000.01, 1000.015, 1327.66, 1327.68, 344.66, 344.64, nan]),
        Channel("u3", 0, 0.001, 0.5, -20.5, "Y", "nT",
                [-20.5, -20.4995, 0, 2076.65, 2076.66, -2117.6, -2117.7, 1e6, nan]),
        Channel("u4", 7, 1e-3, 1e-2, 5e4, "Z", "nT",
                [5e4, 5e4 + 1e-5, 5e4 - 1e-5, 7e4, 3e4, 1e9, -1e9, nan]),
        Channel("f4", 0, 2.0, 1.0, 1.0, "F", "nT",
                [1.0, 2e38, 5.0, 1.2e38, 2.5e38, -2e38, 21.7, nan, -inf]),
    ]),
    # A tiny scale: the marker times the factors would read as a valid
    # value, so it has to be told apart as a marker.
    ("tiny scale", "28.02.2024 23:59:59", "1s", [
        Channel("f4", 0, 1e-30, 1.0, 0.0, "small", "T", [1e-30, nan, 1e8, -1e8, 1.1e8, 0]),
        Channel("u2", 0, 1e-20, 3.0, 0.0, "fine", "T", [1e-20, 3e-20, nan, -9.8e-16]),
    ]),
    # A base near the validity threshold: values that are stored but read
    # back at or above it are undefined.
    ("base near the threshold", "31.12.1999 23:00:00", "1h", [
        Channel("u2", 0, 1e33, 1.0, 1.400005e38, "high", "",
                [1.400005e38, 1.49e38, 1.5e38, 1.3e38]),
        Channel("f4", 1, -1.0, 1.0, 0.0, "negative scale", "", [5.0, -5.0, nan, 1e38, -1e38]),
    ]),
    ("zero scale", "01.03.2022 00:00:00", "1s", [
        Channel("u2", 0, 0.0, 1.0, 7.0, "u2 zero", "", [0, 1, nan]),
        Channel("f4", 0, 0.0, 1.0, 7.0, "f4 zero", "", [0, 1, -1, nan]),
    ]),
    ("half-second grid", "24.03.2023 13:05:07.25", "0.5s", [
        Channel("u2", 0, 0.5, 1.0, 0.0, "a", "", list(range(-5, 5))),
        Channel("f4", 4, 1.0, 1.0, 0.0, "b", "", [0.25, 0.5, nan, 0.75]),
    ]),
    ("microsecond grid", "24.03.2023 13:05:07.000001", "1.000003s", [
        Channel("f4", 0, 1.0, 1.0, 0.0, "a", "", [1, 2, 3]),
    ]),
    ("a minute apart", "24.03.2023 13:05:00", "1m", [
        Channel("u3", 2, 1.0, 1.0, 0.0, "a", "", [1, 2, nan, 4]),
    ]),
]


@pytest.mark.parametrize("what, date, sampling, channels", LIBRARY_DATASETS,
                         ids=[row[0] for row in LIBRARY_DATASETS])
def test_every_sample_code_reads_as_ddfinfo_reads_it(what, date, sampling, channels, tmp_path):
    name = write_dataset(tmp_path / "lib", date, sampling, channels)
    export = ddfinfo_csv(tmp_path, [name])
    assert export.status == 0, export.stderr
    ds = tarvex.open_dataset(name + ".ddf")
    assert ds.channels == [c.name for c in channels]
    assert ds.units == {c.name: c.unit for c in channels}
    assert ds.length == max(c.offset + len(c.values) for c in channels)
    assert np.array_equal(ds.times(), export.times)
    for k, c in enumerate(channels):
        values = ds.values(c.name)
        assert values.dtype == np.float64
        assert np.isnan(values[:c.offset]).all()  # before the channel's offset
        assert np.isnan(values[c.offset + len(c.values):]).all()  # after its end
        assert_same_values(values, export.columns[k], c.code)
    assert_frame_matches(ds.to_pandas(), export, [c.code for c in channels])


# A few values worked out by hand: the stored sample and what it stands for.
# u2: stored = round half up of (v - base) / (scale * sensitivity) + 32767.
HAND_WORKED = [
    # code, scale, sensitivity, base, written, read back
    ("u2", 0.01, 2.0, 1000.0, 1000.015, 1000.02),  # 0.75 steps round to 1: 1000 + 0.02
    ("u2", 0.01, 2.0, 1000.0, 999.985, 999.98),  # -0.75 steps round to -1
    ("u2", 1.0, 1.0, 0.0, -0.5, 0.0),  # half up: -0.5 steps is stored as 0 steps
    ("u2", 1.0, 1.0, 0.0, 32767.5, nan),  # one step past the largest sample: the marker
    ("u3", 1.0, 1.0, 0.0, -8388607.5, -8388607.0),  # the smallest stored value 0
    ("u4", 1.0, 1.0, 0.0, 2147483646.5, 2147483647.0),  # the largest defined value
    ("f4", 2.0, 1.0, 1.0, 1.2e38, float(np.float32(6e37)) * 2.0 + 1.0),
    ("f4", 1.0, 1.0, 0.0, 1.6e38, nan),  # not valid when written
]


@pytest.mark.parametrize("code, scale, sensitivity, base, written, expected", HAND_WORKED)
def test_hand_worked_values(code, scale, sensitivity, base, written, expected, tmp_path):
    name = write_dataset(tmp_path / "x", "01.01.2022 00:00:00", "1s",
                         [Channel(code, 0, scale, sensitivity, base, "v", "", [written])])
    got = tarvex.open_dataset(name).values("v")[0]
    assert got == pytest.approx(expected, rel=1e-12, nan_ok=True)


def test_header_values(tarvex_datasets):
    ds = tarvex.open_dataset(tarvex_datasets[-1])  # converted with the example station file
    assert (ds.site, ds.latitude, ds.longitude, ds.height) == \
        ("Korvel Observatory", 52.384, 21.116, 102.5)
    assert ds.comment.startswith("QX-317; X*50.19 Y*51.36 Z*56.53 from ")
    assert ds.units == {"X": "nT", "Y": "nT", "Z": "nT", "T": "degC"}
    plain = tarvex.open_dataset(tarvex_datasets[0])
    assert plain.height is None  # an empty number
    assert str(plain.start.dtype) == "datetime64[us]"
    assert str(plain.sampling.dtype) == "timedelta64[us]"
    with pytest.raises(KeyError, match="no channel 'W'"):
        plain.values("W")
