"""The date-time and time-span texts of a dataset header, and their values.

A header's start date is a count of microseconds since 1 March of year 0,
00:00:00 (proleptic Gregorian calendar, astronomical years, no leap seconds);
its sampling and delays are spans of microseconds. The readers here accept
exactly the texts the dataset library accepts: "24.03.2023 13:05:07.123456"
or "1 jan 2000 0:0:0" for a date, "1s", "1d 2h 3m 4.5s" or "1h30m" for a span.
"""

import numpy as np

US_SECOND = 1_000_000
US_MINUTE = 60 * US_SECOND
US_HOUR = 60 * US_MINUTE
US_DAY = 24 * US_HOUR
INT_MAX = 2**31 - 1
LLONG_MAX = 2**63 - 1
# The day number of 1970-01-01 counted from 1 March of year 0.
UNIX_EPOCH_DAY = 719468
# The last point whose count of whole minutes fits 32 bits: 24.03.4083 02:07:59.999999.
LAST_COUNT = INT_MAX * US_MINUTE + US_MINUTE - 1
# Digits of a fraction of a second that count: tenths of a microsecond, then rounded.
FRACTION_DIGITS = 7

MONTHS = (b"JAN", b"FEB", b"MAR", b"APR", b"MAY", b"JUN",
          b"JUL", b"AUG", b"SEP", b"OCT", b"NOV", b"DEC")
SPAN_UNITS = {ord("s"): US_SECOND, ord("m"): US_MINUTE, ord("h"): US_HOUR, ord("d"): US_DAY}
SPACE = b" \t\n\v\f\r"
DIGITS = b"0123456789"


def days(year, month, day):
    """Day number of a date (1 March of year 0 is day 0); month 1..12."""
    y = year - 1 if month <= 2 else year  # January and February close the previous counting year
    era = y // 400  # 400-year cycles of 146097 days
    yoe = y - era * 400  # [0, 399]
    mp = month - 3 if month > 2 else month + 9  # [0, 11], March is 0
    doy = (153 * mp + 2) // 5  # [0, 337], first day of the month in the counting year
    doe = yoe * 365 + yoe // 4 - yoe // 100 + doy  # [0, 146068]
    return era * 146097 + doe + day - 1


class _Text:
    """A text read as the C string it is handed on as: it ends at its first NUL."""

    def __init__(self, text):
        self.s = text.split(b"\0", 1)[0]
        self.pos = 0

    def at(self, i=0):
        i += self.pos
        return self.s[i] if i < len(self.s) else 0

    def digits(self, skip_space):
        """An unsigned int at the position; -1 when no digit stands there or
        the digits do not fit an int (they are consumed either way)."""
        if skip_space:
            while self.at() and self.at() in SPACE:
                self.pos += 1
        start = self.pos
        while self.at() and self.at() in DIGITS:
            self.pos += 1
        if self.pos == start:
            return -1
        value = int(self.s[start:self.pos])
        return value if value <= INT_MAX else -1

    def fraction(self):
        """The fraction after the decimal point at the position, in
        microseconds rounded half up from its first seven digits: 0..1000000."""
        self.pos += 1
        start = self.pos
        while self.at() and self.at() in DIGITS:
            self.pos += 1
        kept = self.s[start:self.pos][:FRACTION_DIGITS].ljust(FRACTION_DIGITS, b"0")
        return (int(kept) + 5) // 10


def date_count(text):
    """The count of a date text (bytes), or None when the dataset library
    rejects it."""
    t = _Text(text)
    day = t.digits(True)
    if not 1 <= day <= 31:
        return None
    if t.at() == ord("."):  # 24.03.2023
        t.pos += 1
        month = t.digits(False)
        if t.at() != ord(".") or not 1 <= month <= 12:
            return None
        t.pos += 1
        year = t.digits(False)
    elif t.at() == ord(" "):  # 1 jan 2000
        while t.at() == ord(" "):
            t.pos += 1
        name = bytes(t.at(i) for i in range(3)).upper()
        if name not in MONTHS:
            return None
        month = MONTHS.index(name) + 1
        t.pos += 3
        year = t.digits(True)
    else:
        return None
    if year < 0:
        return None
    hour = t.digits(True)
    if t.at() != ord(":") or not 0 <= hour <= 23:
        return None
    t.pos += 1
    minute = t.digits(False)
    if t.at() != ord(":") or not 0 <= minute <= 59:
        return None
    t.pos += 1
    second = t.digits(False)
    if not 0 <= second <= 59:
        return None
    micro = t.fraction() if t.at() == ord(".") else 0
    while t.at() and t.at() in SPACE:
        t.pos += 1
    if t.at() != 0:
        return None
    minutes = (days(year, month, day) * 24 + hour) * 60 + minute
    if not -INT_MAX - 1 <= minutes <= INT_MAX:
        return None
    count = minutes * US_MINUTE + second * US_SECOND + micro
    return count if 0 <= count <= LAST_COUNT else None


def span_count(text):
    """The microseconds of a span text (bytes), or None when the dataset
    library rejects it."""
    s, end, p = text, len(text), 0
    total, terms = 0, 0
    while True:
        while p < end and s[p] == ord(" "):
            p += 1
        if p == end:
            break
        first = p
        while p < end and s[p] in DIGITS:
            p += 1
        whole = int(s[first:p]) if p > first else 0
        if whole > INT_MAX:
            return None  # never wrap into another number
        point, frac = False, 0
        if p < end and s[p] == ord("."):
            point = True
            start = p = p + 1
            while p < end and s[p] in DIGITS:
                p += 1
            kept = s[start:p][:FRACTION_DIGITS].ljust(FRACTION_DIGITS, b"0")
            frac = (int(kept) + 5) // 10
        if p - first == (1 if point else 0):
            return None  # no digit
        while p < end and s[p] == ord(" "):
            p += 1
        unit = US_SECOND  # no letter: seconds, and a digit starts the next term
        if p < end and s[p] not in DIGITS:
            unit = SPAN_UNITS.get(s[p])
            if unit is None:
                return None
            p += 1
        if point and unit != US_SECOND:
            return None
        total += whole * unit + frac
        if total > LLONG_MAX:
            return None
        terms += 1
    return total if terms else None


def unix_us(count):
    """Microseconds since 1970-01-01 00:00:00 of a date count."""
    return count - UNIX_EPOCH_DAY * US_DAY


def datetime64(count):
    """numpy.datetime64 in microseconds (UTC) of a date count."""
    return np.datetime64(unix_us(count), "us")


def timedelta64(us):
    """numpy.timedelta64 of a span in microseconds."""
    return np.timedelta64(us, "us")
