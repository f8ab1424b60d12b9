"""read_series against ddfinfo's joined CSV export: the same values and times
where ddfinfo joins the datasets, DatasetError naming the same dataset where
it refuses them."""

import math

import pytest

import tarvex
from helpers import Channel, assert_frame_matches, convert_days, ddfinfo_csv, write_dataset

nan = math.nan


def test_consecutive_days_of_tarvex(tmp_path):
    days = convert_days(tmp_path, [
        (f"QX317_202203{d:02d}_0000", f"2022-03-{d:02d}", d, ["--gaps", "0.002"])
        for d in (1, 2, 3)])
    export = ddfinfo_csv(tmp_path, days)
    assert_frame_matches(tarvex.read_series(days), export, ["f4"] * 4)
    assert len(export.times) == 3 * 86400


def one_channel(code, unit, values, offset=0):
    return [Channel(code, offset, 1.0, 1.0, 0.0, "X", unit, values)]


# Datasets of one channel X [nT] that overlap, leave gaps between them and
# come in any order: (start, sampling, code, offset, values) each.
JOINS = [
    ("a later defined value wins, an undefined one never hides", [
        ("01.01.2022 00:00:00", "1s", "f4", 0, [1, nan, 3, 4, nan, 6]),
        ("01.01.2022 00:00:02", "1s", "f4", 0, [30, nan, 50, nan, 70]),
    ]),
    ("the same two given the other way round", [
        ("01.01.2022 00:00:02", "1s", "f4", 0, [30, nan, 50, nan, 70]),
        ("01.01.2022 00:00:00", "1s", "f4", 0, [1, nan, 3, 4, nan, 6]),
    ]),
    ("three over one another, a gap before the last", [
        ("01.01.2022 00:00:00", "1s", "f4", 0, [1, 2, 3, 4, 5, 6, 7, 8]),
        ("01.01.2022 00:00:01", "1s", "f4", 0, [nan, 20, nan, 40]),
        ("01.01.2022 00:00:03", "1s", "f4", 1, [300, nan, 500]),
        ("01.01.2022 00:00:12", "1s", "f4", 0, [1000, 2000]),
    ]),
    ("channels of other codes under the first's", [
        ("01.01.2022 00:00:00", "1s", "u2", 0, [1, 2, nan, 4]),
        ("01.01.2022 00:00:02", "1s", "f4", 0, [3.25, nan, 5.5]),
        ("01.01.2022 00:00:01", "1s", "u4", 2, [-7, 8]),
    ]),
    ("half-second grids", [
        ("24.03.2023 13:05:07.25", "0.5s", "f4", 0, [1, 2, 3]),
        ("24.03.2023 13:05:06.25", "0.5s", "f4", 0, [10, nan, 30]),
    ]),
]


@pytest.mark.parametrize("what, datasets", JOINS, ids=[row[0] for row in JOINS])
def test_joins_as_ddfinfo_joins(what, datasets, tmp_path):
    names = [write_dataset(tmp_path / f"d{i}", start, sampling, one_channel(code, "nT", values,
                                                                          offset))
             for i, (start, sampling, code, offset, values) in enumerate(datasets)]
    export = ddfinfo_csv(tmp_path, names)
    assert_frame_matches(tarvex.read_series(names), export, [datasets[0][2]])


def with_channels(*channels):
    return [Channel("f4", 0, 1.0, 1.0, 0.0, name, unit, [1, 2]) for name, unit in channels]


# A first dataset X [nT], Y [nT] at 00:00:00 every second, then one that
# does not fit: (start, sampling, channels).
REFUSALS = [
    ("another sampling", ("01.01.2022 00:00:02", "2s", with_channels(("X", "nT"), ("Y", "nT")))),
    ("another channel name",
     ("01.01.2022 00:00:02", "1s", with_channels(("X", "nT"), ("Z", "nT")))),
    ("another unit", ("01.01.2022 00:00:02", "1s", with_channels(("X", "nT"), ("Y", "pT")))),
    ("channels in another order",
     ("01.01.2022 00:00:02", "1s", with_channels(("Y", "nT"), ("X", "nT")))),
    ("one channel fewer", ("01.01.2022 00:00:02", "1s", with_channels(("X", "nT")))),
    ("a grid that does not line up",
     ("01.01.2022 00:00:02.5", "1s", with_channels(("X", "nT"), ("Y", "nT")))),
    ("a dataset without header", None),
]


@pytest.mark.parametrize("what, misfit", REFUSALS, ids=[row[0] for row in REFUSALS])
def test_refuses_what_ddfinfo_refuses(what, misfit, tmp_path):
    first = write_dataset(tmp_path / "first", "01.01.2022 00:00:00", "1s",
                          with_channels(("X", "nT"), ("Y", "nT")))
    other = str(tmp_path / "other")
    if misfit:
        write_dataset(other, *misfit)
    names = [first, first, other]
    export = ddfinfo_csv(tmp_path, names)
    assert export.status == 1 and not export.titles
    named = export.stderr.split(": ")[1]
    assert named == other
    with pytest.raises(tarvex.DatasetError) as e:
        tarvex.read_series(names)
    assert e.value.path in (other, other + ".ddf")
    assert str(e.value).startswith(e.value.path + ": ")


def test_no_dataset():
    with pytest.raises(tarvex.DatasetError, match="no dataset"):
        tarvex.read_series([])
