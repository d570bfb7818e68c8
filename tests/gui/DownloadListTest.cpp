/*
 * Drives the window's download list with typed tickers, mouse presses, menu commands and dropped
 * files, and compares the entries, check states and caption that come out. A test writes its
 * ticker files, opens the window through startWith and then acts on it. Throughout, the list is
 * sorted, may hold duplicates and empty entries, and is kept to 125 entries when tickers are
 * typed, pasted or dropped, though a list loaded from a ticker file may be longer. Closing the
 * window writes the list back to its file.
 */
#include "FormDriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

// Pads the number with zeros to three digits, so that sorting as text keeps the order of the
// numbers: numbered("T", 125) runs from T000 to T124.
QStringList numbered(const QString& prefix, int count)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all.append(QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')));
    return all;
}

} // namespace

class DownloadList : public FormTest {
protected:
    // Starts with the Yahoo list holding exactly these entries.
    void startWith(const QStringList& yahoo)
    {
        // The file must be written before start(), so that the window finds these entries when it
        // opens.
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText(yahoo).toLatin1());
        start();
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = sandbox.root() + u'/' + name;
        writeBytes(path, bytes);
        return path;
    }
};

TEST_F(DownloadList, TypedTickersAreTrimmedUpperCasedAndSorted)
{
    startWith({"MSFT"});
    typeTicker(QStringLiteral("  ibm  "));
    typeTicker(QStringLiteral("ibm"));
    typeTicker(QStringLiteral("   "));
    typeTicker(QStringLiteral("^gspc"));
    // The three blanks are not an empty edit: they are trimmed to an empty entry, which sorts
    // first and is counted in the caption. A ticker typed twice stays in the list twice.
    EXPECT_EQ(entries(), QStringList({"", "^GSPC", "IBM", "IBM", "MSFT"}));
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 5"));
    EXPECT_TRUE(find<QLineEdit>("edSymbol")->text().isEmpty());

    // A double-click adds too, and an empty edit adds nothing.
    auto* edit = find<QLineEdit>("edSymbol");
    edit->setText(QStringLiteral("aapl"));
    QTest::mouseDClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList({"", "^GSPC", "AAPL", "IBM", "IBM", "MSFT"}));

    // The same ticker twice is saved once.
    ASSERT_TRUE(close());
    // The empty entry is saved as well, as the bare line end at the start of the file.
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))),
              QByteArray("\r\n^GSPC\r\nAAPL\r\nIBM\r\nMSFT\r\n"));
}

