"""Many stations on many cores: the daily line of README's "Many stations",
one tarvex run per station folder under GNU parallel."""

import csv
import filecmp
import os
import shlex
import shutil
import subprocess

import pytest

from helpers import BIN, archive, instrument_day, program, run

# The line of README's "Many stations", over STATIONS, with its job log in JOBLOG.
LINE = ("parallel --will-cite --joblog {joblog} --tag "
        "tarvex --update --keep-going --quiet --config {{}} {{//}}/in/ {{//}}/work/ {{//}}/out/ "
        "::: {stations}/*/station.toml")

STATIONS = {
    "korvel": """[station]
name = "Korvel Observatory"
iaga_code = "KRV"
latitude = 52.384
longitude = 21.116
[[calibration]]
from = 2022-01-01T00:00:00Z
X = 50.19
Y = 51.36
Z = 56.53
""",
    "north cape": """[station]
name = "North Cape"
latitude = 71.17
longitude = 25.78
elevation = 307
comment = "QX-317 on the cliff"
[channels.X]
name = "H"
[channels.T]
unit = "degC"
[[calibration]]
from = 2022-01-01
X = 49.5
Y = 52
Z = 55.25
[[calibration]]
from = 2022-01-02T12:00:00Z
X = 49.75
Y = 52
Z = 55.5
""",
    "valley": """[station]
name = "Valley"
latitude = -12.5
longitude = 300
""",
}


def parallel_line(stations, joblog):
    env = dict(os.environ, PATH=f"{BIN}:{os.environ['PATH']}")
    return subprocess.run(["bash", "-c", LINE.format(joblog=joblog, stations=stations)],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env)


def joblog_status(joblog):
    """Exit status of each job by the station folder it ran on."""
    with open(joblog) as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    status = {}
    for row in rows:
        words = shlex.split(row["Command"])
        config = words[words.index("--config") + 1]
        status[os.path.basename(os.path.dirname(config))] = int(row["Exitval"])
    return status


@pytest.fixture(scope="module")
def archives(tmp_path_factory):
    """Day archives 1 to 3 of January 2022 of each station, made once."""
    folder = tmp_path_factory.mktemp("archives")
    made = {}
    for k, station in enumerate(STATIONS):
        for day in (1, 2, 3):
            name = f"QX317_202201{day:02d}_0000"
            csv_file = folder / f"{name}.csv"
            instrument_day(csv_file, f"2022-01-{day:02d}", 10 * k + day, "--gaps", "0.001")
            made[station, day] = folder / f"{k}-{name}.zip"
            archive(csv_file, made[station, day])
            os.remove(csv_file)
    return made


def add_day(stations, archives, station, day):
    shutil.copy(archives[station, day], stations / station / "in" /
                archives[station, day].name.split("-", 1)[1])


def same_datasets(station, tmp_path):
    """The station's datasets are byte for byte those of a plain run of it
    alone (with --keep-going, past a bad archive)."""
    alone = tmp_path / "alone" / station.name
    for sub in ("work", "out"):
        (alone / sub).mkdir(parents=True)
    r = run(program("tarvex"), "--keep-going", "--config", station / "station.toml",
            f"{station}/in/", f"{alone}/work/", f"{alone}/out/")
    names = sorted(os.listdir(station / "out"))
    assert sorted(os.listdir(alone / "out")) == names
    match, mismatch, errors = filecmp.cmpfiles(station / "out", alone / "out", names, shallow=False)
    assert (mismatch, errors) == ([], [])
    return r


@pytest.fixture
def stations(tmp_path, archives):
    """Three station folders, each with its station file and two days."""
    root = tmp_path / "stations"
    for name, config in STATIONS.items():
        station = root / name
        for sub in ("in", "work", "out"):
            (station / sub).mkdir(parents=True)
        (station / "station.toml").write_text(config)
        for day in (1, 2):
            add_day(root, archives, name, day)
    return root


def test_every_station_as_if_alone(stations, tmp_path):
    r = parallel_line(stations, tmp_path / "joblog")
    assert r.returncode == 0, r.stderr
    assert joblog_status(tmp_path / "joblog") == {name: 0 for name in STATIONS}
    for name in STATIONS:
        assert len(os.listdir(stations / name / "out")) == 2 * 5
        assert same_datasets(stations / name, tmp_path).returncode == 0
    # The station files made different datasets.
    headers = {name: (stations / name / "out" / "QX317_20220102_0000.ddf").read_bytes()
               for name in STATIONS}
    assert len(set(headers.values())) == 3
    assert b"name{H}" in headers["north cape"]


def test_a_bad_archive_fails_only_its_station(stations, archives, tmp_path):
    assert parallel_line(stations, tmp_path / "first").returncode == 0
    for name in STATIONS:
        add_day(stations, archives, name, 3)
    (stations / "valley" / "in" / "QX317_20220104_0000.zip").write_bytes(b"PK\3\4 not a zip")
    r = parallel_line(stations, tmp_path / "joblog")
    assert r.returncode == 1  # parallel: the number of jobs that failed
    assert joblog_status(tmp_path / "joblog") == {"korvel": 0, "north cape": 0, "valley": 1}
    assert "QX317_20220104_0000.zip" in r.stderr
    for name in STATIONS:
        # Every good archive converted, the bad one left behind.
        assert len(os.listdir(stations / name / "out")) == 3 * 5
        assert same_datasets(stations / name, tmp_path).returncode == (name == "valley")


def test_a_station_scheduled_twice_at_once(stations, tmp_path):
    env = dict(os.environ, PATH=f"{BIN}:{os.environ['PATH']}")
    lines = [subprocess.Popen(["bash", "-c", LINE.format(joblog=tmp_path / f"joblog{i}",
                                                         stations=stations)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=env) for i in (1, 2)]
    outputs = [p.communicate() for p in lines]
    for i, (out, err) in enumerate(outputs, 1):
        for name, status in joblog_status(tmp_path / f"joblog{i}").items():
            # A run that met the other line's run on its folders left them to it.
            assert status == 0 or f"{name}/station.toml\ttarvex: " in err and \
                "in use by another run" in err, err
    for name in STATIONS:
        assert same_datasets(stations / name, tmp_path).returncode == 0
