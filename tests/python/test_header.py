"""Headers as the dataset library reads them: every variant below is given to
ddfinfo and to the reader; a header ddfinfo reads is read with the same
values, times and header texts, and one it refuses raises DatasetError
naming the header file."""

import numpy as np
import pytest

import tarvex
from helpers import Channel, assert_same_values, ddfinfo_csv, program, run, write_dataset

nan = float("nan")

INFO = b"""[info]
 version{100}
 date{01.01.2022 00:00:00.000000}
 sampling{1s}
 length{0}
 channels{2}
 site{write_dataset}
 latitude{}
 longitude{}
 height{}
 comment*{}
 file{hd}
"""
CHANNEL_X = b"""[channel]
 offset{0}
 length{4}
 channel{1}
 name{X}
 unit{nT}
 sensitivity{1}
 scale{1}
 base{0}
 rotation{0}
 delay{0s}
 code{f4}
 comment*{}
 file{hd.1}
"""
CHANNEL_Y = b"""[channel]
 offset{1}
 length{3}
 channel{2}
 name{Y}
 unit{nT}
 sensitivity{2}
 scale{0.5}
 base{10}
 rotation{0}
 delay{0s}
 code{u2}
 comment*{}
 file{hd.2}
"""
HEADER = b"#ddfTXT0\n" + INFO + CHANNEL_X + CHANNEL_Y + b"[]\n"


def edit(*pairs):
    """The header with each (old, new) replaced once."""
    def apply(h):
        for old, new in pairs:
            assert old in h, old
            h = h.replace(old, new, 1)
        return h
    return apply


CASES = [
    # what, the header's change, whether the library reads it
    ("as written", edit(), True),
    ("CR LF line ends", lambda h: h.replace(b"\n", b"\r\n"), True),
    ("white space around values", edit(
        (b" offset{1}", b" offset{ 1 }"), (b"site{write_dataset}", b"site{  North \t Station\n }"),
        (b" scale{0.5}", b" scale{\n0.5\t}"), (b"latitude{}", b"latitude{ 52.5 }")), True),
    ("doubled braces in values", edit(
        (b"site{write_dataset}", b"site{A}}B}}}}"), (b"comment*{}", b"comment*{x}}}}y}}}"),
        (b"name{Y}", b"name{Y}}}")), True),
    ("entries in any order, a key twice", edit(
        (b" version{100}\n", b" site{first}\n height{12}\n"),
        (b" file{hd}\n", b" file{hd}\n version{100}\n height{-3.5}\n")), True),
    ("section names by their first letter", edit(
        (b"[info]", b"[ Info ]"), (b"[channel]", b"[Channel 1]"), (b"[channel]", b"[CH]")), True),
    ("[information]", edit((b"[info]", b"[information]")), True),
    ("unknown empty section", edit((b"[]\n", b"[extra]\n[]\n")), True),
    ("unknown section with entries", edit((b"[]\n", b"[extra]\n x{1}\n[]\n")), False),
    ("no end line", edit((b"[]\n", b"")), False),
    ("text after the end line", lambda h: h + b"garbage\0\xff[info]\n", True),
    ("a key in capitals", edit((b" version{", b" Version{")), False),
    ("comment without its star", edit((b" comment*{}", b" comment{}")), False),
    ("a blank before the star", edit((b" comment*{}", b" comment *{x}")), False),
    ("a blank after the star, a brace on the next line", edit(
        (b" comment*{}", b" comment* {x}"), (b" site{", b" site\n\t{")), True),
    ("no [info] section", edit((INFO, b"")), False),
    ("another file name", edit((b" file{hd}", b" file{other}")), False),
    ("the file name with blanks around it", edit((b" file{hd}", b" file{  hd }")), True),
    ("a wrong channel count", edit((b"channels{2}", b"channels{7}")), True),
    ("no channels", edit((CHANNEL_X + CHANNEL_Y, b"")), True),
    ("code in capitals", edit((b"code{u2}", b"code{U2}")), False),
    ("code ***", edit((b"code{u2}", b"code{***}")), False),
    ("no code", edit((b" code{u2}\n", b"")), False),
    ("zero sampling", edit((b"sampling{1s}", b"sampling{0s}")), False),
    ("sampling with blanks", edit((b"sampling{1s}", b"sampling{ 1 s }")), True),
    ("sampling with a tab", edit((b"sampling{1s}", b"sampling{1s\t}")), False),
    ("sampling in parts", edit((b"sampling{1s}", b"sampling{1h30m 0.5s}")), True),
    ("sampling without unit", edit((b"sampling{1s}", b"sampling{2}")), True),
    ("sampling of a fraction of a minute", edit((b"sampling{1s}", b"sampling{1.5m}")), False),
    ("sampling of .5s", edit((b"sampling{1s}", b"sampling{.5s}")), True),
    ("sampling of 1.0000005s", edit((b"sampling{1s}", b"sampling{1.0000005s}")), True),
    ("empty sampling", edit((b"sampling{1s}", b"sampling{}")), False),
    ("date with a month name", edit((b"01.01.2022 00:00:00.000000", b"1 JAN 2022 0:0:0")), True),
    ("date past the month's end", edit((b"01.01.2022 00:00:00.000000", b" 31.02.2023 10:00:00 ")),
     True),
    ("date with month 13", edit((b"01.01.2022 00:00:00.000000", b"01.13.2022 00:00:00")), False),
    ("date with seven decimals", edit((b"01.01.2022 00:00:00.000000",
                                       b"24.03.2023 13:05:07.9999996")), True),
    ("date cut by a NUL", edit((b"01.01.2022 00:00:00.000000", b"24.03.2023 13:05:07\0junk")),
     True),
    ("empty date", edit((b"01.01.2022 00:00:00.000000", b"")), False),
    ("date before 1 March of year 0", edit((b"01.01.2022 00:00:00.000000",
                                            b"29.02.0000 23:59:59")), False),
    ("date of the last minute", edit((b"01.01.2022 00:00:00.000000",
                                      b"24.03.4083 02:07:59.999999")), True),
    ("date a microsecond later", edit((b"01.01.2022 00:00:00.000000",
                                       b"24.03.4083 02:08:00")), False),
    ("numbers in other forms", edit(
        (b" offset{1}", b" offset{+1}"), (b" scale{0.5}", b" scale{5e-1}"),
        (b" sensitivity{2}", b" sensitivity{02.}"), (b" base{10}", b" base{.1E+2}")), True),
    ("a hexadecimal scale", edit((b" scale{0.5}", b" scale{0x1p-1}")), False),
    ("a scale beyond double", edit((b" scale{0.5}", b" scale{1e999}")), False),
    ("a scale of nan", edit((b" scale{0.5}", b" scale{nan}")), False),
    ("an offset beyond int", edit((b" offset{1}", b" offset{2147483648}")), False),
    ("a channel end beyond int", edit((b" offset{1}", b" offset{2147483646}")), False),
    ("an empty offset", edit((b" offset{1}", b" offset{}")), False),
    ("a sign alone", edit((b" length{3}", b" length{-}")), False),
    ("a negative offset", edit((b" offset{0}", b" offset{-1}")), True),
    ("a negative length", edit((b" length{3}", b" length{-3}")), True),
    # A number followed by a stray character fails only its own entry: the
    # stream reads on after that character, here into another key.
    ("a stray character after a number", edit((b" height{}", b" height{} version{1 ssite{Z}")),
     True),
    ("delay and rotation",
     edit((b" delay{0s}", b" delay{1.5s}"), (b"rotation{0}", b"rotation{90}")), True),
    ("delay in minutes and a fraction", edit((b" delay{0s}", b" delay{1.5m}")), False),
    ("unknown key in a channel", edit((b" delay{0s}", b" foo{1}")), False),
    ("a header cut inside a value", lambda h: h[:h.index(b"site{") + 8], False),
    ("channel names with inner blanks", edit((b"name{X}", b"name{ long  \t name }")), True),
    ("bytes that are not UTF-8", edit((b"site{write_dataset}", b"site{Sta\xe9tion}")), True),
    ("the compressed kind", edit((b"#ddfTXT0", b"#ddfBZ20")), False),
    ("another type identification", edit((b"#ddfTXT0", b"#DDFTXT0")), False),
    ("seven bytes", lambda h: h[:7], False),
    # A data file outside the header's folder: never followed.
    ("a data file up and out", edit((b"file{hd.2}", b"file{../hd/hd.2}")), False),
    ("a data file by an absolute path", edit((b"file{hd.2}", b"file{/etc/passwd}")), False),
    ("a data file in a sub-folder", edit((b"file{hd.2}", b"file{sub/hd.2}")), False),
    ("a data file named ..", edit((b"file{hd.2}", b"file{..}")), False),
]


