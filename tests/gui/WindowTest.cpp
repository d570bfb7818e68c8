/*
 * Checks the fixed side of the window: captions, hints, sizes, tab order and popup menu, and how
 * the Esc key is tracked. Widgets are found by object name, so renaming one breaks these tests.
 * Tables of expected values are worked through in loops, and failures name the widget. The layout
 * test switches between output forms and measures texts in the widgets' own fonts against the room
 * they have.
 */
#include "FormDriver.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTest>

class Window : public FormTest {};

TEST_F(Window, ControlsCarryTheirCaptionsAndHints)
{
    start();
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Pelmora"));
    EXPECT_EQ(form().size(), QSize(241, 410));
    EXPECT_EQ(form().minimumSize(), QSize(241, 410)); // it may grow, never shrink
    // One mask for both buttons: the result is zero only if neither is set.
    EXPECT_FALSE(form().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form().windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form().toolTip(), QStringLiteral("Press F1 key for Help"));

    // A null caption skips only the caption test; the hint is compared in every row.
    struct Control {
        const char* name;
        const char* caption; // nullptr: not checked
        const char* hint;
    };
    const Control controls[] = {
        {"lblVantrelCom", nullptr, "Click Me to visit the Vantrel site"},
        {"pbDownload", nullptr, ""},
        {"lblSaveToDir", nullptr, "Your data will be saved here"},
        {"btnSaveTo", "&Save To", "Pick folder where received data will be saved"},
        {"edSymbol", nullptr, "Type symbol/ticker then hit Enter key."},
        {"DatePicker1", nullptr, "Min=5 days   Max=10 years"},
        {"DownloadChkList", nullptr,
         "Right click for Menu. You may paste here your tickers/ymbols list or drag + drop\ntext "
         "file listing your desired tickers/symbols."},
        {"cbSource", nullptr, "Pick a data source"},
        {"ckSaveAdjCls", "Save Adj Close", "With Yahoo save only adjusted Close & Volume"},
        {"ckAddName", "Add Symbol Name",
         "Add the Symbol Name for the Ticker/Symbol to the file name. Recommended\nfor Vantrel6 users."},
        {"ckAscending", "Ascending Order", "Save in Ascending order so recent data is at the end of the file."},
        {"ckMStokUpdate", "MStock Update",
         "Save as a single file in ASCII csv format suitable for Metastock update file."},
        {"ckMStokHist", "MStock Format",
         "Save each symbol in it's own file as  ASCII csv data suitable for conversion to MetaStock format"},
        {"ckMStokFolder", "MetaStock Folder",
         "Save every symbol into the folder selected by Save To as a MetaStock data folder,\nready to chart in MetaStock."},
        {"chkNewDays", "Add New Days", "Fetch only the days since each saved file's newest day and add them to it"},
        {"chkAdjustAll", "Adjust All Prices",
         "Scale open, high, low and close by the adjusted close (Yahoo, Yahoo Chart, Tiingo, EODHD)"},
        {"edFileName", nullptr,
         "The name you want for the MetaStock daily update file.\nIt is saved in the folder selected by Save To "},
        {"btnGetData", "&Get Data", "Fetch the data"},
        {"btnDone", "&Done", "Quit program"},
    };
    for (const Control& c : controls) {
        QWidget* w = find<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        if (c.caption) {
            // Read by property name, so buttons and check boxes need no cast. The & that marks the
            // shortcut key is part of the text.
            const QString text = w->property("text").toString();
            EXPECT_EQ(text, QString::fromUtf8(c.caption)) << c.name;
        }
    }
    // None of these may have a hint. Qt passes the tool tip event of a widget without one to its
    // parent, so the window's own hint can show there.
    const std::pair<const char*, const char*> labels[] = {
        {"Label3", "v2.8.4 is a work of ..."},
        {"Label1", "Saving to"},
        {"Label4", "Start Date"},
        {"Label5", "Data Source"},
        {"edSymbolLabel", "Symbol/Ticker"},
        {"edFileNameLabel", "MStock Update File Name"},
    };
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(find<QLabel>(name)->text(), QLatin1String(caption)) << name;
        EXPECT_TRUE(find<QLabel>(name)->toolTip().isEmpty()) << name;
    }

    EXPECT_EQ(find<QLineEdit>("edFileName")->maxLength(), 48);
    // The fourth output form's caption fits its place under the list.
    auto* folder = find<QCheckBox>("ckMStokFolder");
    // sizeHint() is what the style needs for box, spacing and caption; a narrower widget would cut
    // the text.
    EXPECT_LE(folder->sizeHint().width(), folder->width());
    EXPECT_LE(folder->geometry().right(), form().width());
    auto* progress = find<QProgressBar>("pbDownload");
    EXPECT_TRUE(progress->isHidden());
    EXPECT_FALSE(progress->isEnabled());
    auto* sources = find<QComboBox>("cbSource");
    // Order matters: the position is what pickSource() takes and what is stored as Server ID, so
    // moving an item would point stored settings at another source.
    ASSERT_EQ(sources->count(), 7);
    EXPECT_EQ(sources->itemText(1), QStringLiteral("Msn"));
    EXPECT_EQ(sources->itemText(3), QStringLiteral("OTC Markets"));
    EXPECT_EQ(sources->itemText(4), QStringLiteral("Yahoo Chart"));
    EXPECT_EQ(sources->itemText(5), QStringLiteral("Tiingo"));
    EXPECT_EQ(sources->itemText(6), QStringLiteral("EODHD"));
    EXPECT_FALSE(sources->isEditable());
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
}

