#pragma once

#include <QString>
#include <QStringList>

// The four data sources, by their index in the source box.
namespace Sources {

constexpr int Yahoo = 0;
constexpr int Msn = 1;
constexpr int Google = 2;
constexpr int Otc = 3;
constexpr int Count = 4;

inline bool isSource(int index)
{
    return index >= 0 && index < Count;
}

QStringList names();                      // as the source box lists them
QString tickerFileName(int source);       // "YAHOOtickers.txt" ...
QString updateFilePattern(int source);    // "Update from YAHOO %1.txt" ...
QStringList defaultTickers(int source);   // in the order first added

} // namespace Sources
