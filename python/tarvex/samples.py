"""The channel data files: headerless arrays of little-endian samples, read
through a memory map and turned into physical values as the dataset library
turns them.

An integer sample s stands for (s - mid) * (scale * sensitivity) + base, an
"f4" sample f for f * (scale * sensitivity) + base, all in double precision.
The code's marker, and every value that is not below the validity threshold
(NaN included), is undefined: NaN here.
"""

import mmap
import os
import stat
from dataclasses import dataclass

import numpy as np


@dataclass(frozen=True)
class Code:
    dtype: str  # numpy type of one stored sample ("u3": three bytes)
    width: int  # bytes per sample
    mid: float  # the stored value of the mid-scale, which stands for base
    marker: int  # the stored bits of an undefined sample


CODES = {
    b"u2": Code("<u2", 2, 32767.0, 0xFFFF),
    b"u3": Code("u1", 3, 8388607.0, 0xFFFFFF),
    b"u4": Code("<u4", 4, 2147483647.0, 0xFFFFFFFF),
    b"f4": Code("<f4", 4, 0.0, 0x7F167699),  # 2.0e38 in single precision
}
# A value is defined only below this: 1.5e38 in single precision, widened.
VALID_BELOW = float(np.float32(1.5e38))


class SampleFault(Exception):
    """A data file that cannot be read as its header describes it."""

    def __init__(self, path, reason):
        super().__init__(reason)
        self.path = path
        self.reason = reason


def stored_range(chan, length):
    """The dataset indices [lo, hi) of 0..length that the channel's data file holds."""
    return max(0, chan.offset), min(length, chan.offset + chan.length)


def _open(chan, lo, hi):
    """Opens the data file that holds the dataset indices lo .. hi - 1 of
    the channel: its descriptor, the code, and the bytes from the file's
    start to the end of those samples. Raises SampleFault where it cannot."""
    code = CODES.get(chan.code)
    if code is None:
        raise SampleFault(chan.path, f"the sample code {chan.code.decode()} cannot be read")
    need = (hi - chan.offset) * code.width
    try:
        fd = os.open(chan.path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as e:
        raise SampleFault(chan.path, f"the data file cannot be opened: {e.strerror}") from None
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            raise SampleFault(chan.path, "the data file is not a regular file")
        if st.st_size < need:
            raise SampleFault(chan.path, f"the data file is shorter than the header says: "
                              f"{st.st_size} bytes, {need} needed")
    except BaseException:
        os.close(fd)
        raise
    return fd, code, need


def check(chan, lo, hi):
    """Raises SampleFault unless the data file holds the indices lo .. hi - 1."""
    os.close(_open(chan, lo, hi)[0])


def read(chan, lo, out):
    """Writes the values of the dataset indices lo .. lo + len(out) - 1, all
    inside the channel's stored stretch, into the float64 array out."""
    count = len(out)
    if count == 0:
        return
    fd, code, need = _open(chan, lo, lo + count)
    try:
        mapped = mmap.mmap(fd, need, access=mmap.ACCESS_READ)
    except OSError as e:
        raise SampleFault(chan.path, f"the data file cannot be read: {e.strerror}") from None
    finally:
        os.close(fd)
    first = (lo - chan.offset) * code.width  # bytes before the first sample read
    _convert(mapped, first, count, code, chan.scale * chan.sensitivity, chan.base, out)
    # The views of the map ended with _convert; the map goes with its last reference.
    del mapped


def _convert(mapped, first, count, code, factor, base, out):
    if code.width == 3:
        b = np.frombuffer(mapped, np.uint8, count * 3, first).reshape(count, 3)
        stored = b[:, 0].astype(np.uint32)
        stored |= b[:, 1].astype(np.uint32) << 8
        stored |= b[:, 2].astype(np.uint32) << 16
        undefined = stored == code.marker
    else:
        stored = np.frombuffer(mapped, code.dtype, count, first)
        bits = stored.view("<u4") if code.dtype == "<f4" else stored
        undefined = bits == code.marker
    out[:] = stored
    # Infinite and NaN results are what they are: undefined below.
    with np.errstate(invalid="ignore", over="ignore"):
        if code.mid:
            out -= code.mid
        out *= factor
        out += base
    undefined |= ~(out < VALID_BELOW)
    out[undefined] = np.nan
