/*
 * Drives the window's option boxes and checks which of them show and which stay ticked after
 * clicks, a change of source or a start from stored settings. Cases are written as strings of
 * letters: controlOf turns a clicked letter into a control, and shownLetters and tickedLetters
 * read the window back in the order of the table, which the expected strings must keep. Settings
 * stored at close reach the next start within a test, so the click tables untick their boxes
 * before closing. Later tests turn to the start date, the save folder, the help file and the site
 * label.
 */
#include "DesktopChmViewer.h"
#include "FormDriver.h"

#include "Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTest>

namespace {

// The option boxes by the letters the rules use, and the update file name edit.
const std::pair<char, const char*> letters[] = {
    {'A', "ckSaveAdjCls"},  {'N', "ckAddName"},   {'S', "ckAscending"},
    {'U', "ckMStokUpdate"}, {'H', "ckMStokHist"}, {'E', "edFileName"},
};

// Gives nullptr for a letter outside the table, and callers use the result unchecked, so the cases
// may hold only letters listed above.
const char* controlOf(char letter)
{
    for (const auto& [l, name] : letters)
        if (l == letter)
            return name;
    return nullptr;
}

// As an event filter it sees a key press just before the watched control does, and it returns
// false so that the press goes on to the control. A count of 0 therefore means that the key was
// taken earlier.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : m_key(key) {}
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

} // namespace

class OptionRules : public FormTest {
protected:
    QString shownLetters()
    {
        QString out;
        for (const auto& [letter, name] : letters)
            if (shown(name))
                out += QLatin1Char(letter);
        return out;
    }
    QString tickedLetters()
    {
        QString out;
        // "E" is an edit and has no tick to ask for.
        for (const auto& [letter, name] : letters)
            if (letter != 'E' && box(name)->isChecked())
                out += QLatin1Char(letter);
        return out;
    }
};

TEST_F(OptionRules, ClicksShowHideAndUntickAsTheRulesSay)
{
    struct Case {
        int source;
        const char* clicks; // letters clicked in turn
        const char* shown;
        const char* ticked;
    };
    // Source 0 is Yahoo and 1 is MSN, which does not offer "A". Take {0, "NSS"}: "N" hides "U" and
    // "H", and "S" is ticked and unticked again. "U" and "H" stay hidden, because "N" still bars
    // them, so "ANS" shows and "N" is ticked.
    const Case cases[] = {
        {0, "S", "ANS", "S"},
        {0, "SS", "ANSUH", ""},
        {1, "SS", "NSUH", ""},
        {0, "NS", "ANS", "NS"},
        {0, "NSS", "ANS", "N"},
        {0, "N", "ANS", "N"},
        {2, "NN", "NSUH", ""},
        {0, "U", "UE", "U"},
        {0, "UU", "ANSUH", ""},
        {3, "UU", "NSUH", ""},
        {0, "H", "H", "H"},
        {0, "HH", "ANSUH", ""},
        {1, "HH", "NSUH", ""},
        {0, "A", "ANS", "A"},
        {0, "AA", "ANSUH", ""},
        {0, "AS", "ANS", "AS"},
        {0, "ASS", "ANS", "A"},
        {1, "U", "UE", "U"},
        // With Save Adj Close ticked on Yahoo, no other rule brings the MetaStock forms back.
        {0, "ANN", "ANS", "A"},
    };
    for (const Case& c : cases) {
        start();
        pickSource(c.source);
        for (const char* click = c.clicks; *click; ++click) {
            // A user cannot click a hidden box, so a case that tries to is wrong in itself and
            // ends here.
            ASSERT_TRUE(shown(controlOf(*click))) << c.clicks << ": " << *click << " is hidden";
            clickBox(controlOf(*click));
        }
        EXPECT_EQ(shownLetters(), QLatin1String(c.shown)) << "source " << c.source << ", " << c.clicks;
        EXPECT_EQ(tickedLetters(), QLatin1String(c.ticked)) << "source " << c.source << ", " << c.clicks;
        // Nothing ticked is kept for the next case.
        for (const auto& [letter, name] : letters)
            if (letter != 'E')
                box(name)->setChecked(false);
        pickSource(0);
        close();
    }
}

