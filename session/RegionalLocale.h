#pragma once

#include "RegionalSettings.h"

#include <QLocale>

// The regional settings of a locale, with a four-digit year, and the numeric
// M/d/yyyy for the C/POSIX locale (whose own short date names the month in words).
pelmora::RegionalSettings regionalSettingsOf(const QLocale& locale);
