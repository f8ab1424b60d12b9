"""A dataset opened for reading: its header values, times and channel values."""

import os
import re

import numpy as np

from . import clock, header, samples
from .errors import DatasetError

# A header's latitude, longitude or height that reads as a number.
NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def text(raw):
    """A header text as str (bytes that are not UTF-8 kept as surrogates)."""
    return raw.decode("utf-8", "surrogateescape")


def number(raw):
    """A header number: a float, None when empty, the text when it is no number."""
    t = text(raw)
    if not t:
        return None
    return float(t) if NUMBER.fullmatch(t) else t


def grid_end(path, start_us, sampling_us, length):
    """Checks that the times of a grid fit numpy's microsecond times."""
    last = start_us + max(length - 1, 0) * sampling_us
    if not -(2**63) < last < 2**63:
        raise DatasetError(path, "its times lie beyond the range of numpy.datetime64 "
                           "in microseconds")


class Dataset:
    """A dataset: a header "<base>.ddf" and one data file per channel.

    Header values: ``site``, ``latitude``, ``longitude``, ``height`` (a number,
    None when empty, the text itself when it is no number) and ``comment``;
    ``start`` (numpy.datetime64, microseconds, UTC) and ``sampling``
    (numpy.timedelta64, microseconds) place the samples; ``length`` counts
    them; ``channels`` names the channels in their order and ``units`` gives
    each name's unit (where names repeat, the first channel's). ``path`` is
    the header file.
    """

    def __init__(self, path):
        raw = os.fsencode(path)
        self.path = text(header.basename_of(raw) + header.EXT)  # the header file
        try:
            h = header.read(raw)
        except OSError as e:
            raise DatasetError(self.path, f"the header file cannot be read: {e.strerror}") from None
        except header.HeaderFault as e:
            raise DatasetError(self.path, str(e)) from None
        self._header = h
        self.site = text(h.site)
        self.latitude = number(h.latitude)
        self.longitude = number(h.longitude)
        self.height = number(h.height)
        self.comment = text(h.comment)
        self.start = clock.datetime64(h.date)
        self.sampling = clock.timedelta64(h.sampling)
        # A dataset whose channels all end before index 0 holds no sample.
        self.length = max(h.length, 0)
        self.channels = [text(c.name) for c in h.chans]
        self.units = {}
        for name, c in zip(self.channels, h.chans):
            self.units.setdefault(name, text(c.unit))
        grid_end(self.path, clock.unix_us(h.date), h.sampling, self.length)
        # Values read later find the data files whatever the working folder is
        # by then; every file they need is checked now, so that a broken
        # dataset fails here.
        folder = os.getcwdb()
        for k, c in enumerate(h.chans):
            c.path = os.path.join(folder, c.path)
            lo, hi = samples.stored_range(c, self.length)
            if lo < hi:
                self._sample_fault(k, samples.check, c, lo, hi)

    def __repr__(self):
        return (f"<tarvex.Dataset {self.path}: {self.start} + {self.length} x {self.sampling}, "
                f"channels {', '.join(self.channels)}>")

    def times(self):
        """The time of every sample: numpy datetime64[us], UTC."""
        return self.start + np.arange(self.length, dtype=np.int64) * self.sampling

    def values(self, name):
        """The values of the (first) channel of that name: float64, NaN where a
        sample is undefined."""
        return self.read(self._channel(name))

    def to_pandas(self):
        """A pandas DataFrame: a UTC DatetimeIndex named "time" and one float64
        column per channel, in channel order."""
        from . import frames

        table = np.empty((len(self.channels), self.length))
        for k in range(len(self.channels)):
            self.read(k, table[k])
        return frames.frame(table, clock.unix_us(self._header.date), self._header.sampling,
                            self.channels, self.path)

    # ---------------------------------------------------------------- inside the package

    def _channel(self, name):
        try:
            return self.channels.index(name)
        except ValueError:
            raise KeyError(f"{self.path} has no channel {name!r}; its channels are "
                           f"{', '.join(self.channels)}") from None

    def units_of(self, k):
        """The unit of channel k (by position)."""
        return text(self._header.chans[k].unit)

    def read(self, k, out=None):
        """The values of channel k (by position) over the whole dataset, into
        out when given."""
        if out is None:
            out = np.empty(self.length)
        out.fill(np.nan)
        lo, hi = samples.stored_range(self._header.chans[k], self.length)
        if lo < hi:
            self.read_stored(k, lo, hi, out[lo:hi])
        return out

    def read_stored(self, k, lo, hi, out=None):
        """The values of channel k at the indices lo .. hi - 1, which its data
        file holds."""
        if out is None:
            out = np.empty(hi - lo)
        self._sample_fault(k, samples.read, self._header.chans[k], lo, out)
        return out

    def _sample_fault(self, k, action, *args):
        """action(*args); its SampleFault as a DatasetError naming the data file."""
        try:
            action(*args)
        except samples.SampleFault as e:
            c = self._header.chans[k]
            raise DatasetError(text(e.path), f"channel {c.channel} ({text(c.name)}) of "
                               f"{self.path}: {e.reason}") from None


def open_dataset(path):
    """Opens the dataset at path: its base name or its header file "NAME.ddf".
    Raises DatasetError when the header cannot be read or is refused, or a
    data file cannot be opened or is shorter than the header says."""
    return Dataset(path)
