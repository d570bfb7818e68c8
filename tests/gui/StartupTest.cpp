/*
 * Checks what the window takes from stored settings and ticker files when it starts, and what it
 * leaves behind when it closes. Tests prepare the sandbox before start(), since that is when it is
 * read, and look at stored values after close(). A second start() uses the same sandbox, so what
 * the first window saved is its input. The recorded dialogs show which bad values were reported.
 */
#include "FormDriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "Widgets.h"

namespace {

// In the order the list shows them, as the tests compare it with entries(). Byte order would
// differ: ^ (0x5E) comes after the capital letters there.
const QStringList yahooDefaults = {"^AORD", "^FTSE", "^GDAXI", "^GSPC",    "^GSPTSE", "^IXIC",  "^MXX", "^N225",
                                   "^NDX",  "BP.L",  "CP.TO",  "EURUSD=X", "UG.PA",   "VOW.DE", "YHOO"};

} // namespace

class Startup : public FormTest {};

TEST_F(Startup, FirstStartCreatesFoldersAndDefaultListsAndShowsYahoo)
{
    start();

    EXPECT_TRUE(QFileInfo(sandbox.defaultSaveDir()).isDir());
    const std::pair<const char*, QStringList> files[] = {
        {"YAHOOtickers.txt", yahooDefaults},
        {"MSNtickers.txt",
         {"$AU:AOI", "$CA:OSPTX", "$DE:DAX", "$FR:PX1", "$GB:UKX", "$JP:N225", "$NL:AEX", "$US:COMPX", "$US:HGX",
          "$US:INDU", "$US:INX", "DE:VOW", "EURUSD", "FR:BNP", "GB:RBS", "MSFT", "RBS"}},
        {"GOOGLEtickers.txt",
         {"AAPL", "DIA", "ETR:VOW", "GLD", "GOOG", "IBM", "LON:BP", "LON:RBS", "OIL", "PINK:VLKAY", "QQQ", "SPY"}},
        {"OTCtickers.txt",
         {"AAMC", "ALDA", "AMZG", "BDCO", "DJIA", "DTRX", "GLD", "IBM", "MHGU", "MSK", "NDX", "ONVO", "OTCM", "QQQ",
          "RBS-G", "ROIL", "SPX", "SPY"}},
    };
    for (const auto& [name, expected] : files) {
        EXPECT_EQ(readBytes(sandbox.tickerFile(QLatin1String(name))), tickerFileText(expected).toLatin1()) << name;
    }

    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), 0);
    EXPECT_EQ(form().lastSource(), 0);
    for (const char* name : {"ckSaveAdjCls", "ckAddName", "ckAscending", "ckMStokUpdate", "ckMStokHist"}) {
        EXPECT_FALSE(box(name)->isChecked()) << name;
        EXPECT_TRUE(shown(name)) << name;
    }
    EXPECT_EQ(entries(), yahooDefaults);
    EXPECT_EQ(states(), QList<EntryState>(15, EntryState::Unchecked));
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 15"));
    EXPECT_EQ(find<PathLabel>("lblSaveToDir")->path(), sandbox.defaultSaveDir());
    EXPECT_EQ(form().saveToDir(), sandbox.defaultSaveDir());
    EXPECT_EQ(form().tickerDir(), sandbox.tickerDir());

    auto* picker = find<QDateEdit>("DatePicker1");
    // The day the window has to take as today. The start date is then 2025-12-15, the latest
    // 2026-12-08 and the earliest 2016-12-17, as 3650 days are ten years less two leap days.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(picker->date(), today.addDays(-365));
    EXPECT_EQ(picker->maximumDate(), today.addDays(-7));
    EXPECT_EQ(picker->minimumDate(), today.addDays(-3650));

    EXPECT_FALSE(shown("edFileName"));
    EXPECT_FALSE(shown("edFileNameLabel"));
    // The name is composed at start although its field is still hidden. Months count from zero, so
    // 11 is December.
    const QString month = QString::fromStdString(form().regionalSettings().shortMonthNames[11]);
    EXPECT_EQ(find<QLineEdit>("edFileName")->text(),
              QStringLiteral("Update from YAHOO 15") + month + QStringLiteral("2026.txt"));
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("edSymbol"));

    EXPECT_TRUE(form().hasTickerList());
    EXPECT_GE(form().runSerial(), 0);
    EXPECT_LE(form().runSerial(), 9999);
    EXPECT_TRUE(form().helpFile().endsWith(QStringLiteral("/Pelmora2Help.chm")));
    EXPECT_TRUE(form().tempDir().startsWith(sandbox.root() + QStringLiteral("/tmp/pelmora-")));
    EXPECT_EQ(form().outputMode(), pelmora::OutputMode::Csv);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(Startup, OptionsFoldersAndListsComeBackAfterARestart)
{
    start();
    clickBox("ckAscending");
    clickBox("ckAddName");
    // Queued before the click, which opens the folder dialog and takes this answer. The folder
    // goes to the source shown, here Yahoo.
    dialogs.setNextFolder(sandbox.root() + QStringLiteral("/yahoo-out"));
    find<QPushButton>("btnSaveTo")->click();
    typeTicker(QStringLiteral("ibm"));
    // The change of source saves the Yahoo list; close() saves the MSN list. The restart needs
    // both.
    pickSource(1);
    dialogs.setNextFolder(sandbox.root() + QStringLiteral("/msn-out"));
    find<QPushButton>("btnSaveTo")->click();
    typeTicker(QStringLiteral("zz"));
    ASSERT_TRUE(close());

    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), 1);
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Ascending")).toInt(), 1);
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/AddSymbolName")).toInt(), 1);
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/AdjClose")).toInt(), 0);
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Dirs/TickerDir")).toString(), sandbox.tickerDir());
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Dirs/YahooDataDir")).toString(),
              sandbox.root() + QStringLiteral("/yahoo-out"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Dirs/MSNDataDir")).toString(),
              sandbox.root() + QStringLiteral("/msn-out"));
    // Stored although Google was never picked.
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Dirs/GoogleDataDir")).toString(), sandbox.defaultSaveDir());

    start();
    // Server ID is a position in the source box, so the window reopens on MSN.
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), 1);
    EXPECT_TRUE(box("ckAscending")->isChecked());
    EXPECT_TRUE(box("ckAddName")->isChecked());
    EXPECT_FALSE(box("ckMStokUpdate")->isChecked());
    EXPECT_EQ(form().saveToDir(), sandbox.root() + QStringLiteral("/msn-out"));
    EXPECT_TRUE(entries().contains(QStringLiteral("ZZ")));
    pickSource(0);
    EXPECT_TRUE(entries().contains(QStringLiteral("IBM")));
    EXPECT_EQ(form().saveToDir(), sandbox.root() + QStringLiteral("/yahoo-out"));
}