TEST_F(DownloadList, AFullListTakesNoMoreTypedOrPastedTickers)
{
    startWith(numbered(QStringLiteral("T"), 125));
    // The ticker is dropped without a word: the edit is cleared as after a successful entry and no
    // dialog appears.
    typeTicker(QStringLiteral("A"));
    EXPECT_EQ(list()->count(), 125);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 125"));
    EXPECT_TRUE(find<QLineEdit>("edSymbol")->text().isEmpty());
    EXPECT_FALSE(entries().contains(QStringLiteral("A")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DownloadList, PastedLinesBecomeEntriesAndTheClipboardIsEmptied)
{
    // A line end closes a line and does not open another, so "ibm\r\nmsft\r\n" gives two entries,
    // while a last line without one still counts, as "b" does in the second case. The text ends at
    // a null character: of "d", null, "e" just the "d" is taken.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("ibm\r\nmsft\r\n"), {"IBM", "MSFT"}},
        {QStringLiteral("a\r\n\r\nb"), {"", "A", "B"}},
        {QStringLiteral(" x \n"), {" X "}}, // no trimming
        {QStringLiteral("a\rb"), {"AB"}},   // CR alone is skipped
        {QStringLiteral("c\nd") + QChar(0) + QStringLiteral("e\n"), {"C", "D"}},
        {QStringLiteral("\n\n\n"), {"", "", ""}}, // the list keeps every empty entry
    };
    for (const auto& [text, added] : cases) {
        startWith({});
        setClipboard(text);
        mousePressOnList(Qt::RightButton);
        triggerMenu("Paste");
        const QStringList& expected = added;
        EXPECT_EQ(entries(), expected) << text.toStdString();
        EXPECT_FALSE(clipboardHasText());
        // Paste is off right after the command, without another click, because the clipboard is
        // now empty.
        EXPECT_FALSE(form().findChild<QAction*>(QStringLiteral("Paste"))->isEnabled());
        EXPECT_EQ(listCaption(), QStringLiteral("Download List - %1").arg(expected.size()));
        // Closing saves the list to the ticker file, so it has to happen before the next case
        // writes that file anew.
        close();
    }
}

TEST_F(DownloadList, PasteStopsAtTheLimitAndStillEmptiesTheClipboard)
{
    startWith(numbered(QStringLiteral("T"), 120));
    setClipboard(numbered(QStringLiteral("p"), 10).join(u'\n') + u'\n');
    mousePressOnList(Qt::RightButton);
    triggerMenu("Paste");
    // There is room for five of the ten pasted lines, so P000 to P004 get in and P005 is the first
    // left out.
    EXPECT_EQ(list()->count(), 125);
    EXPECT_TRUE(entries().contains(QStringLiteral("P004")));
    EXPECT_FALSE(entries().contains(QStringLiteral("P005")));
    EXPECT_FALSE(clipboardHasText());

    // Ten thousand lines of anything into an empty list: only 125 are taken.
    triggerMenu("DeleteAll");
    // Each line holds a control character, which pasting accepts, while a dropped file with such a
    // line is refused.
    QString junk;
    for (int i = 0; i < 10000; ++i)
        junk += QString::fromLatin1("\x01\xff line %1 \r\n").arg(i);
    setClipboard(junk);
    mousePressOnList(Qt::RightButton);
    triggerMenu("Paste");
    EXPECT_EQ(list()->count(), 125);
}

TEST_F(DownloadList, PasteIsEnabledOnlyByARightClickWithTextOnTheClipboard)
{
    startWith({"IBM"});
    auto* paste = form().findChild<QAction*>(QStringLiteral("Paste"));
    EXPECT_FALSE(paste->isEnabled());
    setClipboard(QStringLiteral("x"));
    // Whether Paste is enabled is decided at each press: the left press below turns it off
    // although the text is still on the clipboard.
    mousePressOnList(Qt::RightButton);
    EXPECT_TRUE(paste->isEnabled());
    mousePressOnList(Qt::LeftButton);
    EXPECT_FALSE(paste->isEnabled());
    QGuiApplication::clipboard()->clear();
    mousePressOnList(Qt::RightButton);
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(DownloadList, DeleteKeyRemovesTheSelectedEntryAndLeavingClearsSelection)
{
    startWith({"A", "B", "C"});
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete); // nothing selected: nothing goes
    EXPECT_EQ(entries(), QStringList({"A", "B", "C"}));

    list()->item(1)->setSelected(true);
    // Shift makes no difference to the Delete key here.
    QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(entries(), QStringList({"A", "C"}));
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 2"));

    list()->item(0)->setSelected(true);
    find<QWidget>("edSymbol")->setFocus();
    // Lets the pending events of the focus change be handled before the selection is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(list()->selectedItems().isEmpty());
}

TEST_F(DownloadList, CheckBoxesCycleAndMenuCommandsSetEveryEntry)
{
    startWith({"A", "B"});
    // A click moves the state on by one, from Unchecked to Grayed to Checked and back to
    // Unchecked.
    clickCheckBoxOf(0);
    EXPECT_EQ(list()->state(0), EntryState::Grayed);
    clickCheckBoxOf(0);
    EXPECT_EQ(list()->state(0), EntryState::Checked);
    clickCheckBoxOf(0);
    EXPECT_EQ(list()->state(0), EntryState::Unchecked);

    // A marker text in the caption's label: if the check commands rewrote the caption, it would be
    // gone at the end.
    find<QLabel>("lblSymList")->setText(QStringLiteral("kept"));
    triggerMenu("CheckAll");
    EXPECT_EQ(states(), QList<EntryState>({EntryState::Checked, EntryState::Checked}));
    triggerMenu("UncheckAll");
    EXPECT_EQ(states(), QList<EntryState>({EntryState::Unchecked, EntryState::Unchecked}));
    EXPECT_EQ(listCaption(), QStringLiteral("kept"));
}

TEST_F(DownloadList, ADroppedFileReplacesTheListCutToTheFirst125)
{
    startWith({"OLD"});
    list()->setState(0, EntryState::Checked);
    QStringList lines = numbered(QStringLiteral("S"), 200);
    // The file begins with S199, so the result shows that sorting comes before cutting; cutting
    // first would lose S000. Of the sorted lines, S000 to S123 are 124 entries and s001 is one
    // more, which makes 125.
    std::reverse(lines.begin(), lines.end());
    lines.append(QStringLiteral("s001")); // duplicates stay, case kept
    const QString path = writeFile(QStringLiteral("drop.txt"), lines.join(QStringLiteral("\r\n")).toLatin1());

    dropFiles({path});
    ASSERT_EQ(list()->count(), 125);
    EXPECT_EQ(entries().first(), QStringLiteral("S000"));
    EXPECT_EQ(entries().mid(1, 2), QStringList({"S001", "s001"}));
    EXPECT_EQ(entries().last(), QStringLiteral("S123"));
    EXPECT_FALSE(entries().contains(QStringLiteral("OLD")));
    // The check mark set on OLD does not pass to the entry that takes its row.
    EXPECT_EQ(states(), QList<EntryState>(125, EntryState::Unchecked));
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 125"));
}

TEST_F(DownloadList, DropsThatAreNotOneReadableFile)
{
    startWith({"KEEP"});
    const QString a = writeFile(QStringLiteral("a.txt"), "X\r\n");
    const QString b = writeFile(QStringLiteral("b.txt"), "Y\r\n");

    dropFiles({a, b}); // two files: nothing changes
    EXPECT_EQ(entries(), QStringList({"KEEP"}));

    dropFiles({QStringLiteral("/proc/self/mem")}); // exists, but reading fails
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Cannot open file \"/proc/self/mem\"")));
    EXPECT_EQ(entries(), QStringList({"KEEP"}));

    // Binary data: a line with a control character is refused by its number.
    dialogs.shown.clear();
    QByteArray binary = "GOOD\r\n";
    for (int i = 0; i < 20000; ++i)
        binary += char((i * 37) % 256);
    dropFiles({writeFile(QStringLiteral("binary.dat"), binary)});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral(": its line 2 (")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(entries(), QStringList({"KEEP"}));

    // Very long lines and CR-only lines load without harm.
    dropFiles({writeFile(QStringLiteral("long.txt"), QByteArray(200000, 'L') + '\r' + "MID\rEND")});
    EXPECT_EQ(list()->count(), 3);
}

TEST_F(DownloadList, ADroppedFolderLoadsNothingButCutsTheList)
{
    // Must exist before source 1 is picked, as that is when its list is loaded.
    writeBytes(sandbox.tickerFile(QStringLiteral("MSNtickers.txt")),
               tickerFileText(numbered(QStringLiteral("M"), 200)).toLatin1());
    startWith({"A"});
    pickSource(1);
    EXPECT_EQ(list()->count(), 200); // a loaded list is shown whole
    // The entries stay those of the loaded list, but the limit is applied all the same, leaving
    // M000 to M124.
    dropFiles({sandbox.root()});
    EXPECT_EQ(list()->count(), 125);
    EXPECT_EQ(entries().last(), QStringLiteral("M124"));
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 125"));
}
