"""The package as a user gets it: installed with pip into a virtual
environment (offline, with Debian's setuptools), and without pandas."""

import shutil
import subprocess
import sys

from helpers import ROOT, Channel, write_dataset

READ = "import sys, tarvex\n" \
       "ds = tarvex.open_dataset(sys.argv[1])\n" \
       "print(tarvex.__file__)\n" \
       "print(ds.values('X').tolist(), ds.times()[-1])\n"


def small_dataset(folder):
    return write_dataset(folder / "d", "01.01.2022 00:00:00", "1s",
                         [Channel("f4", 0, 1.0, 1.0, 0.0, "X", "nT", [1.5, float("nan")])])


def test_installs_into_a_virtual_environment(tmp_path):
    shutil.copytree(ROOT / "python", tmp_path / "src", ignore=shutil.ignore_patterns(
        "build", "*.egg-info", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
    r = subprocess.run([venv / "bin" / "pip", "install", "--no-index", "--no-deps",
                        "--no-build-isolation", tmp_path / "src"], capture_output=True, text=True)
    assert r.returncode == 0, r.stdout + r.stderr
    name = small_dataset(tmp_path)
    r = subprocess.run([venv / "bin" / "python", "-c", READ, name], capture_output=True, text=True,
                       cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    where, values = r.stdout.splitlines()
    assert where.startswith(str(venv))
    assert values == "[1.5, nan] 2022-01-01T00:00:01.000000"


def test_numpy_alone_serves_all_but_the_frames(tmp_path):
    name = small_dataset(tmp_path)
    code = "import sys\nsys.modules['pandas'] = None\n" + READ + \
        "try:\n    ds.to_pandas()\nexcept ImportError:\n    print('no pandas')\n"
    r = subprocess.run([sys.executable, "-c", code, name], capture_output=True, text=True,
                       env={"PYTHONPATH": str(ROOT / "python")})
    assert r.returncode == 0, r.stderr
    assert r.stdout.splitlines()[1:] == ["[1.5, nan] 2022-01-01T00:00:01.000000", "no pandas"]
