// SQL functions every connection to a data file registers: the Jet functions
// the statements use.
#pragma once

struct sqlite3;

namespace db {

// now()            the station's clock (text::now), 'YYYY-MM-DD HH:MM:SS'
// datediff(i, a, b) Jet's DateDiff for the interval 'd': the number of day
//                  boundaries from a to b (b's day minus a's day); NULL when a
//                  or b is NULL; an error for another interval or a value
//                  that is not a date
// station_day_start(t, n)  the start of the day n days after the day of the
//                  date text t, 'YYYY-MM-DD 00:00:00'; NULL when t is no
//                  date (the Jet adapter's day ranges of datediff over Now())
// round(x[, n])    half away from zero on the decimal form of x
//                  (text::round_decimal), the rounding of every other figure
//                  of the program; Jet's own Round rounds halves to even, so
//                  a report total ending in an exact half can differ from the
//                  old program in its last digit. NULL stays NULL; a text
//                  that is not a number is an error.
bool register_station_functions(sqlite3* db);

}  // namespace db
