/*
 * Compares two tickers character by character: the first pair that differs in class or in
 * case-folded form decides, and if none does, the shorter ticker comes first, so "AB" precedes
 * "ABC".
 */
#include "TickerOrder.h"

namespace {

// Classes in sort order: control characters, punctuation and symbols, digits, letters.
int charClass(QChar c)
{
    if (c.unicode() < 32)
        return 0;
    if (c >= u'0' && c <= u'9')
        return 2;
    if (c.isLetter())
        return 3;
    return 1;
}

} // namespace

int compareTickers(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(i);
        if (ca == cb)
            continue;
        const int classA = charClass(ca);
        const int classB = charClass(cb);
        // Class goes before code, because by code alone "^" (94) would come after "1" (49).
        if (classA != classB)
            return classA < classB ? -1 : 1;
        const char16_t foldA = ca.toCaseFolded().unicode();
        const char16_t foldB = cb.toCaseFolded().unicode();
        if (foldA != foldB)
            return foldA < foldB ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
