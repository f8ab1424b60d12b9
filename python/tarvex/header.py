"""The dataset header file "<basename>.ddf" and its reader.

The header begins with the 8 bytes "#ddfTXT0", then sections: "[info]" with
the dataset's values, one "[channel]" per channel, and the end line "[]".
Each entry is ``key{value}``; a '}' inside a value is doubled. The reader
follows the dataset library's reader step for step, the leniency of its
streams included (white space around numbers, entries in any order, a key
given twice keeps the last value, section names by their first letter), so
that every header the library reads is read here with the same values, and
every header it refuses is refused.
"""

import os
import re
import stat
from dataclasses import dataclass, field

from . import clock

TEXT_ID = b"#ddfTXT0"
COMPRESSED_ID = b"#ddfBZ20"
EXT = b".ddf"
# A header is read whole into memory; real ones have a few kilobytes.
MAX_HEADER_BYTES = 64 << 20
DEFAULT_DATE = clock.date_count(b"1 jan 2000 0:0:0")
DEFAULT_SAMPLING = clock.US_SECOND
DEFAULT_VERSION = 100
INT_MIN, INT_MAX = -(2**31), 2**31 - 1
# Sample code names, in the order of their numbers.
CODES = (b"u2", b"u3", b"u4", b"f4", b"txt")

