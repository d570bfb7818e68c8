#pragma once

#include <string>

// A realistic Yahoo history table, newest day first, business days only, written to
// path: prices that wander like a market's, volumes in the millions, an adjusted close
// a little below the close. About 55 bytes a line.
void writeYahooTable(const std::string& path, int tradingDays, unsigned seed);
