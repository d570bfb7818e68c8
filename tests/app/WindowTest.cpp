/*
 * Checks the main window as a user first meets it: the place, caption and hint of its controls,
 * the order in which Tab visits them, the list's context menu, and how a held Esc key is noticed.
 * Each test calls start() first, then looks controls up by object name with find, so renaming one
 * breaks these tests. The expected values stand in tables, and a failure names the entry it
 * belongs to.
 */
#include "FormDriver.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

class Window : public FormTest {};

TEST_F(Window, ControlsSitWhereTheLayoutPutsThemWithTheirCaptionsAndHints)
{
    start();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pelmora"));
    EXPECT_EQ(form().size(), QSize(241, 434));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(form().minimumSize(), form().maximumSize());
    EXPECT_FALSE(form().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form().toolTip(), QStringLiteral("Press F1 key for Help"));

    struct Control {
        const char* name;
        QRect place;
        const char* caption; // nullptr: not checked
        const char* hint;
    };
    // A null caption skips that check, while an empty hint is compared and means that the control
    // must have no tooltip.
    const Control controls[] = {
        {"lblVantrelCom", {20, 21, 200, 21}, nullptr, "Click Me to visit the Vantrel site"},
        {"pbDownload", {20, 48, 200, 12}, nullptr, ""},
        {"lblSaveToDir", {10, 78, 220, 13}, nullptr, "Your data will be saved here"},
        {"btnSaveTo", {10, 97, 96, 32}, "&Save To", "Pick folder where received data will be saved"},
        {"edSymbol", {134, 110, 96, 21}, nullptr, "Type symbol/ticker then hit Enter key."},
        {"DatePicker1", {10, 152, 96, 21}, nullptr, "Min=5 days   Max=10 years"},
        {"DownloadChkList", {134, 152, 96, 173}, nullptr,
         "Right click for Menu. You may paste here your tickers/ymbols list or drag + drop\ntext "
         "file listing your desired tickers/symbols."},
        {"cbSource", {10, 195, 96, 21}, nullptr, "Pick a data source"},
        {"ckSaveAdjCls", {10, 226, 118, 17}, "Save Adj Close",
         "With Yahoo save only adjusted Close & Volume"},
        {"ckAddName", {10, 249, 118, 17}, "Add Symbol Name",
         "Add the Symbol Name for the Ticker/Symbol to the file name. Recommended\nfor Vantrel6 users."},
        {"ckAscending", {10, 273, 118, 17}, "Ascending Order",
         "Save in Ascending order so recent data is at the end of the file."},
        {"ckMStokUpdate", {10, 297, 118, 17}, "MStock Update",
         "Save as a single file in ASCII csv format suitable for Metastock update file."},
        {"ckMStokHist", {10, 320, 118, 17}, "MStock Format",
         "Save each symbol in it's own file as  ASCII csv data suitable for conversion to MetaStock format"},
        {"edFileName", {10, 343, 221, 21}, nullptr,
         "The name you want for the MetaStock daily update file.\nIt is saved in the folder selected by Save To "},
        {"btnGetData", {18, 370, 88, 34}, "&Get Data", "Fetch the data"},
        {"btnDone", {132, 370, 88, 34}, "&Done", "Quit program"},
    };
    for (const Control& c : controls) {
        QWidget* w = find<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        if (c.caption) {
            // Read as a Qt property, so one loop serves buttons and check boxes alike without
            // knowing their classes.
            const QString text = w->property("text").toString();
            EXPECT_EQ(text, QString::fromUtf8(c.caption)) << c.name;
        }
    }
    const std::pair<const char*, const char*> labels[] = {
        {"Label3", "v2.8.4 is a work of ..."}, {"Label1", "Saving to"},  {"Label4", "Start Date"},
        {"Label5", "Data Source"},             {"edSymbolLabel", "Symbol/Ticker"},
        {"edFileNameLabel", "MStock Update File Name"},
    };
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(find<QLabel>(name)->text(), QLatin1String(caption)) << name;
        EXPECT_TRUE(find<QLabel>(name)->toolTip().isEmpty()) << name;
    }

    EXPECT_EQ(find<QLineEdit>("edFileName")->maxLength(), 48);
    auto* progress = find<QProgressBar>("pbDownload");
    // isHidden() asks about the bar itself; isVisible() would be false as well if only a parent
    // were not shown.
    EXPECT_TRUE(progress->isHidden());
    EXPECT_FALSE(progress->isEnabled());
    auto* sources = find<QComboBox>("cbSource");
    // ASSERT, because the entries are read by index below. The fixed positions make the order of
    // the sources part of the check.
    ASSERT_EQ(sources->count(), 7);
    EXPECT_EQ(sources->itemText(1), QStringLiteral("Msn"));
    EXPECT_EQ(sources->itemText(3), QStringLiteral("OTC Markets"));
    EXPECT_EQ(sources->itemText(4), QStringLiteral("Yahoo Chart"));
    EXPECT_EQ(sources->itemText(5), QStringLiteral("Tiingo"));
    EXPECT_EQ(sources->itemText(6), QStringLiteral("EODHD"));
    EXPECT_FALSE(sources->isEditable());
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(Window, TabOrderAndContextMenu)
{
    start();
    const char* order[] = {"btnSaveTo",     "DatePicker1", "cbSource", "ckSaveAdjCls",
                           "ckAddName",     "ckAscending", "ckMStokUpdate", "ckMStokHist",
                           "edFileName",    "edSymbol",    "DownloadChkList", "btnGetData",
                           "btnDone"};
    // Compares each control with the one after it, 12 pairs for 13 names. The step from btnDone
    // back to the first is not checked.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* next = find<QWidget>(order[i])->nextInFocusChain();
        // Inner widgets of a compound control (the picker's line edit) come first.
        while (next && (next->parentWidget() != &form() || next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        // The loop above passes over widgets that are not direct children of the form or take no
        // focus, such as labels. If it ran out of widgets, next would be null and fail here.
        EXPECT_EQ(next, find<QWidget>(order[i + 1])) << order[i];
    }

    auto* menu = find<QMenu>("PopupMenu1");
    // Separators are written as a dash, so their places are compared along with the texts.
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({"&Check All", "&Uncheck All", "-", "&Paste", "-", "&Delete All"}));
    // Index 3 is Paste, since the separator at index 2 counts as an action too.
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
}

TEST_F(Window, EscIsSeenAsHeldUntilReleased)
{
    start();
    // Created before the keys are sent. It is given no widget, yet must notice keys that go to the
    // edit field.
    EscKeyWatcher watcher;
    QWidget* edit = find<QWidget>("edSymbol");
    EXPECT_FALSE(watcher.isDown());
    QTest::keyPress(edit, Qt::Key_Escape);
    EXPECT_TRUE(watcher.isDown());
    // Another key pressed meanwhile must not count as letting go of Esc; only its own release
    // does.
    QTest::keyPress(edit, Qt::Key_B);
    EXPECT_TRUE(watcher.isDown());
    QTest::keyRelease(edit, Qt::Key_Escape);
    EXPECT_FALSE(watcher.isDown());
}