// What can go wrong with a fixed layout: a control partly outside the window, two
// controls on top of each other, a text cut off. Checked with the controls each choice of
// output form shows (and the progress a run shows); ctest runs this at scale 1 and again
// with QT_SCALE_FACTOR=2.
TEST_F(Window, EveryControlLiesInsideAloneAndItsTextFits)
{
    start();
    // Qt multiplies this factor with the screen's own ratio, so the check below holds where that
    // ratio is 1.
    const qreal scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    EXPECT_EQ(form().devicePixelRatio(), scale);

    // A failed ASSERT leaves the lambda, not the test, so the other forms are still checked.
    auto checkShownControls = [this](const char* forms) {
        SCOPED_TRACE(forms);
        // The progress bar's place is kept for it, also while it is hidden.
        QList<QWidget*> shown = shownControls();
        if (auto* progress = find<QWidget>("pbDownload"); progress->isHidden())
            shown.append(progress);
        // Without a lower limit an empty list would pass the checks below.
        ASSERT_GE(shown.size(), 14);
        // geometry() is relative to the parent and rect() starts at 0,0, so they compare directly
        // for controls placed straight in the window.
        for (QWidget* w : shown)
            EXPECT_TRUE(form().rect().contains(w->geometry())) << w->objectName().toStdString();
        EXPECT_EQ(overlaps(shown), QStringList());
    };
    checkShownControls("CSV");
    clickBox("ckMStokUpdate");
    // The field is hidden in CSV form, so seeing it proves that the click took effect and the next
    // call measures a different layout.
    ASSERT_TRUE(shown("edFileName"));
    checkShownControls("MStock Update");
    // Unticked first, so that the next form is measured by itself.
    clickBox("ckMStokUpdate");
    clickBox("ckMStokHist");
    checkShownControls("MStock Format");
    clickBox("ckMStokHist");

    // A label's text, also the longest the download list's caption shows during a run.
    auto fitsLabel = [](QLabel* label, const QString& text) {
        // Frame and margins are left out, which gives the room the text really has.
        const QRect room = label->contentsRect();
        // Measured as a single line, so a label that would have to wrap fails even if it is tall
        // enough.
        const QSize needed = label->fontMetrics().size(Qt::TextSingleLine, text);
        EXPECT_LE(needed.width(), room.width()) << label->objectName().toStdString() << ": " << text.toStdString();
        EXPECT_LE(needed.height(), room.height()) << label->objectName().toStdString() << ": " << text.toStdString();
    };
    // Labels inside compound controls are left out; those controls place them.
    for (QLabel* label : form().findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        fitsLabel(label, label->text());
    auto* caption = find<QLabel>("lblSymList");
    // Passed in as text, so no run of 125 tickers is needed to measure them.
    fitsLabel(caption, RunController::listCaptionFor(125));
    fitsLabel(caption, QStringLiteral("Fetching 125 of 125"));

    // Buttons: text, icon and margins as their style asks.
    for (const char* name : {"btnSaveTo", "btnGetData", "btnDone"}) {
        QWidget* w = find<QWidget>(name);
        EXPECT_LE(w->sizeHint().width(), w->width()) << name;
        EXPECT_LE(w->sizeHint().height(), w->height()) << name;
    }
    // Option boxes: box, spacing and text side by side, each as high as the line.
    for (const char* name : {"ckSaveAdjCls", "ckAddName", "ckAscending", "ckMStokUpdate", "ckMStokHist"}) {
        auto* box = find<QCheckBox>(name);
        EXPECT_LE(box->sizeHint().width(), box->width()) << name;
        // Font and indicator are tested separately, since either can be the taller one, depending
        // on the style.
        EXPECT_LE(box->fontMetrics().height(), box->height()) << name;
        EXPECT_LE(box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box), box->height()) << name;
    }
    // Every source's name beside the box's arrow.
    auto* sources = find<QComboBox>("cbSource");
    EXPECT_LE(sources->sizeHint().width(), sources->width());
    // The start date in the user's short form, beside the calendar button.
    auto* picker = find<QDateEdit>("DatePicker1");
    // The picker shows its text in an inner line edit that leaves room for the button; the
    // picker's full width would hide an overlap.
    auto* dateText = picker->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    EXPECT_LE(dateText->fontMetrics().horizontalAdvance(dateText->text()), dateText->width())
        << dateText->text().toStdString();
}

