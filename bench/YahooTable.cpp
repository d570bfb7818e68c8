/*
 * Writes a made-up price table from a seeded generator, stepping back one weekday per row and
 * deriving each row's opening price from the row before. With the same standard library, one seed
 * gives the same rows again. If the file cannot be opened, it returns without writing.
 */
#include "YahooTable.h"

#include "CalendarDate.h"

#include <cstdio>
#include <random>
#include <vector>

void writeYahooTable(const std::string& path, int tradingDays, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> move(0.0, 0.015);
    std::uniform_int_distribution<int> volume(800000, 40000000);

    // Walk back from 2026-12-11, skipping weekends.
    std::int64_t day = pelmora::dayNumber({2026, 12, 11});
    double price = 150.0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fputs("Date,Open,High,Low,Close,Volume,Adj Close\n", file);
    std::vector<char> line(256);
    for (int i = 0; i < tradingDays; ++i) {
        // Remainder 0 is a Saturday and 1 a Sunday; adding 7 keeps the remainder from going
        // negative for days before day 0.
        while ((day % 7 + 7) % 7 <= 1) // day 0 (30 Dec 1899) was a Saturday
            --day;
        const pelmora::CivilDate date = pelmora::dateOfDayNumber(day);
        const double open = price;
        const double close = price * (1.0 + move(random));
        // Starting from the larger of the two and only scaling up keeps the high at or above open
        // and close; the low mirrors this.
        const double high = std::max(open, close) * (1.0 + std::abs(move(random)) / 3);
        const double low = std::min(open, close) * (1.0 - std::abs(move(random)) / 3);
        const int n = std::snprintf(line.data(), line.size(), "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%d,%.2f\n", date.year,
                                    date.month, date.day, open, high, low, close, volume(random), close * 0.97);
        std::fwrite(line.data(), 1, std::size_t(n), file);
        price = open * (1.0 + move(random) / 2);
        if (price < 1)
            price = 1;
        --day;
        // A very long table starts over at the newest date, so its dates then repeat.
        if (day < pelmora::dayNumber({1900, 1, 2}))
            day = pelmora::dayNumber({2026, 12, 11});
    }
    std::fclose(file);
}
