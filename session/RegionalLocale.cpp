/*
 * Fills the core's regional settings from a Qt locale; the date separator is taken from the
 * already widened pattern.
 */
#include "RegionalLocale.h"

pelmora::RegionalSettings regionalSettingsOf(const QLocale& locale)
{
    pelmora::RegionalSettings settings;
    if (locale.language() == QLocale::C)
        return settings;

    settings.shortDatePattern = pelmora::widenTwoDigitYear(locale.dateFormat(QLocale::ShortFormat).toStdString());
    settings.dateSeparator = pelmora::dateSeparatorOf(settings.shortDatePattern);
    const QString decimal = locale.decimalPoint();
    // The field holds one char, so a longer or non-ASCII decimal sign leaves the default in place.
    if (decimal.size() == 1 && decimal.at(0).unicode() < 128)
        settings.decimalSeparator = char(decimal.at(0).unicode());
    for (int month = 1; month <= 12; ++month)
        settings.shortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat).toStdString();
    return settings;
}
