#pragma once

#include <string>

// A valid answer of Yahoo's chart service with the given number of bars, a minute apart
// from 3 January 2000 on (as an intraday answer comes: many bars a day, of which the
// conversion keeps each day's last), written to path. Prices are single-precision numbers
// sent as doubles (75.0875015258789), as the service sends them, about one value in fifty
// is null, and every series has its adjusted close. About 110 bytes a bar.
void writeChartAnswer(const std::string& path, long bars, unsigned seed);