TEST_F(Startup, ValuesOfTheWrongTypeAreReportedAndTheWindowStillWorks)
{
    // A word for a number, a number as text and a list for a path: only the second can be
    // converted, so two messages follow.
    sandbox.storeSetting(QStringLiteral("Options/Server ID"), QStringLiteral("Google"));
    sandbox.storeSetting(QStringLiteral("Options/AdjClose"), QStringLiteral("1"));
    sandbox.storeSetting(QStringLiteral("Dirs/TickerDir"), QStringList({"a", "b"}));
    start();

    EXPECT_EQ(dialogs.texts(), QStringList({"Invalid data type for 'Server ID'", "Invalid data type for 'TickerDir'"}));
    EXPECT_EQ(dialogs.shown.first().icon, MessageIcon::Error);
    EXPECT_TRUE(form().hasTickerList());
    // A refused value falls back alone: source 0 and the standard ticker folder, while AdjClose
    // still applies.
    EXPECT_EQ(form().lastSource(), 0);
    EXPECT_EQ(entries(), yahooDefaults);
    EXPECT_TRUE(box("ckSaveAdjCls")->isChecked()); // text that is a number is a number
    EXPECT_EQ(form().tickerDir(), sandbox.tickerDir());

    typeTicker(QStringLiteral("new"));
    ASSERT_TRUE(close());
    // The bad text has been replaced by the source in use.
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), 0);
    EXPECT_TRUE(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))).contains("NEW\r\n"));
}

