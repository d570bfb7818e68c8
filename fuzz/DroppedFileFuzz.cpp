// The dropped-file reader over any file: refused, by the number of its first such line,
// when a line holds a control character; else at most 125 entries, sorted, and the same
// as the file's lines sorted and cut to the first 125 (duplicates stay; among lines equal
// but for case, either may be the one kept).
#include "TickerList.h"

#include "FileError.h"
#include "FuzzSupport.h"
#include "TickerOrder.h"
#include "TickerReference.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz;
    static Sandbox sandbox({"drop"});
    sandbox.reset();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const fs::path file = sandbox.folder("drop") / "list.txt";
    writeFile(file, std::string_view(bytes.constData(), std::size_t(bytes.size())));

    QStringList expected = referenceLines(bytes);
    QStringList kept;
    const qsizetype bad = firstControlLine(expected);
    try {
        kept = firstSortedLines(QString::fromStdString(file.string()), 125);
        require(bad == 0, "a line with a control character was read");
    } catch (const FileError& error) {
        require(bad != 0, "the dropped file could not be read: " + error.message().toStdString());
        require(error.message().contains(QStringLiteral(": its line %1 (").arg(bad)),
                "the refusal does not name the first line with a control character");
        expected.clear();
    }
    std::stable_sort(expected.begin(), expected.end(), tickerLess);
    if (expected.size() > 125)
        expected.erase(expected.begin() + 125, expected.end());
    require(kept.size() == expected.size(), "not the 125 lines that sort first");
    for (qsizetype i = 0; i < kept.size(); ++i) {
        require(compareTickers(kept[i], expected[i]) == 0, "not the lines that sort first, in order");
        require(bytes.contains(kept[i].toLatin1()), "an entry that is no line of the file");
    }
    require(readFile(file) == std::string(bytes.constData(), std::size_t(bytes.size())),
            "the dropped file was changed");
    sandbox.requireNothingElse();
    return 0;
}
