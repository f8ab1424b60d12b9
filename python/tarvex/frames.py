"""pandas frames of values on a grid; the one place that imports pandas."""

import numpy as np
import pandas as pd

from .errors import DatasetError

NS_PER_US = 1000


def frame(table, start_us, step_us, names, path):
    """A DataFrame of the rows of table (one per channel, float64), the
    column of row k named names[k], indexed by the UTC times start_us + i *
    step_us (microseconds since 1970) in a DatetimeIndex named "time". The
    table's memory becomes the frame's: nothing is copied."""
    length = table.shape[1]
    first = start_us * NS_PER_US
    step = step_us * NS_PER_US
    last = first + max(length - 1, 0) * step
    if not (pd.Timestamp.min.value <= first <= pd.Timestamp.max.value
            and pd.Timestamp.min.value <= last <= pd.Timestamp.max.value):
        raise DatasetError(path, "its times lie beyond the range of pandas' times "
                           f"({pd.Timestamp.min} to {pd.Timestamp.max})")
    ns = np.arange(length, dtype=np.int64)
    ns *= step
    ns += first
    index = pd.DatetimeIndex(ns.view("datetime64[ns]"), tz="UTC", name="time")
    return pd.DataFrame(table.T, index=index, columns=list(names), copy=False)