TEST_F(Startup, ServerIdOutsideTheSourcesShowsNoList)
{
    // Positions run from 0 to 6, so this is the first past the end. It is a proper integer, so its
    // type is not what rules it out.
    sandbox.storeSetting(QStringLiteral("Options/Server ID"), 7);
    start();
    EXPECT_EQ(find<QComboBox>("cbSource")->currentIndex(), -1);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(form().lastSource(), MainForm::NoSourceShown);
    EXPECT_EQ(find<PathLabel>("lblSaveToDir")->path(), sandbox.defaultSaveDir());
    ASSERT_TRUE(close());
    // No selection is stored as -1 and replaces the 7.
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Server ID")).toInt(), -1);
}

TEST_F(Startup, AMissingTickerFolderIsReportedAndClosingStillWorks)
{
    const QString gone = sandbox.root() + QStringLiteral("/gone");
    sandbox.storeSetting(QStringLiteral("Dirs/TickerDir"), gone);
    // Set before start() so that the run below gets scripted data.
    useScriptedClient();
    start();

    // Several lists cannot be created, but only the first failure is reported.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(
        dialogs.shown[0].text.startsWith(QStringLiteral("Cannot create file \"%1/YAHOOtickers.txt\". ").arg(gone)))
        << dialogs.shown[0].text.toStdString();
    // A configured folder is not created, unlike the default save folder.
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(form().lastSource(), 0);
    EXPECT_EQ(list()->count(), 0);

    // The window is usable: a ticker added is downloaded and saved.
    typeTicker(QStringLiteral("IBM"));
    getData();
    EXPECT_EQ(states(), QList<EntryState>{EntryState::Checked});
    EXPECT_EQ(filesIn(sandbox.defaultSaveDir()), QStringList{"IBM.csv"});
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(close()); // the list cannot be saved: the window stays
    EXPECT_EQ(dialogs.shown.size(), 2);
    // The failed save gave the list up, so the next close has nothing to write. Without this the
    // window could not be closed while the folder is missing.
    EXPECT_FALSE(form().hasTickerList());
    EXPECT_TRUE(close()); // the second close completes
    // The setting keeps the missing folder, so it is used again once it is back.
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Dirs/TickerDir")).toString(), gone);
}

TEST_F(Startup, ExistingFilesAreKeptAndEmptyFoldersCountAsMissing)
{
    // ibm and IBM count as one ticker in the first spelling, the two blank lines as one entry, and
    // A needs no line end.
    writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), "ibm\r\nIBM\r\n\r\n\r\nA");
    sandbox.storeSetting(QStringLiteral("Dirs/TickerDir"), QString());
    sandbox.storeSetting(QStringLiteral("Dirs/YahooDataDir"), QString());
    start();
    EXPECT_EQ(entries(), QStringList({"", "A", "ibm"}));
    // Loading does not tidy the file; duplicates stay on disk.
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))), QByteArray("ibm\r\nIBM\r\n\r\n\r\nA"));
    EXPECT_EQ(form().saveToDir(), sandbox.defaultSaveDir());
    EXPECT_EQ(form().tickerDir(), sandbox.tickerDir());
}

TEST_F(Startup, AnEmptiedListLeavesItsFileAsItWas)
{
    start();
    triggerMenu("DeleteAll");
    EXPECT_EQ(listCaption(), QStringLiteral("Download List - 0"));
    ASSERT_TRUE(close());
    start();
    // These come from the file the first start wrote. Emptying a list is thus not kept over a
    // restart.
    EXPECT_EQ(entries(), yahooDefaults);
}

TEST_F(Startup, AListWithAZeroByteIsNeitherCutShortNorWrittenBackAtClose)
{
    // The 15 bytes stop after ZZZ, without a line end. A list loaded and saved would end in CR LF,
    // so even a faithful rewrite would show.
    const QByteArray yahoo("IBM\r\nMS\0FT\r\nZZZ\r\n", 15);
    writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), yahoo);
    start();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("its line 2 (\"MS\\x00FT\")")))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(list()->count(), 0); // not MS, the start of another ticker
    ASSERT_TRUE(close());
    EXPECT_EQ(readBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt"))), yahoo);
}