def summary_values(name):
    """site, latitude, longitude, height and a one-line comment as ddfinfo's
    summary shows them."""
    r = run(program("ddfinfo"), name)
    assert r.returncode == 0, r.stderr
    shown = {}
    for line in r.stdout.splitlines():
        key = line[:10].strip()
        if key in ("site", "latitude", "longitude", "height", "comment"):
            shown[key] = line[11:]
    return shown


@pytest.mark.parametrize("what, change, reads", CASES, ids=[c[0] for c in CASES])
def test_header_read_as_ddfinfo_reads_it(what, change, reads, tmp_path):
    base = write_dataset(tmp_path / "hd", "01.01.2022 00:00:00", "1s", [
        Channel("f4", 0, 1, 1, 0, "X", "nT", [1, 2, nan, 4]),
        Channel("u2", 1, 0.5, 2, 10, "Y", "nT", [5, 6, 7]),
    ])
    with open(base + ".ddf", "wb") as f:
        f.write(change(HEADER))
    export = ddfinfo_csv(tmp_path, [base])
    assert (export.status == 0) == reads, export.stderr
    if not reads:
        with pytest.raises(tarvex.DatasetError) as e:
            tarvex.open_dataset(base)
        assert e.value.path == base + ".ddf"
        assert str(e.value).startswith(base + ".ddf: ")
        return
    ds = tarvex.open_dataset(base)
    assert np.array_equal(ds.times(), export.times)
    assert ds.length == len(export.times)
    for k, name in enumerate(ds.channels):
        assert_same_values(ds.values(name), export.columns[k], ds._header.chans[k].code.decode())
    shown = summary_values(base)
    assert ds.site == shown["site"]
    assert ds.comment == shown.get("comment", "")
    for key in ("latitude", "longitude", "height"):
        value = getattr(ds, key)
        assert ("" if value is None else value) == (float(shown[key]) if
                                                    isinstance(value, float) else shown[key])
