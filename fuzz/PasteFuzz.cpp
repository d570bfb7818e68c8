// The paste parser over any clipboard text and any room left in the list: never more
// entries than room, each a line of the text in order with a-z upper-cased, none
// holding CR, LF or a zero byte; a last line without LF only when the text ran out first.
#include "TickerText.h"

#include "FuzzSupport.h"

namespace {

QString upperedLatin1(QByteArray line)
{
    for (char& c : line)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return QString::fromLatin1(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    if (size == 0)
        return 0;
    // The first byte tells how full the list is (0 to 125 entries, the rest as 125).
    const qsizetype room = 125 - qMin<qsizetype>(data[0], 125);
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QStringList entries = pastedEntries(text, room);

    require(entries.size() <= room, "more entries than the list has room for");
    // The same walk, written plainly: CR skipped, LF ends an entry, zero ends the text.
    QStringList expected;
    QByteArray line;
    bool ended = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (expected.size() == room) {
            ended = false;
            break;
        }
        const char c = text.at(i);
        if (c == '\0')
            break;
        if (c == '\r')
            continue;
        if (c == '\n') {
            expected.append(upperedLatin1(line));
            line.clear();
        } else {
            line += c;
        }
    }
    if (ended && !line.isEmpty() && expected.size() < room)
        expected.append(upperedLatin1(line));
    require(entries == expected, "the pasted entries differ from the lines of the text");
    for (const QString& entry : entries) {
        require(!entry.contains(QLatin1Char('\r')) && !entry.contains(QLatin1Char('\n')) && !entry.contains(QChar(0)),
                "an entry holds a line break or a zero byte");
        for (QChar c : entry)
            require(!(c >= u'a' && c <= u'z'), "a lower-case letter was left");
    }
    return 0;
}
