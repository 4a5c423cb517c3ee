#pragma once

// With TZ unset, the C library looks at /etc/localtime again on every local-time conversion, and the SQL
// driver makes one for every DATETIME value it reads: a file-system lookup per value, which a list of
// thousands of customers pays twice a row. Naming that same file in TZ keeps the zone and drops the
// lookups. Called first thing in main, before anything reads a time; a TZ already set is left alone.
void pinLocalTimeZone();