TEST_F(OptionRules, StoredTicksRunTheirRulesAtStartUp)
{
    struct Case {
        int serverId, adjClose, ascending, addName;
        const char* shown;
        const char* ticked;
    };
    // In the second case "A" is stored ticked but MSN does not offer it: the tick is kept, the box
    // is hidden, and the MetaStock forms show as if it were not ticked.
    const Case cases[] = {
        {0, 1, 0, 0, "ANS", "A"}, {1, 1, 0, 0, "NSUH", "A"}, {2, 0, 1, 0, "NS", "S"},
        {0, 0, 0, 1, "ANS", "N"}, {3, 0, 0, 0, "NSUH", ""},
    };
    for (const Case& c : cases) {
        // The four settings are written for each case, zeros included, so nothing that the last
        // close() stored slips into the next start.
        sandbox.storeSetting(QStringLiteral("Options/Server ID"), c.serverId);
        sandbox.storeSetting(QStringLiteral("Options/AdjClose"), c.adjClose);
        sandbox.storeSetting(QStringLiteral("Options/Ascending"), c.ascending);
        sandbox.storeSetting(QStringLiteral("Options/AddSymbolName"), c.addName);
        start();
        EXPECT_EQ(shownLetters(), QLatin1String(c.shown)) << "server " << c.serverId;
        EXPECT_EQ(tickedLetters(), QLatin1String(c.ticked)) << "server " << c.serverId;
        close();
    }
}

TEST_F(OptionRules, SaveAdjCloseAndTheMetaStockFormsNeverMeetWhereTheSourceOffersIt)
{
    // Each case starts with Save Adj Close ticked on Yahoo, then goes to MSN, where it
    // does not apply, clicks there and comes back to a source that offers it.
    struct Case {
        const char* clicksOnMsn;
        int back;
        const char* shownOnMsn;
        const char* shownBack;
        const char* tickedBack;
    };
    // In "SSU" the two clicks on "S" cancel out and "U" is ticked, which leaves "UE" on MSN. Back
    // on Yahoo the older tick on "A" wins: "U" is unticked and hidden. "N" does not conflict with
    // "A", so it survives as "AN".
    const Case cases[] = {
        {"", 0, "NSUH", "ANS", "A"}, {"SS", 0, "NSUH", "ANS", "A"}, {"SSU", 0, "UE", "ANS", "A"},
        {"H", 0, "H", "ANS", "A"},   {"H", 4, "H", "ANS", "A"}, // Yahoo Chart offers it too
        {"N", 0, "NS", "ANS", "AN"},
    };
    for (const Case& c : cases) {
        start();
        clickBox("ckSaveAdjCls");
        pickSource(1);
        for (const char* click = c.clicksOnMsn; *click; ++click) {
            ASSERT_TRUE(shown(controlOf(*click))) << c.clicksOnMsn << ": " << *click << " is hidden";
            clickBox(controlOf(*click));
        }
        EXPECT_EQ(shownLetters(), QLatin1String(c.shownOnMsn)) << c.clicksOnMsn;
        pickSource(c.back);
        EXPECT_EQ(shownLetters(), QLatin1String(c.shownBack)) << c.clicksOnMsn << ", back to " << c.back;
        EXPECT_EQ(tickedLetters(), QLatin1String(c.tickedBack)) << c.clicksOnMsn << ", back to " << c.back;
        for (const auto& [letter, name] : letters)
            if (letter != 'E')
                box(name)->setChecked(false);
        // The case that comes back to 4 leaves that source stored, so the one after it starts
        // there and not on Yahoo. That does no harm, as Save Adj Close is offered there too.
        close();
    }

    // Stored ticked with MSN shown: the MetaStock forms are offered until Yahoo is picked.
    sandbox.storeSetting(QStringLiteral("Options/Server ID"), 1);
    sandbox.storeSetting(QStringLiteral("Options/AdjClose"), 1);
    start();
    EXPECT_EQ(shownLetters(), QLatin1String("NSUH"));
    pickSource(0);
    EXPECT_EQ(shownLetters(), QLatin1String("ANS"));
}