TEST_F(Window, TabOrderAndContextMenu)
{
    start();
    // edFileName is hidden at this point but is listed too: hiding a widget does not take it out
    // of the focus chain.
    const char* order[] = {"btnSaveTo",     "DatePicker1",     "cbSource",      "ckSaveAdjCls",
                           "ckAddName",     "ckAscending",     "ckMStokUpdate", "ckMStokHist",
                           "ckMStokFolder", "chkNewDays",      "chkAdjustAll",  "edFileName",
                           "edSymbol",      "DownloadChkList", "btnGetData",    "btnDone"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        // The chain also holds labels and inner widgets. From DatePicker1, for example, the loop
        // passes the picker's line edit before it reaches cbSource.
        QWidget* next = find<QWidget>(order[i])->nextInFocusChain();
        // Inner widgets of a compound control (the picker's line edit) come first.
        while (next && (next->parentWidget() != &form() || next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, find<QWidget>(order[i + 1])) << order[i];
    }

    auto* menu = find<QMenu>("PopupMenu1");
    // Separators get a dash, so their places are compared as well.
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({"&Check All", "&Uncheck All", "-", "&Paste", "-", "&Delete All", "-", "&Retry Failed",
                                  "Show C&hart", "Show R&esults", "Sa&ve Results...", "&Open Save Folder", "-",
                                  "&Settings...", "Check Co&nnection"}));
    // Separators count in the index: 0 and 1 are the check actions, 2 is a separator and 3 is
    // Paste.
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
}

TEST_F(Window, EscIsSeenAsHeldUntilReleased)
{
    start();
    // The watcher is not told about the edit field, yet has to notice keys sent there.
    EscKeyWatcher watcher;
    QWidget* edit = find<QWidget>("edSymbol");
    EXPECT_FALSE(watcher.isDown());
    // keyPress() sends no release, so Esc stays down. The B pressed in between must not clear it;
    // the release of Esc does.
    QTest::keyPress(edit, Qt::Key_Escape);
    EXPECT_TRUE(watcher.isDown());
    QTest::keyPress(edit, Qt::Key_B);
    EXPECT_TRUE(watcher.isDown());
    QTest::keyRelease(edit, Qt::Key_Escape);
    EXPECT_FALSE(watcher.isDown());
}
