/*
 * Checks how ticker text is cut into lines, cleaned, ordered, kept in a list and read back from
 * disk, and how a locale becomes date and number settings. The list tests write real files in a
 * temporary folder, so saving and loading are checked against the bytes on disk. Error cases look
 * at the message of the thrown FileError and at what the list holds afterwards.
 */
#include "FileError.h"
#include "RegionalLocale.h"
#include "TickerList.h"
#include "TickerOrder.h"
#include "TickerText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Collects each line the splitter hands to its callback. finish() has to come last: a final line
// with no line end, as in "A", is only known to be complete once no more bytes can follow.
QStringList splitTextLines(const QByteArray& bytes)
{
    QStringList lines;
    LineSplitter splitter([&lines](const QString& line) { lines.append(line); });
    splitter.feed(bytes.constData(), bytes.size());
    splitter.finish();
    return lines;
}
} // namespace

TEST(TickerText, LinesEndAtCrLfOrCrLfAndKeepEveryOtherByte)
{
    // The cases with a zero byte give their length, because a plain literal would end at that
    // zero: "A\r\nB\0C\r\nD" is 9 bytes, and without the 9 only "A\r\nB" would be tested.
    const std::pair<QByteArray, QStringList> cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\r\n", {"A"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\nB", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\n\rB", {"A", "", "B"}}, // LF then CR: an extra empty line
        {"A\r\n\r\nB", {"A", "", "B"}},
        {" a b \t\r\n", {" a b \t"}}, // nothing trimmed, case kept
        // A zero byte is part of its line: the list readers refuse the line, rather
        // than read another ticker and lose the lines after it.
        {QByteArray("A\r\nB\0C\r\nD", 9), {"A", QString::fromLatin1("B\0C", 3), "D"}},
        {QByteArray("\0A", 2), {QString::fromLatin1("\0A", 2)}},
        {"\xff\x80z\r\n", {QString::fromLatin1("\xff\x80z")}},
    };
    for (const auto& [bytes, lines] : cases)
        EXPECT_EQ(splitTextLines(bytes), lines) << bytes.toStdString();
}

TEST(TickerText, LinesSplitAcrossPiecesAreTheSame)
{
    const QByteArray text = "AB\r\nCD\n\rEF\r";
    // Cuts at 0 and at the full 11 bytes make one piece empty. The cut at 3 falls between CR and
    // LF, so the splitter has to remember the CR across two feeds or it would report an extra
    // empty line.
    for (int cut = 0; cut <= text.size(); ++cut) {
        QStringList lines;
        LineSplitter splitter([&lines](const QString& l) { lines.append(l); });
        splitter.feed(text.constData(), cut);
        splitter.feed(text.constData() + cut, text.size() - cut);
        splitter.finish();
        EXPECT_EQ(lines, QStringList({"AB", "CD", "", "EF"})) << "cut at " << cut;
    }
}

TEST(TickerText, TrimAndUpperCase)
{
    EXPECT_EQ(upperAsciiLetters(trimBlanks(QStringLiteral("  ibm\t"))), QStringLiteral("IBM"));
    // Only a to z change: the Latin-1 letter 0xE9 has a capital too, but must stay as it is.
    EXPECT_EQ(upperAsciiLetters(QString::fromLatin1("bp.l \xe9")), QString::fromLatin1("BP.L \xe9"));
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
    // Control characters at the ends go along with the blanks, here 0x01 in front and 0x1F behind.
    EXPECT_EQ(trimBlanks(QString::fromLatin1("\x01 x\x1f")), QStringLiteral("x"));
}

TEST(TickerOrder, PunctuationBeforeDigitsBeforeLettersCaseIgnored)
{
    // Plain ASCII order would fail here: '^' (0x5E) would come after the digits and capitals, and
    // "a" after "B". A ticker that begins another one comes first, as "RBS" before "RBS-G".
    const QStringList sorted = {"",  "$AU:AOI", "^AORD", "^N225", "^NDX", "1A",    "9",
                                "a", "B",       "BP.L",  "bp.m",  "RBS",  "RBS-G", "ROIL"};
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(compareTickers(sorted[i], sorted[i + 1]), 0)
            << sorted[i].toStdString() << " before " << sorted[i + 1].toStdString();
    EXPECT_EQ(compareTickers(QStringLiteral("ibm"), QStringLiteral("IBM")), 0);
}

