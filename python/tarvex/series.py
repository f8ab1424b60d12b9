"""Several datasets joined into one series, as ddfinfo joins them.

The datasets must share the sampling and the channel names and units, in the
same order, and their grids must line up (starts a whole number of samplings
apart). The series runs from the earliest start to the latest end; where
datasets overlap, the defined value of the dataset given later wins, and an
undefined one never hides a defined one.
"""

import numpy as np

from . import clock, samples
from .dataset import Dataset, grid_end
from .errors import DatasetError


def _seconds(us):
    return f"{us / 1e6:g}s"


def _label(name, unit):
    return f"{name} [{unit}]" if unit else name


def _misfit(first, d):
    """Why dataset d does not continue the series of the first dataset, or None."""
    step = first._header.sampling
    if d._header.sampling != step:
        return (f"its sampling {_seconds(d._header.sampling)} differs from "
                f"the first dataset's {_seconds(step)}")
    ours, theirs = d._header.chans, first._header.chans
    if len(ours) != len(theirs):
        return f"it has {len(ours)} channels, the first dataset {len(theirs)}"
    for k, (c, f) in enumerate(zip(ours, theirs)):
        if c.name != f.name or c.unit != f.unit:
            return (f"its channel {k + 1} is \"{_label(d.channels[k], d.units_of(k))}\", "
                    f"the first dataset's \"{_label(first.channels[k], first.units_of(k))}\"")
    if (d._header.date - first._header.date) % step:
        return (f"its grid does not line up with the first dataset's: its start {d.start} "
                f"is not a whole number of samplings from {first.start}")
    return None


def read_series(paths):
    """A pandas DataFrame of the datasets at paths (base names or header
    files) joined into one series: a UTC DatetimeIndex named "time" and one
    float64 column per channel, named as in the first dataset. Raises
    DatasetError, naming the dataset, when one cannot be read or does not fit."""
    from . import frames

    paths = list(paths)
    if not paths:
        raise DatasetError("read_series", "no dataset given")
    sets, offsets = [], []
    for path in paths:
        d = Dataset(path)
        if sets:
            why = _misfit(sets[0], d)
            if why:
                raise DatasetError(path, why)
        sets.append(d)
        offsets.append((d._header.date - sets[0]._header.date) // d._header.sampling)
    lowest = min(0, min(offsets))
    end = max(0, max(o + d._header.length for o, d in zip(offsets, sets)))
    first = sets[0]
    step = first._header.sampling
    start_us = clock.unix_us(first._header.date) + lowest * step
    grid_end(first.path, start_us, step, end - lowest)

    table = np.full((len(first.channels), end - lowest), np.nan)
    covered = []  # the series indices [from, to) of the datasets before
    for o, d in zip(offsets, sets):
        at = o - lowest  # series index of the dataset's index 0
        alone = not any(f < at + d.length and at < t for f, t in covered)
        covered.append((at, at + d.length))
        for k in range(len(d.channels)):
            lo, hi = samples.stored_range(d._header.chans[k], d.length)
            if lo >= hi:
                continue
            target = table[k, at + lo:at + hi]
            if alone:  # nothing to keep: the values go straight into the table
                d.read_stored(k, lo, hi, target)
            else:
                values = d.read_stored(k, lo, hi)
                np.copyto(target, values, where=~np.isnan(values))
    return frames.frame(table, start_us, step, first.channels, first.path)
