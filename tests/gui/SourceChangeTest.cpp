/*
 * Moves the main window from one data source to another and checks what must follow: ticker list,
 * save folder, update file name and visible options. Files and settings go into the sandbox before
 * pickSource() reads them. A change first saves the list being left, then loads the new one, so a
 * failed save keeps the old source while a failed load still moves on.
 */
#include "FormDriver.h"

#include "Clock.h"
#include "Widgets.h"

#include <QDir>
#include <QLineEdit>

class SourceChange : public FormTest {
protected:
    // A literal passed here ends at its first zero byte; bytes holding a zero need a QByteArray
    // made with its length.
    void writeList(const char* file, const QByteArray& bytes)
    {
        writeBytes(sandbox.tickerFile(QLatin1String(file)), bytes);
    }
};

TEST_F(SourceChange, EachSourceKeepsItsOwnListInItsFile)
{
    writeList("YAHOOtickers.txt", "IBM\r\n");
    // Five lines give three entries: the second IBM and the second blank line are dropped.
    writeList("MSNtickers.txt", "MSFT\r\nIBM\r\nIBM\r\n\r\n\r\n");
    start();
    typeTicker(QStringLiteral("aapl"));
    list()->setState(0, EntryState::Checked);

    pickSource(1);
    EXPECT_EQ(entries(), QStringList({"", "IBM", "MSFT"}));
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))), QByteArray("AAPL\r\nIBM\r\n"));
    EXPECT_EQ(form().lastSource(), 1);
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 3"));

    triggerMenu("DeleteAll");
    pickSource(0);
    EXPECT_EQ(entries(), QStringList({"AAPL", "IBM"}));
    // AAPL was ticked before the change, but the file holds names only, so a reloaded list comes
    // back unticked.
    EXPECT_EQ(states(), QList<EntryState>({EntryState::Unchecked, EntryState::Unchecked}));
    // The emptied MSN list left its file as it was.
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("MSNtickers.txt"))),
              QByteArray("MSFT\r\nIBM\r\nIBM\r\n\r\n\r\n"));
}

TEST_F(SourceChange, PickingTheShownSourceChangesNothing)
{
    start();
    list()->setState(2, EntryState::Checked);
    find<QLineEdit>("edFileName")->setText(QStringLiteral("mine.txt"));
    // A real change would reload the list unticked and compose a new file name.
    pickSource(0);
    EXPECT_EQ(list()->state(2), EntryState::Checked);
    EXPECT_EQ(find<QLineEdit>("edFileName")->text(), QStringLiteral("mine.txt"));
}

TEST_F(SourceChange, FolderAndUpdateFileNameFollowTheSourceAndTheDayOfTheChange)
{
    sandbox.storeSetting(QStringLiteral("Dirs/GoogleDataDir"), QStringLiteral("/data/google"));
    start();
    // Set after start(), so only a name composed at the change carries this day. Months count from
    // zero below: index 2 is March.
    pelmora::Clock::setToday(std::chrono::year{2027} / std::chrono::March / std::chrono::day{5});
    pickSource(2);
    const QString march = QString::fromStdString(form().regionalSettings().shortMonthNames[2]);
    EXPECT_EQ(find<QLineEdit>("edFileName")->text(),
              QStringLiteral("Update from GOOGLE 05") + march + QStringLiteral("2027.txt"));
    EXPECT_EQ(form().saveToDir(), QStringLiteral("/data/google"));
    EXPECT_EQ(find<PathLabel>("lblSaveToDir")->path(), QStringLiteral("/data/google"));
    pickSource(3);
    EXPECT_TRUE(find<QLineEdit>("edFileName")->text().startsWith(QStringLiteral("Update from OTC_Markets 05")));
    pickSource(1);
    EXPECT_TRUE(find<QLineEdit>("edFileName")->text().startsWith(QStringLiteral("Update from MSN 05")));
    EXPECT_EQ(form().saveToDir(), sandbox.defaultSaveDir());
}

TEST_F(SourceChange, OptionVisibilitySuitsTheNewSource)
{
    start();
    pickSource(2);
    EXPECT_FALSE(shown("ckSaveAdjCls"));
    EXPECT_TRUE(shown("ckAscending"));
    EXPECT_TRUE(shown("ckAddName"));

    clickBox("ckMStokUpdate");
    pickSource(0);
    // This source shows the box in CSV form; the update form hides it, so source and form decide
    // together.
    EXPECT_FALSE(shown("ckSaveAdjCls"));
    EXPECT_FALSE(shown("ckAscending"));
    EXPECT_FALSE(shown("ckAddName"));
    EXPECT_TRUE(shown("ckMStokUpdate"));
    EXPECT_TRUE(shown("edFileName"));
}