TEST(TickerList, KeepsOrderDropsDuplicatesAndWritesCrLf)
{
    TickerList list;
    // "ibm" comes after "IBM" and counts as the same ticker, so the spelling added first stays.
    // The empty text is an entry like the others and is also kept once.
    for (const char* t : {"MSFT", "IBM", "", "ibm", "^GSPC", "IBM", ""})
        list.add(QString::fromLatin1(t));
    EXPECT_EQ(list.entries(), QStringList({"", "^GSPC", "IBM", "MSFT"}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    list.saveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The empty entry sorts first and is written as a bare CR LF, which loading must turn back
    // into an empty entry.
    EXPECT_EQ(file.readAll(), QByteArray("\r\n^GSPC\r\nIBM\r\nMSFT\r\n"));

    TickerList loaded;
    loaded.loadFromFile(path);
    EXPECT_EQ(loaded.entries(), list.entries());
}

TEST(TickerList, UnwritableAndUnreadableFilesThrowWithTheReason)
{
    QTemporaryDir dir;
    TickerList list;
    list.add(QStringLiteral("IBM"));
    // The parent folders do not exist, so both creating and opening fail whatever rights the user
    // running the test has.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/list.txt"));
    try {
        list.saveToFile(missing);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file \"") + missing)) << error.what();
    }
    EXPECT_THROW(list.loadFromFile(missing), FileError);
}

TEST(TickerList, ALineWithAControlCharacterIsRefusedByItsNumber)
{
    // The length 15 ends the first case right after "ZZZ", leaving its last line without an end.
    // The bad line is the second one, so good lines before and after it must not save the load.
    const std::pair<QByteArray, const char*> cases[] = {
        {QByteArray("IBM\r\nMS\0FT\r\nZZZ\r\n", 15), "line 2 (\"MS\\x00FT\")"},
        {"A\tB\r\n", "line 1 (\"A\\x09B\")"},
        {"A\r\n\x7f", "line 2 (\"\\x7F\")"},
        {"A\rB\r\x1a", "line 3 (\"\\x1A\")"},
        {"A\n\rB\x01", "line 3 (\"B\\x01\")"}, // LF then CR: an empty line between
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    for (const auto& [bytes, named] : cases) {
        // Each case reuses the same path: opening with WriteOnly empties the file first, and the
        // close() below puts the bytes on disk before they are read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TickerList list;
        // An entry put in beforehand shows that a refused load leaves the list as it was, neither
        // emptied nor partly filled.
        list.add(QStringLiteral("KEPT"));
        try {
            list.loadFromFile(path);
            ADD_FAILURE() << "no error for " << named;
        } catch (const FileError& error) {
            EXPECT_EQ(error.message().toStdString(),
                      QStringLiteral("The ticker list \"%1\" was not read: its %2 holds a control "
                                     "character, which no ticker has.")
                          .arg(path, QLatin1String(named))
                          .toStdString());
        }
        EXPECT_EQ(list.entries(), QStringList{QStringLiteral("KEPT")}) << named;
        EXPECT_THROW(firstSortedLines(path, 125), FileError) << named;
    }

    // Letters of the 8-bit code page are no control characters.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unicode counts U+0080 as a control character, so a check by Unicode category would wrongly
    // refuse this line.
    file.write("\xe9T\xa0\x80\r\n");
    file.close();
    TickerList list;
    list.loadFromFile(path);
    EXPECT_EQ(list.entries(), QStringList{QString::fromLatin1("\xe9T\xa0\x80")});
}

TEST(RegionalLocale, FollowsTheLocaleWithFourDigitYears)
{
    // Qt's own short date pattern for this locale has a two-digit year, so the settings must widen
    // it to yyyy. Month names count from 0, which makes index 2 March.
    const pelmora::RegionalSettings us = regionalSettingsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.shortDatePattern, "M/d/yyyy");
    EXPECT_EQ(us.dateSeparator, '/');
    EXPECT_EQ(us.decimalSeparator, '.');
    EXPECT_EQ(us.shortMonthNames[2], "Mar");

    const pelmora::RegionalSettings de = regionalSettingsOf(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.shortDatePattern, "dd.MM.yyyy");
    EXPECT_EQ(de.dateSeparator, '.');
    EXPECT_EQ(de.decimalSeparator, ',');

    // The C locale is expected to give the same date pattern and separators as US English.
    const pelmora::RegionalSettings c = regionalSettingsOf(QLocale::c());
    EXPECT_EQ(c.shortDatePattern, "M/d/yyyy");
    EXPECT_EQ(c.dateSeparator, '/');
    EXPECT_EQ(c.decimalSeparator, '.');
    EXPECT_EQ(c.shortMonthNames[11], "Dec");
}
