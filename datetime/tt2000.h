// TT2000: the time count of CDF files, a signed 64-bit count of SI
// nanoseconds since 2000-01-01 12:00:00 Terrestrial Time, leap seconds
// included, made from a UTC date-time point with the table of leap seconds.
#ifndef TARVEX_DATETIME_TT2000_H
#define TARVEX_DATETIME_TT2000_H

#include "datetime/dts.h"

namespace DT {

// The date of the last entry of the leap-second table, yyyymmdd: TAI-UTC is
// 37 s from 2017-01-01 on. A file that carries TT2000 times records it, so
// that a reader knows which table made them.
const int leap_seconds_last_updated = 20170101;

// TT2000 counts nanoseconds: so many to a microsecond of a DT::time.
const long long tt2000_per_microsecond = 1000;

// The TT2000 count of a UTC point. UTC has had whole leap seconds since
// 1972-01-01; before that it ran at a rate of its own, which no table of leap
// seconds describes, so earlier points are refused. Points after the last
// entry of the table keep its TAI-UTC. A DT::date has no 23:59:60: the last
// second of a day with a leap second and the first of the next day are two SI
// seconds apart in TT2000.
//
// False, with tt2000 unchanged, for an undefined point, a point before
// 1972-01-01 00:00:00 and a point whose count lies beyond the 64-bit range
// (after 2292-04-11 11:46:07.670775).
bool tt2000(const date& utc, long long& tt2000);

}  // namespace DT

#endif  // TARVEX_DATETIME_TT2000_H
