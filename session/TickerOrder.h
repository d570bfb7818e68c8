#pragma once

#include <QString>

// The order of every ticker list: case is ignored, punctuation such as "^" and "$"
// comes before digits, digits before letters. Negative, zero or positive like strcmp.
int compareTickers(const QString& a, const QString& b);

inline bool tickerLess(const QString& a, const QString& b)
{
    return compareTickers(a, b) < 0;
}
