"""Reading tarvex's ddf datasets into numpy arrays and pandas frames.

    import tarvex
    ds = tarvex.open_dataset("out/QX317_20220126_0000")
    ds.values("X")                                  # float64, NaN where undefined
    tarvex.read_series(["out/day1", "out/day2"])    # one DataFrame of several days

Only numpy is needed; pandas is imported by to_pandas and read_series.
"""

from .dataset import Dataset, open_dataset
from .errors import DatasetError
from .series import read_series

__all__ = ["Dataset", "DatasetError", "open_dataset", "read_series"]
__version__ = "1.0.0"
