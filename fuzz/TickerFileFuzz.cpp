// The ticker list file reader over any file: a file with a control character in a line
// is refused by the number of its first such line, leaving the list as it was; any other
// gives the file's distinct lines (case ignored), sorted, without line breaks, and
// writing them and reading them back gives the same list and the same bytes.
#include "TickerList.h"

#include "FileError.h"
#include "FuzzSupport.h"
#include "TickerOrder.h"
#include "TickerReference.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    static Sandbox sandbox({"docs"});
    sandbox.reset();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const fs::path file = sandbox.folder("docs") / "YAHOOtickers.txt";
    writeFile(file, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const QString path = QString::fromStdString(file.string());

    const QStringList lines = referenceLines(bytes);
    TickerList list;
    list.add(QStringLiteral("BEFORE"));
    if (const qsizetype bad = firstControlLine(lines)) {
        try {
            list.loadFromFile(path);
            fail("a line with a control character was read");
        } catch (const FileError& error) {
            require(error.message().contains(QStringLiteral(": its line %1 (").arg(bad)),
                    "the refusal does not name the first line with a control character: " +
                        error.message().toStdString());
        }
        require(list.entries() == QStringList{QStringLiteral("BEFORE")}, "a refused file changed the list");
        require(readFile(file) == std::string(bytes.constData(), std::size_t(bytes.size())),
                "a refused file was changed");
        sandbox.requireNothingElse();
        return 0;
    }
    try {
        list.loadFromFile(path);
    } catch (const FileError& error) {
        fail("the ticker file could not be read: " + error.message().toStdString());
    }
    const QStringList& entries = list.entries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        require(!entry.contains(QLatin1Char('\r')) && !entry.contains(QLatin1Char('\n')),
                "an entry holds a line break");
        if (i > 0)
            require(compareTickers(entries[i - 1], entry) < 0, "entries out of order or repeated");
    }
    // Every line is there (or one equal to it, case ignored), and nothing else.
    for (const QString& line : lines) {
        const auto found = std::lower_bound(entries.begin(), entries.end(), line, tickerLess);
        require(found != entries.end() && compareTickers(*found, line) == 0, "a line of the file is missing");
    }
    for (const QString& entry : entries)
        require(lines.contains(entry), "an entry that is no line of the file");

    // Written and read back: the same entries, CR LF after each, every byte as it was.
    if (!list.isEmpty()) {
        try {
            list.saveToFile(path);
        } catch (const FileError& error) {
            fail("the ticker file could not be written: " + error.message().toStdString());
        }
        require(namesIn(sandbox.folder("docs")) == std::vector<std::string>{"YAHOOtickers.txt"},
                "a file was left beside the ticker file");
        QByteArray expected;
        for (const QString& entry : entries)
            expected += entry.toLatin1() + "\r\n";
        require(QByteArray::fromStdString(readFile(file)) == expected, "the written file is not the list");
        TickerList again;
        again.loadFromFile(path);
        require(again.entries() == entries, "the list read back differs");
    }
    sandbox.requireNothingElse();
    return 0;
}