TEST_F(SourceChange, AListThatCannotBeSavedKeepsTheWindowOnItsSource)
{
    start();
    typeTicker(QStringLiteral("new"));
    const QString yahooFile = sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"));
    // start() has made the file, and a folder cannot take a name in use.
    QFile::remove(yahooFile);
    QDir().mkdir(yahooFile); // a folder where the file should be: writing fails

    pickSource(1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Cannot create file")));
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), 0);
    EXPECT_EQ(form().lastSource(), 0);
    EXPECT_EQ(form().saveToDir(), sandbox.defaultSaveDir());
    EXPECT_TRUE(entries().contains(QStringLiteral("NEW")));
}

TEST_F(SourceChange, AListThatCannotBeReadShowsTheNewSourceEmpty)
{
    sandbox.storeSetting(QStringLiteral("Dirs/MSNDataDir"), QStringLiteral("/data/msn"));
    start();
    const QString msnFile = sandbox.tickerFile(QStringLiteral("MSNtickers.txt"));
    QFile::remove(msnFile);
    QDir().mkdir(msnFile);

    pickSource(1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Cannot open file")));
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), 1);
    EXPECT_EQ(form().lastSource(), 1);
    EXPECT_EQ(form().saveToDir(), QStringLiteral("/data/msn"));
    EXPECT_EQ(list()->count(), 0);
    // The list is empty and empty lists are not written, so the folder does not block closing.
    EXPECT_TRUE(close());
    EXPECT_TRUE(QFileInfo(msnFile).isDir());
}

TEST_F(SourceChange, TickerFilesOfAnyBytesLoadWhole)
{
    // LF followed by CR makes two line ends, hence the empty line between A and C.
    QByteArray bytes = "B\rA\n\rC";
    for (int i = 0; i < 10000; ++i)
        bytes += "\nT" + QByteArray::number(i);
    // Joins onto T9999 as one line of 100005 characters, which must not be split.
    bytes += QByteArray(100000, 'x') + '\n' + QByteArray("Z\r\n\xe9");
    writeList("GOOGLEtickers.txt", bytes);
    start();
    pickSource(2);
    ASSERT_EQ(list()->count(), 4 + 10000 + 2); // B, A, the empty line, C; the T lines (the last runs long); Z, \xe9
    EXPECT_EQ(entries().first(), QString());
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 10006"));
}

TEST_F(SourceChange, AListWithAControlCharacterIsRefusedAndItsFileNeverWrittenOver)
{
    // The length keeps the zero byte in: 5 bytes for IBM and its line end, 5 for the second
    // ticker, 2 for its line end and 3 for ZZZ make 15.
    const QByteArray msn("IBM\r\nMS\0FT\r\nZZZ\r\n", 15);
    writeList("MSNtickers.txt", msn);
    const QString msnFile = sandbox.tickerFile(QStringLiteral("MSNtickers.txt"));
    start();
    pickSource(1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        QStringLiteral("The ticker list \"%1\" was not read: its line 2 (\"MS\\x00FT\")").arg(msnFile)))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(form().lastSource(), 1);

    // Whatever is typed into the list shown, the file keeps all its lines.
    typeTicker(QStringLiteral("new"));
    // Leaving a source normally writes its list, which here would replace three lines by one.
    pickSource(0);
    EXPECT_EQ(readBytes(msnFile), msn);
    pickSource(1);
    typeTicker(QStringLiteral("new"));
    // Not writing a refused list does not count as a failed save, so closing succeeds.
    ASSERT_TRUE(close());
    EXPECT_EQ(readBytes(msnFile), msn);

    // Mended, it is read and written as any list.
    writeList("MSNtickers.txt", "IBM\r\nMSFT\r\n");
    start();
    pickSource(1);
    typeTicker(QStringLiteral("new"));
    ASSERT_TRUE(close());
    EXPECT_EQ(readBytes(msnFile), QByteArray("IBM\r\nMSFT\r\nNEW\r\n"));
}