EOF = -1
SPACE = frozenset(b" \t\n\v\f\r")
ALNUM = frozenset(b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
DIGITS = frozenset(b"0123456789")
OPEN, CLOSE = ord("{"), ord("}")
WHITE = re.compile(rb"[ \t\n\v\f\r]*")
KEY = re.compile(rb"[0-9A-Za-z]*\*?")


@dataclass
class Channel:
    """A "[channel]" section."""

    offset: int = 0  # dataset sample index of the data file's first sample
    length: int = 0  # samples held in the data file, from offset
    channel: int = -1  # channel number
    name: bytes = b""
    unit: bytes = b""
    sensitivity: float = 1.0
    scale: float = 1.0
    base: float = 0.0
    rotation: float = 0.0
    delay: int = 0  # microseconds
    code: bytes = b""  # the code's name; CODES.index gives its number
    comment: bytes = b""
    file: bytes = b""  # the data file's name, as written
    path: bytes = b""  # the data file: the header's folder and file


@dataclass
class Header:
    """The values of a header as the dataset library reads them."""

    basename: bytes  # the dataset's path without ".ddf"
    version: int = DEFAULT_VERSION
    date: int = DEFAULT_DATE  # microseconds since 01.03.0000 00:00:00
    sampling: int = DEFAULT_SAMPLING  # microseconds
    length: int = 0  # samples: the largest channel end
    channels: int = 0  # the "channels" entry: read and passed over
    site: bytes = b""
    latitude: bytes = b""
    longitude: bytes = b""
    height: bytes = b""
    comment: bytes = b""
    file: bytes = b""
    chans: list = field(default_factory=list)


def basename_of(path):
    """The dataset path without ".ddf" ("x", "x.ddf" and "x.DDF" give "x")."""
    if len(path) > len(EXT) and path[-len(EXT):].lower() == EXT:
        return path[: -len(EXT)]
    return path


def _name_start(path):
    """Position just after the last '/' or '\\' at or after a drive prefix "C:"."""
    start = 2 if len(path) >= 2 and path[1:2] == b":" else 0
    k = max(path.rfind(b"/", start), path.rfind(b"\\", start))
    return k + 1 if k >= 0 else start


def file_part(path):
    """The file-name part of a path."""
    return path[_name_start(path):]


def folder_part(path):
    """The folder part of a path, its separator included."""
    return path[: _name_start(path)]


class HeaderFault(Exception):
    """A header that the dataset library does not read; the text says why."""


class _Input:
    """The header after its type identification, read with the states of the
    library's input stream (end of input, failure, bad), on which its
    reader's outcome depends."""

    def __init__(self, data, pos):
        self.data, self.pos = data, pos
        self.eof = self.fail = self.bad = False

    def good(self):
        return not (self.eof or self.fail or self.bad)

    def failed(self):
        return self.fail or self.bad

    def where(self):
        return "line %d" % (self.data.count(b"\n", 0, self.pos) + 1)

    def get(self):
        if not self.good():
            self.fail = True
            return EOF
        if self.pos >= len(self.data):
            self.eof = self.fail = True
            return EOF
        self.pos += 1
        return self.data[self.pos - 1]

    def peek(self):
        if not self.good():
            self.fail = True
            return EOF
        if self.pos >= len(self.data):
            self.eof = True
            return EOF
        return self.data[self.pos]

    def skip_space(self, c):
        """From the byte c on, skips white space; the first other byte taken, or EOF."""
        while c in SPACE:
            c = self.get()
        return c

    def next_nonspace(self):
        return self.skip_space(self.get())

    # Formatted extraction of a number: white space first, then the longest
    # run of bytes that can belong to the number; the byte after it stays.

    def _number_start(self):
        if not self.good():
            self.fail = True
            return False
        while self.pos < len(self.data) and self.data[self.pos] in SPACE:
            self.pos += 1
        if self.pos >= len(self.data):
            self.eof = self.fail = True
            return False
        return True

    def _number_end(self, p):
        self.pos = p
        if p >= len(self.data):
            self.eof = True

    def read_int(self):
        if not self._number_start():
            return None
        d, p = self.data, self.pos
        start = p
        if d[p] in b"+-":
            p += 1
        digits = p
        while p < len(d) and d[p] in DIGITS:
            p += 1
        self._number_end(p)
        value = int(d[start:p]) if p > digits else None
        if value is None or not INT_MIN <= value <= INT_MAX:
            self.fail = True
            return None
        return value

    def read_double(self):
        if not self._number_start():
            return None
        d, p, n = self.data, self.pos, len(self.data)
        text = bytearray()
        if d[p] in b"+-":
            text.append(d[p])
            p += 1
        mantissa = point = exponent = False
        while p < n:
            c = d[p]
            if c in DIGITS:
                text.append(c)
                mantissa = True
            elif c == ord(".") and not point and not exponent:
                text.append(c)
                point = True
            elif c in b"eE" and mantissa and not exponent:
                text.append(ord("e"))
                exponent = True
                p += 1
                if p < n and d[p] in b"+-":
                    text.append(d[p])
                else:
                    continue
            else:
                break
            p += 1
        self._number_end(p)
        try:
            value = float(text)
        except ValueError:
            value = None
        if value is None or value in (float("inf"), float("-inf")):
            self.fail = True
            return None
        return value

    def read_text(self, verbatim):
        """A text up to the closing '}'; "}}" stands for one '}'. A verbatim
        text keeps every byte; any other loses its leading and trailing white
        space and has every inner run of it as one blank."""
        if not self.good():
            self.fail = True
            return b""
        d, p, parts = self.data, self.pos, []
        while True:
            q = d.find(b"}", p)
            if q < 0:  # the input ends inside the value
                parts.append(d[p:])
                self.pos = len(d)
                self.eof = self.fail = True
                break
            parts.append(d[p:q])
            if d[q + 1:q + 2] == b"}":
                parts.append(b"}")
                p = q + 2
                continue
            self.pos = q + 1
            self.eof = self.pos == len(d)  # the look-ahead after the '}' met the end
            break
        value = b"".join(parts)
        # bytes.split() splits at exactly the six white-space bytes of the header.
        return value if verbatim else b" ".join(value.split())

    def brace_text(self):
        """Every byte up to, not including, the next '}'; where the input ends
        first, the end marker taken joins the text (which no parser accepts)."""
        if not self.good():
            self.fail = True
            return b""
        q = self.data.find(b"}", self.pos)
        if q >= 0:
            text, self.pos = self.data[self.pos:q], q
            return text
        text = self.data[self.pos:] + b"\xff"
        self.pos = len(self.data)
        self.eof = self.fail = True
        return text

    def read_clock(self, parse):
        value = parse(self.brace_text())
        if value is None:
            self.eof = self.fail = False
            self.bad = True
        return value

    def closes(self):
        """After a number, date or span: the first byte that is not white space
        is taken and must be the '}'."""
        return self.next_nonspace() == CLOSE


# The kinds of entry values and how each is read.
def _number(read):
    def value(s, key):
        v = read(s)
        s.closes()
        return v
    return value


def _text(s, key):
    return s.read_text(key.endswith(b"*"))


def _clock(parse):
    def value(s, key):
        v = s.read_clock(parse)
        s.closes()
        return v
    return value


INT = _number(_Input.read_int)
REAL = _number(_Input.read_double)
DATE = _clock(clock.date_count)
SPAN = _clock(clock.span_count)
TEXT = _text

# The entries of each section: key, value kind, attribute.
INFO_KEYS = {
    b"version": (INT, "version"), b"date": (DATE, "date"), b"sampling": (SPAN, "sampling"),
    b"length": (INT, "length"), b"channels": (INT, "channels"), b"site": (TEXT, "site"),
    b"latitude": (TEXT, "latitude"), b"longitude": (TEXT, "longitude"),
    b"height": (TEXT, "height"), b"comment*": (TEXT, "comment"), b"file": (TEXT, "file"),
}
CHANNEL_KEYS = {
    b"offset": (INT, "offset"), b"length": (INT, "length"), b"channel": (INT, "channel"),
    b"name": (TEXT, "name"), b"unit": (TEXT, "unit"), b"sensitivity": (REAL, "sensitivity"),
    b"scale": (REAL, "scale"), b"base": (REAL, "base"), b"rotation": (REAL, "rotation"),
    b"delay": (SPAN, "delay"), b"code": (TEXT, "code"), b"comment*": (TEXT, "comment"),
    b"file": (TEXT, "file"),
}


def _section(s):
    """The kind of the next section opening: its first letter in lower case,
    ' ' for the end line "[]", or None where no opening stands."""
    if s.next_nonspace() != ord("["):
        return None
    c = s.next_nonspace()
    if c == EOF:
        return None
    kind = c
    if kind != ord("]"):
        while c not in (EOF, ord("]")):
            c = s.get()
        if c == EOF:
            return None
    return " " if kind == ord("]") else chr(kind).lower() if kind in ALNUM else chr(kind)


def _entries(s, keys, target, section):
    """Reads the entries of a section into target, up to the next '['.
    Raises HeaderFault where the library's entry reader fails."""
    d, n = s.data, len(s.data)
    while True:
        p = WHITE.match(d, s.pos).end() if s.good() else n
        if p < n and d[p] == ord("["):
            s.pos = p
            return
        # A key: letters and digits, then '*' for a verbatim one; white space may
        # stand before its '{'.
        key = KEY.match(d, p)
        q = WHITE.match(d, key.end()).end()
        if q >= n:
            s.pos, s.eof, s.fail = n, True, True
            raise HeaderFault(f"the input ends in {section} ({s.where()})")
        s.pos = q + 1
        key = key.group()
        if d[q] != OPEN:
            raise HeaderFault(f"no '{{' after the key \"{key.decode('ascii')}\" in {section} "
                              f"({s.where()})")
        if key not in keys:
            raise HeaderFault(f"unknown key \"{key.decode('ascii')}\" in {section} ({s.where()})")
        kind, attribute = keys[key]
        value = kind(s, key)
        if s.failed():
            raise HeaderFault(f"the value of \"{key.decode('ascii')}\" in {section} "
                              f"does not read ({s.where()})")
        if value is not None:
            setattr(target, attribute, value)


def _channel(s, folder):
    c = Channel()
    _entries(s, CHANNEL_KEYS, c, "[channel]")
    if not INT_MIN <= c.offset + c.length <= INT_MAX:
        raise HeaderFault(f"channel {c.channel}: its end (offset {c.offset} + length "
                          f"{c.length}) is beyond the int range ({s.where()})")
    if c.code not in CODES:
        raise HeaderFault(f"channel {c.channel}: \"{c.code.decode('utf-8', 'replace')}\" "
                          f"is no sample code ({s.where()})")
    # The data file lies in the header's own folder: a plain name, never a path
    # that leads elsewhere.
    if c.file in (b".", b"..") or b"/" in c.file or b"\\" in c.file:
        raise HeaderFault(f"a channel's data file is not a plain file name in the header's own "
                          f"folder: {c.file.decode('utf-8', 'replace')} ({s.where()})")
    c.path = folder + c.file
    return c


def parse(data, basename):
    """The header of the bytes of a header file whose dataset path is basename.
    Raises HeaderFault with the reason when the dataset library refuses it."""
    if len(data) < len(TEXT_ID):
        raise HeaderFault("the header file is too short to be a ddf header")
    if data.startswith(COMPRESSED_ID):
        raise HeaderFault("the header is of the compressed kind, which cannot be read")
    if not data.startswith(TEXT_ID):
        raise HeaderFault("the header file is not a ddf header (unknown type identification)")
    h = Header(basename)
    s = _Input(data, len(TEXT_ID))
    folder = folder_part(basename)
    while True:
        kind = _section(s)
        if kind == "i":
            _entries(s, INFO_KEYS, h, "[info]")
        elif kind == "c":
            h.chans.append(_channel(s, folder))
        elif kind == " ":
            break
        elif kind is None:
            raise HeaderFault(f"the header does not end at its closing line \"[]\" "
                              f"({s.where()})")
        # Any other section is passed over while it holds no entries.
    if h.file != file_part(basename):
        raise HeaderFault(f"the header's \"file\" entry ({h.file.decode('utf-8', 'replace')}) "
                          f"does not match the header file's name")
    if h.sampling == 0:
        raise HeaderFault("the header's sampling interval is zero")
    h.length = max((c.offset + c.length for c in h.chans), default=0)
    return h


def read(path):
    """The header of the dataset at path (bytes: the base name or the header
    file). Raises OSError when the header file cannot be read, HeaderFault
    when its content is refused."""
    basename = basename_of(path)
    fd = os.open(basename + EXT, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    with os.fdopen(fd, "rb") as f:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            raise HeaderFault("the header file is not a regular file")
        if st.st_size > MAX_HEADER_BYTES:
            raise HeaderFault(f"the header file has {st.st_size} bytes, more than the "
                              f"{MAX_HEADER_BYTES} a header may have here")
        data = f.read(MAX_HEADER_BYTES + 1)
    return parse(data, basename)
