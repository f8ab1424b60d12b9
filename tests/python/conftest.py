"""The Python reader's tests: the package from python/, the built programs
from TARVEX_BIN_DIR (default build/bin)."""

import sys

from helpers import ROOT

sys.path.insert(0, str(ROOT / "python"))