TEST_F(OptionRules, ARunRefusesSaveAdjCloseWithAMetaStockForm)
{
    // Set before the window starts; record->sent then shows whether the run sent anything.
    useScriptedClient();
    start();
    for (const char* form : {"ckMStokUpdate", "ckMStokHist"}) {
        // However the boxes came to be ticked together.
        box("ckSaveAdjCls")->setChecked(true);
        box(form)->setChecked(true);
        // Makes sure that ticking the second box did not untick the first, or the refusal below
        // would not be put to the test.
        ASSERT_TRUE(box("ckSaveAdjCls")->isChecked());
        dialogs.shown.clear();
        getData();
        ASSERT_EQ(dialogs.shown.size(), 1) << form;
        EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(dialogs.shown[0].text.toStdString(),
                  "Save Adj Close keeps only the adjusted close, and MStock Update and MStock Format "
                  "need the open, high and low as well. Untick Save Adj Close, or save CSV files.");
        // The run is refused as a whole before any work: nothing is sent, no entry changes its
        // state and no file is written.
        EXPECT_TRUE(record->sent.empty());
        EXPECT_EQ(states(), QList<EntryState>(list()->count(), EntryState::Unchecked));
        EXPECT_TRUE(filesIn(sandbox.defaultSaveDir()).isEmpty());
        // Unticked, so that the next form meets Save Adj Close alone.
        box(form)->setChecked(false);
    }
}

TEST_F(OptionRules, HiddenBoxesAreStoredAsTheyStand)
{
    start();
    clickBox("ckSaveAdjCls");
    pickSource(1);
    EXPECT_FALSE(shown("ckSaveAdjCls"));
    // MSN hides the box but does not clear it, so the choice is still there when a source that
    // offers it comes back, and it is stored as 1.
    EXPECT_TRUE(box("ckSaveAdjCls")->isChecked());
    ASSERT_TRUE(close());
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/AdjClose")).toInt(), 1);
}

TEST_F(OptionRules, ANewStartDateUnchecksEveryEntry)
{
    start();
    triggerMenu("CheckAll");
    // One entry is made grey, so that both other states, Checked and Grayed, have to fall back to
    // Unchecked.
    list()->setState(1, EntryState::Grayed);
    auto* picker = find<QDateEdit>("DatePicker1");
    picker->setFocus();
    // The Down key changes the section that is current; with the day chosen it takes one day off,
    // from the 15th to the 14th.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(picker->date(), QDate(2025, 12, 14));
    EXPECT_EQ(states(), QList<EntryState>(list()->count(), EntryState::Unchecked));
}

