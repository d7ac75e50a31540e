// SPDX-License-Identifier: MIT
// The local time zone, made safe for the C library to read.
#pragma once

// Finds the zone file that TZ, or its absence, names, as glibc finds it,
// and lets the C library read only a regular file of complete, consistent
// TZif data: any other file counts as one that is not there. Where the C
// library is not glibc, TZ is then set so that it reads the zone as glibc
// does. The environment keeps TZ and TZDIR alone. Called before tzset.
void settleZone();