TEST_F(OptionRules, OldStartDatesWarnOnlyForMsnWhenThePickerIsLeft)
{
    struct Case {
        int source;
        int daysBack;
        bool warns;
    };
    // The limit itself does not warn. Counted back from 2026-12-15, 1800 days give 2022-01-10,
    // which passes, and 1801 give 2022-01-09, which warns. The other two cases show that the age
    // alone is not enough without MSN.
    const Case cases[] = {{1, 1801, true}, {1, 1800, false}, {0, 1801, false}, {2, 3000, false}};
    for (const Case& c : cases) {
        start();
        pickSource(c.source);
        auto* picker = find<QDateEdit>("DatePicker1");
        // The picker must have the focus before it can lose it, and the warning comes with that
        // loss, not with the change of date.
        picker->setFocus();
        picker->setDate(QDate(2026, 12, 15).addDays(-c.daysBack));
        find<QWidget>("cbSource")->setFocus();
        // Lets whatever the change of focus has queued run before the dialogs are counted.
        QCoreApplication::processEvents();
        if (c.warns) {
            ASSERT_EQ(dialogs.shown.size(), 1) << c.daysBack;
            EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Warning);
            EXPECT_EQ(dialogs.shown[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(dialogs.shown[0].text,
                      QStringLiteral("You will get weekly data with MSN\nif you ask for about 5 or "
                                     "more years of data"));
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty()) << c.source << " " << c.daysBack;
        }
        dialogs.shown.clear();
        close();
    }

    // Choosing MSN after the date was set does not warn.
    start();
    auto* picker = find<QDateEdit>("DatePicker1");
    picker->setFocus();
    picker->setDate(QDate(2026, 12, 15).addDays(-3000));
    // The last case stored source 2, so the picker is left under a source that does not warn. MSN
    // is picked only afterwards, and the old date is not looked at again.
    find<QWidget>("cbSource")->setFocus();
    pickSource(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(OptionRules, SaveToChangesTheSourcesFolderUnlessCancelled)
{
    start();
    pickSource(2);
    // No folder stands for a cancelled dialog; the three checks on the saved folder below expect
    // it unchanged, on the form and on the label.
    dialogs.setNextFolder(std::nullopt);
    find<QPushButton>("btnSaveTo")->click();
    ASSERT_EQ(dialogs.folderAsks.size(), 1);
    EXPECT_EQ(dialogs.folderAsks[0].title, QStringLiteral("Select Folder/Directory"));
    EXPECT_EQ(dialogs.folderAsks[0].prompt,
              QStringLiteral("This is the Folder/Directory where your downloaded data will be saved."));
    EXPECT_EQ(dialogs.folderAsks[0].initialFolder, sandbox.defaultSaveDir());
    EXPECT_EQ(form().saveToDir(), sandbox.defaultSaveDir());
    EXPECT_EQ(find<PathLabel>("lblSaveToDir")->path(), sandbox.defaultSaveDir());

    dialogs.setNextFolder(QStringLiteral("/srv/google"));
    find<QPushButton>("btnSaveTo")->click();
    EXPECT_EQ(form().saveToDir(), QStringLiteral("/srv/google"));
    EXPECT_EQ(find<PathLabel>("lblSaveToDir")->path(), QStringLiteral("/srv/google"));
    // Each source has its own folder: the new one belongs to source 2, and source 0 keeps the
    // default.
    EXPECT_EQ(form().dataDirOf(2), QStringLiteral("/srv/google"));
    EXPECT_EQ(form().dataDirOf(0), sandbox.defaultSaveDir());
}

TEST_F(OptionRules, DoneClosesTheWindow)
{
    start();
    auto* done = find<QPushButton>("btnDone");
    // The "&" marks the letter that works with Alt and is not shown as such.
    EXPECT_EQ(done->text(), QStringLiteral("&Done"));
    done->click();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(OptionRules, F1OpensTheHelpFileAndNoControlSeesIt)
{
    DesktopChmViewer desktop(sandbox, true);
    start();
    auto* edit = find<QWidget>("edSymbol");
    KeyCounter counter(Qt::Key_F1);
    // Within this test the name hides the table of letters above.
    KeyCounter letters(Qt::Key_A);
    edit->installEventFilter(&counter);
    edit->installEventFilter(&letters);
    // F1 has to open the help with Shift or Ctrl held too, so three presses make three openings.
    for (auto modifiers : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier})
        QTest::keyClick(edit, Qt::Key_F1, modifiers);
    EXPECT_EQ(counter.presses, 0);
    ASSERT_EQ(shell.opened.size(), 3);
    // Beside the program, as the help event opens it; the current folder may be any.
    EXPECT_EQ(shell.opened[0],
              QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Pelmora2Help.chm")));
    // A plain letter does reach the edit, which also proves that a counter installed this way
    // counts; the 0 for F1 would mean little without it.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(letters.presses, 1); // other keys pass on
}

TEST_F(OptionRules, TheHelpEventOpensTheHelpFileBesideTheProgram)
{
    DesktopChmViewer desktop(sandbox, true);
    start();
    // The second way to the help: the event goes straight to a control, without a key press, and
    // has to end at the same file.
    QHelpEvent help(QEvent::WhatsThis, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(find<QWidget>("cbSource"), &help);
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0].toLocalFile(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Pelmora2Help.chm"));
}

TEST_F(OptionRules, TheSiteLabelOpensTheMakersSiteOnADoubleClick)
{
    start();
    auto* label = find<QLabel>("lblVantrelCom");
    // A single click must do nothing, so the double click below accounts for the one address
    // opened.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(shell.opened.isEmpty());
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened[0], QUrl(QStringLiteral("http://www.vantrel.com/")));
    EXPECT_EQ(label->text(), QStringLiteral("www.vantrel.com"));
    close();

    // Both are settings; an address that is no web address is not opened.
    sandbox.storeSetting(QStringLiteral("Site/Name"), QStringLiteral("example.org"));
    sandbox.storeSetting(QStringLiteral("Site/Address"), QStringLiteral("https://example.org/pelmora"));
    start();
    EXPECT_EQ(find<QLabel>("lblVantrelCom")->text(), QStringLiteral("example.org"));
    QTest::mouseDClick(find<QLabel>("lblVantrelCom"), Qt::LeftButton);
    // The list of opened addresses runs on across the restarts, so only its last entry belongs to
    // this double click.
    EXPECT_EQ(shell.opened.last(), QUrl(QStringLiteral("https://example.org/pelmora")));
    close();

    // A file address could start a program on this machine. It is passed over, and the double
    // click opens the built-in address in its place.
    sandbox.storeSetting(QStringLiteral("Site/Address"), QStringLiteral("file:///bin/sh"));
    start();
    QTest::mouseDClick(find<QLabel>("lblVantrelCom"), Qt::LeftButton);
    EXPECT_EQ(shell.opened.last(), QUrl(QStringLiteral("http://www.vantrel.com/")));
}

// "MetaStock Folder" (F) beside the rules of the other boxes: a MetaStock form that
// keeps "Add Symbol Name", never shown with "MStock Update File Name", whose place it
// shares.
TEST_F(OptionRules, TheFolderFormFollowsTheOtherBoxes)
{
    // A table of its own, since "F" in the shared one would change the strings that the other
    // tests expect. "F" stands last, so it ends the strings.
    const std::pair<char, const char*> withFolder[] = {
        {'A', "ckSaveAdjCls"}, {'N', "ckAddName"},  {'S', "ckAscending"},   {'U', "ckMStokUpdate"},
        {'H', "ckMStokHist"},  {'E', "edFileName"}, {'F', "ckMStokFolder"},
    };
    // Gives "" and not nullptr for an unknown letter, unlike controlOf.
    auto nameOf = [&](char letter) {
        for (const auto& [l, name] : withFolder)
            if (l == letter)
                return name;
        return "";
    };
    struct Case {
        int source;
        const char* clicks;
        const char* shown;
        const char* ticked;
    };
    // "F" leaves only "N" beside it. Unticking it brings back just what "N" allows: after "NFF"
    // the result is "ANSF", with "U" and "H" still barred by the tick on "N". With "FNN" the
    // folder form is still ticked, so "NF" stays.
    const Case cases[] = {
        {0, "", "ANSUHF", ""}, {0, "F", "NF", "F"},     {0, "FF", "ANSUHF", ""}, {1, "FF", "NSUHF", ""},
        {0, "NF", "NF", "NF"}, {0, "NFF", "ANSF", "N"}, {0, "FN", "NF", "NF"},   {0, "FNN", "NF", "F"},
        {0, "S", "ANS", "S"},  {0, "SS", "ANSUHF", ""}, {0, "U", "UE", "U"},     {0, "UU", "ANSUHF", ""},
        {0, "H", "H", "H"},    {0, "HH", "ANSUHF", ""}, {0, "A", "ANS", "A"},    {0, "AA", "ANSUHF", ""},
    };
    for (const Case& c : cases) {
        start();
        pickSource(c.source);
        for (const char* click = c.clicks; *click; ++click) {
            ASSERT_TRUE(shown(nameOf(*click))) << c.clicks << ": " << *click << " is hidden";
            clickBox(nameOf(*click));
        }
        QString shownNow, tickedNow;
        for (const auto& [letter, name] : withFolder) {
            if (shown(name))
                shownNow += QLatin1Char(letter);
            if (letter != 'E' && box(name)->isChecked())
                tickedNow += QLatin1Char(letter);
        }
        EXPECT_EQ(shownNow, QLatin1String(c.shown)) << "source " << c.source << ", " << c.clicks;
        EXPECT_EQ(tickedNow, QLatin1String(c.ticked)) << "source " << c.source << ", " << c.clicks;
        for (const auto& [letter, name] : withFolder)
            if (letter != 'E')
                box(name)->setChecked(false);
        pickSource(0);
        close();
    }

    // Ticked where Save Adj Close does not apply, the folder form gives way to it on a
    // source where it does, as the other MetaStock forms do.
    start();
    pickSource(1);
    clickBox("ckSaveAdjCls");
    clickBox("ckMStokFolder");
    // Both boxes were ticked under MSN, where Save Adj Close has no say. The change to Yahoo
    // brings its rule into force, and the folder form loses its tick as well as its place.
    pickSource(0);
    EXPECT_FALSE(box("ckMStokFolder")->isChecked());
    EXPECT_FALSE(shown("ckMStokFolder"));
    EXPECT_TRUE(shown("ckSaveAdjCls") && shown("ckAscending") && shown("ckAddName"));
}
