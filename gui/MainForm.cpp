// The window's make-up, start-up and shut-down.
#include "MainForm.h"

#include "Dialogs.h"
#include "FileError.h"
#include "FileUtils.h"
#include "HelpFileLocation.h"
#include "RegionalLocale.h"
#include "RunSetup.h"
#include "ShellOpener.h"
#include "StartDate.h"
#include "Version.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

QFont windowFont()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return QFont(QStringLiteral("Tahoma"), 8);
    // The common Linux sans serif faces run wider than Tahoma; narrowed a little, the
    // captions fit the places laid out for it.
    QFont font(QStringLiteral("Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

// Either kind of slash at the end is accepted. An empty folder stays empty, so joinPath("",
// "a.csv") gives "a.csv" and not a path at the root of the drive.
QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QDir::separator()) || folder.endsWith(u'/'))
        return folder;
    return folder + QDir::separator();
}

QString joinPath(const QString& folder, const QString& name)
{
    return withSeparator(folder) + name;
}

} // namespace

// The order counts: buildControls makes the widgets whose pointers RunController and the later
// steps take, the event filter reads m_downloadChkList and m_edSymbol, and formCreate sets off
// slots that may use any of them, so it comes last.
MainForm::MainForm(const MainFormServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(tr("Pelmora"));
    // Set before buildControls, which derives its bold and link fonts from font().
    setFont(windowFont());
    setMinimumSize(DefaultWidth, DefaultHeight);
    resize(DefaultWidth, DefaultHeight);
    setAcceptDrops(true);
    // Read before buildControls, which puts the site's name on the link label.
    m_site = SettingsStore().readSite();

    buildControls();
    buildPopupMenu();
    // The controller gets plain pointers to child widgets. m_run is a member, so it is destroyed
    // before the QWidget base deletes those children.
    RunController::Controls runControls;
    runControls.form = this;
    runControls.list = m_downloadChkList;
    runControls.listCaption = m_lblSymList;
    runControls.progress = m_pbDownload;
    runControls.done = m_btnDone;
    runControls.tickerEdit = m_edSymbol;
    // Everything a run reads at its start stays as it was until the run ends.
    runControls.locked = {m_btnGetData,    m_cbSource,   m_datePicker1, m_btnSaveTo,     m_edFileName,
                          m_ckSaveAdjCls,  m_ckAddName,  m_ckAscending, m_ckMStokUpdate, m_ckMStokHist,
                          m_ckMStokFolder, m_chkNewDays, m_chkAdjustAll};
    m_run = std::make_unique<RunController>(runControls, m_services.dialogs, m_services.esc);
    connect(m_run.get(), &RunController::ended, this, &MainForm::runEnded);
    connect(m_run.get(), &RunController::stateChanged, this, &MainForm::runStateChanged);
    buildResultsMenu();
    buildSettingsMenu();
    setHints();
    setTabOrder();

    // rect().center() is half the window's size. On a free area 1920 wide, the centre is at 959; a
    // window 240 wide has its own at 119, so its left edge goes to 840, leaving 840 on the right
    // too.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Key preview, the window's help event, and the list's and label's mouse events.
    qApp->installEventFilter(this);
    formCreate();
}

// Taken out before the members and child widgets go, so that no event sent during their
// destruction reaches eventFilter, which reads them.
MainForm::~MainForm()
{
    qApp->removeEventFilter(this);
}

// Places the controls at fixed pixel positions; there is no layout, so a longer caption or a new
// control needs its neighbours checked by hand. The connections come last, so that the set-up
// above them triggers no slot.
void MainForm::buildControls()
{
    auto place = [](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
    };
    QFont bold = font();
    bold.setBold(true);

    m_label3 = new QLabel(tr("v%1 is a work of ...").arg(programVersion()), this);
    place(m_label3, "Label3", 10, 8, 113, 13);
    m_label3->setFont(bold);

    m_lblVantrelCom = new QLabel(m_site.name, this);
    place(m_lblVantrelCom, "lblVantrelCom", 20, 21, 200, 21);
    QFont link = font();
    link.setBold(true);
    link.setUnderline(true);
    link.setPointSize(10);
    m_lblVantrelCom->setFont(link);
    m_lblVantrelCom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette linkPalette = m_lblVantrelCom->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    m_lblVantrelCom->setPalette(linkPalette);
    m_lblVantrelCom->setCursor(Qt::PointingHandCursor);

    m_pbDownload = new QProgressBar(this);
    place(m_pbDownload, "pbDownload", 20, 48, 200, 12);
    m_pbDownload->setTextVisible(false);
    // A range from 0 to 0 is Qt's busy display, which shows movement but no share done.
    m_pbDownload->setRange(0, 0);
    m_pbDownload->setVisible(false);
    m_pbDownload->setEnabled(false);

    m_label1 = new QLabel(tr("Saving to"), this);
    place(m_label1, "Label1", 10, 64, 45, 13);

    m_lblSaveToDir = new PathLabel(this);
    place(m_lblSaveToDir, "lblSaveToDir", 10, 78, 220, 13);
    m_lblSaveToDir->setFont(bold);
    m_lblSaveToDir->setPath(QStringLiteral("Pelmora\\csv"));

    m_btnSaveTo = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), tr("&Save To"), this);
    place(m_btnSaveTo, "btnSaveTo", 10, 97, 96, 32);

    m_edSymbol = new LabeledLineEdit(tr("Symbol/Ticker"), this);
    m_edSymbol->setObjectName(QStringLiteral("edSymbol"));
    m_edSymbol->editLabel()->setObjectName(QStringLiteral("edSymbolLabel"));
    m_edSymbol->placeAt(134, 110, 96, 21);

    m_label4 = new QLabel(tr("Start Date"), this);
    place(m_label4, "Label4", 10, 136, 50, 13);

    m_lblSymList = new QLabel(tr("Download List"), this);
    place(m_lblSymList, "lblSymList", 134, 136, 104, 13); // room for "Fetching 125 of 125"

    m_datePicker1 = new DatePicker(this);
    place(m_datePicker1, "DatePicker1", 10, 152, 96, 21);
    m_datePicker1->setCalendarPopup(true);

    m_downloadChkList = new DownloadCheckList(this);
    place(m_downloadChkList, "DownloadChkList", 134, 152, 96, 173);
    m_downloadChkList->setContextMenuPolicy(Qt::CustomContextMenu);

    m_label5 = new QLabel(tr("Data Source"), this);
    place(m_label5, "Label5", 10, 179, 59, 13);

    m_cbSource = new QComboBox(this);
    place(m_cbSource, "cbSource", 10, 195, 96, 21);
    // A row in this box is the source's index in sourceTable(). selectedSource, tickerFileOf,
    // dataDirOf and the stored server id all count on that, so the box must not be sorted or given
    // extra rows.
    for (const pelmora::SourceRow& source : pelmora::sourceTable())
        m_cbSource->addItem(tr(source.name));
    // The drop-down shows all sources without scrolling, however many the table has.
    m_cbSource->setMaxVisibleItems(int(pelmora::sourceTable().size()));
    m_cbSource->setCurrentIndex(0);

    auto box = [this, &place](const QString& caption, const char* name, int top) {
        auto* check = new QCheckBox(caption, this);
        place(check, name, 10, top, 118, 17);
        return check;
    };
    m_ckSaveAdjCls = box(tr("Save Adj Close"), "ckSaveAdjCls", 226);
    m_ckAddName = box(tr("Add Symbol Name"), "ckAddName", 249);
    m_ckAscending = box(tr("Ascending Order"), "ckAscending", 273);
    m_ckMStokUpdate = box(tr("MStock Update"), "ckMStokUpdate", 297);
    m_ckMStokHist = box(tr("MStock Format"), "ckMStokHist", 320);
    // The fourth output form sits under the list, beside the other two MetaStock forms,
    // where only "MStock Update File Name" would be, and never with it.
    m_ckMStokFolder = new QCheckBox(tr("MetaStock Folder"), this);
    place(m_ckMStokFolder, "ckMStokFolder", 128, 327, 112, 17);
    // In the row the daily update's file name takes when that form is ticked; see
    // placeNewDaysBoxes.
    m_chkNewDays = new QCheckBox(tr("Add New Days"), this);
    place(m_chkNewDays, "chkNewDays", 10, 346, 112, 17);
    m_chkAdjustAll = new QCheckBox(tr("Adjust All Prices"), this);
    place(m_chkAdjustAll, "chkAdjustAll", 124, 346, 112, 17);

    // The name is placed at 343 with a height of 21, so it reaches over the two boxes above, which
    // take 346 to 363. They cannot be shown in that row together.
    m_edFileName = new LabeledLineEdit(tr("MStock Update File Name"), this);
    m_edFileName->setObjectName(QStringLiteral("edFileName"));
    m_edFileName->editLabel()->setObjectName(QStringLiteral("edFileNameLabel"));
    m_edFileName->placeAt(10, 343, 221, 21);
    m_edFileName->setMaxLength(48);

    m_btnGetData = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), tr("&Get Data"), this);
    place(m_btnGetData, "btnGetData", 18, 370, 88, 34);

    m_btnDone = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Done"), this);
    place(m_btnDone, "btnDone", 132, 370, 88, 34);

    for (QPushButton* button : {m_btnSaveTo, m_btnGetData, m_btnDone})
        button->setAutoDefault(false);
    // Labels grow to their caption, never shrink below their place.
    for (QLabel* label : {m_label3, m_label1, m_label4, m_label5, m_edSymbol->editLabel(), m_edFileName->editLabel()})
        label->resize(qMax(label->width(), label->sizeHint().width()), label->height());

    connect(m_edSymbol, &QLineEdit::returnPressed, this, &MainForm::addSymbol);
    // For a scroll area such as the list, the point comes in the viewport's coordinates, so the
    // viewport must map it. With the pointer at x 500 and a menu 140 wide, the menu opens at 360.
    connect(m_downloadChkList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu opens with its right edge at the pointer.
        const QPoint global = m_downloadChkList->viewport()->mapToGlobal(at);
        m_popupMenu1->popup(global - QPoint(m_popupMenu1->sizeHint().width(), 0));
    });
    // activated comes only from a choice by the user, not from setCurrentIndex, so code that
    // changes the source must call cbSourceChange itself, as formCreate does.
    connect(m_cbSource, &QComboBox::activated, this, &MainForm::cbSourceChange);
    // toggled, unlike clicked, is also emitted when code changes a box. restoreOptions relies on
    // this to have the option rules run.
    connect(m_ckSaveAdjCls, &QCheckBox::toggled, this, &MainForm::ckSaveAdjClsClick);
    connect(m_ckAddName, &QCheckBox::toggled, this, &MainForm::ckAddNameClick);
    connect(m_ckAscending, &QCheckBox::toggled, this, &MainForm::ckAscendingClick);
    connect(m_ckMStokUpdate, &QCheckBox::toggled, this, &MainForm::ckMStokUpdateClick);
    connect(m_ckMStokHist, &QCheckBox::toggled, this, &MainForm::ckMStokHistClick);
    connect(m_ckMStokFolder, &QCheckBox::toggled, this, &MainForm::ckMStokFolderClick);
    // Adjusted bars give the MetaStock forms the open, high and low "Save Adj Close" leaves out.
    connect(m_chkAdjustAll, &QCheckBox::toggled, this, &MainForm::ckSaveAdjClsClick);
    // After each box's own rule, the folder box follows the others.
    for (QCheckBox* other : {m_ckSaveAdjCls, m_ckAddName, m_ckAscending, m_ckMStokUpdate, m_ckMStokHist})
        connect(other, &QCheckBox::toggled, this, &MainForm::showFolderBox);
    // Qt calls slots in the order they were connected, so this too runs after the click rule of
    // the form's box and sees the state that rule left.
    for (QCheckBox* form : {m_ckMStokUpdate, m_ckMStokFolder})
        connect(form, &QCheckBox::toggled, this, &MainForm::placeNewDaysBoxes);
    // Connected after ckSaveAdjClsClick for the same box, so showFolderBox sees what that rule has
    // made of the other options.
    connect(m_chkAdjustAll, &QCheckBox::toggled, this, &MainForm::showFolderBox);
    connect(m_datePicker1, &QDateEdit::dateChanged, this, &MainForm::datePicker1Change);
    connect(m_datePicker1, &DatePicker::exited, this, &MainForm::datePicker1Exit);
    connect(m_btnSaveTo, &QPushButton::clicked, this, &MainForm::btnSaveToClick);
    connect(m_btnDone, &QPushButton::clicked, this, &MainForm::btnDoneClick);
    connect(m_btnGetData, &QPushButton::clicked, this, &MainForm::btnGetDataClick);
}

// The menu is built once and reused. It must exist before the user can right-click the list, since
// the handler connected in buildControls uses m_popupMenu1 without a test.
void MainForm::buildPopupMenu()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_checkAll = m_popupMenu1->addAction(tr("&Check All"), this, &MainForm::checkAllClick);
    m_checkAll->setObjectName(QStringLiteral("CheckAll"));
    m_uncheckAll = m_popupMenu1->addAction(tr("&Uncheck All"), this, &MainForm::uncheckAllClick);
    m_uncheckAll->setObjectName(QStringLiteral("UncheckAll"));
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    m_paste = m_popupMenu1->addAction(tr("&Paste"), this, &MainForm::pasteClick);
    m_paste->setObjectName(QStringLiteral("Paste"));
    m_paste->setEnabled(false);
    m_popupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    m_deleteAll = m_popupMenu1->addAction(tr("&Delete All"), this, &MainForm::deleteAllClick);
    m_deleteAll->setObjectName(QStringLiteral("DeleteAll"));
}

// The window's own hint also appears over children without one, such as the plain captions,
// because Qt passes an unanswered tooltip request up to the parent.
void MainForm::setHints()
{
    // Where a hint has a long form after "|", only the short one is shown.
    setToolTip(tr("Press F1 key for Help"));
    m_lblVantrelCom->setToolTip(tr("Click Me to visit the Vantrel site"));
    m_lblSaveToDir->setToolTip(tr("Your data will be saved here"));
    m_btnSaveTo->setToolTip(tr("Pick folder where received data will be saved"));
    m_edSymbol->setToolTip(tr("Type symbol/ticker then hit Enter key."));
    m_datePicker1->setToolTip(tr("Min=5 days   Max=10 years"));
    m_downloadChkList->setToolTip(
        tr("Right click for Menu. You may paste here your tickers/ymbols list or drag + drop\n"
           "text file listing your desired tickers/symbols."));
    m_cbSource->setToolTip(tr("Pick a data source"));
    m_ckSaveAdjCls->setToolTip(tr("With Yahoo save only adjusted Close & Volume"));
    m_ckAddName->setToolTip(tr("Add the Symbol Name for the Ticker/Symbol to the file name. "
                               "Recommended\nfor Vantrel6 users."));
    m_ckAscending->setToolTip(tr("Save in Ascending order so recent data is at the end of the file."));
    m_ckMStokUpdate->setToolTip(tr("Save as a single file in ASCII csv format suitable for Metastock update file."));
    m_ckMStokHist->setToolTip(tr("Save each symbol in it's own file as  ASCII csv data suitable for "
                                 "conversion to MetaStock format"));
    m_ckMStokFolder->setToolTip(tr("Save every symbol into the folder selected by Save To as a MetaStock "
                                   "data folder,\nready to chart in MetaStock."));
    m_edFileName->setToolTip(tr("The name you want for the MetaStock daily update file.\n"
                                "It is saved in the folder selected by Save To "));
    m_btnGetData->setToolTip(tr("Fetch the data"));
    m_btnDone->setToolTip(tr("Quit program"));
    m_chkNewDays->setToolTip(tr("Fetch only the days since each saved file's newest day and add them to it"));
    m_chkAdjustAll->setToolTip(tr("Scale open, high, low and close by the adjusted close (Yahoo, Yahoo Chart, "
                                  "Tiingo, EODHD)"));
}

void MainForm::setTabOrder()
{
    const QList<QWidget*> order = {m_btnSaveTo,     m_datePicker1,     m_cbSource,      m_ckSaveAdjCls,
                                   m_ckAddName,     m_ckAscending,     m_ckMStokUpdate, m_ckMStokHist,
                                   m_ckMStokFolder, m_chkNewDays,      m_chkAdjustAll,  m_edFileName,
                                   m_edSymbol,      m_downloadChkList, m_btnGetData,    m_btnDone};
    // Each call puts the second widget right behind the first, so the pairs must be chained from
    // front to back: 16 widgets take 15 calls. The class name is needed because this method hides
    // QWidget's function of the same name.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    for (QWidget* w :
         {static_cast<QWidget*>(m_label3), static_cast<QWidget*>(m_lblVantrelCom), static_cast<QWidget*>(m_pbDownload)})
        w->setFocusPolicy(Qt::NoFocus);
}

// Brings the stored settings into the window. The source must be restored before the save folder
// is chosen by it, and the ticker folder must be known before the default files are written there.
void MainForm::formCreate()
{
    // Errors are gathered and shown at the end, so one failed step does not stop the others and no
    // message box opens over a half-prepared window.
    QStringList errors;

    SettingsStore().protectKeys();
    restoreOptions(errors);
    // restoreOptions brings back no output form, so every start begins with Csv.
    m_outputMode = pelmora::OutputMode::Csv;
    const WorkFolders folders = SettingsStore().readFolders(errors);
    QDir().mkpath(folders.defaultSaveDir); // a failure here is not reported: the user picks a folder
    m_saveToDir = folders.defaultSaveDir;
    m_tickerDir = folders.tickerDir;
    m_dataDirs = folders.dataDirs;
    // With no source selected, the default folder stays. The folder can come out empty when
    // m_dataDirs has no entry for the source.
    if (selectedSource())
        m_saveToDir = dataDirOf(m_cbSource->currentIndex());

    m_tempDir = FileUtils::getTempDirectory();
    // Kept beyond this method: updateFileNameOf builds its names from the same settings that give
    // the date picker its format.
    m_regional = regionalSettingsOf(QLocale::system());
    m_datePicker1->setDisplayFormat(QString::fromStdString(m_regional.shortDatePattern));

    const QDate now = clockToday();
    const StartDateRange starts = startDateRange(now);
    m_datePicker1->setDateQuietly(now);
    m_datePicker1->setRangeQuietly(starts.earliest, starts.latest);
    // A date edit keeps its date inside its range, so the starting date is set only after the
    // range; set earlier, it could be moved by the old or the new limits.
    m_datePicker1->setDateQuietly(starts.initial);

    // Must exist before createDefaultTickerFiles, which fills and empties it as its working list.
    // closeEvent takes a null pointer here to mean that there is nothing to save.
    m_tickerList = std::make_unique<TickerList>();
    try {
        createDefaultTickerFiles();
    } catch (const FileError& error) {
        errors.append(error.message());
    }

    m_runSerial = newRunSerial();
    m_helpFile = QDir::toNativeSeparators(helpFileFor(QCoreApplication::applicationDirPath()));
    m_lastSource = NoSourceShown;
    // Setting the index in restoreOptions emitted no activated signal, so the restored source is
    // brought up by this direct call, after the folders, dates and list it may need are in place.
    cbSourceChange();
    m_edFileName->hide();
    m_edSymbol->setFocus();

    for (const QString& error : errors)
        showError(error);
    // Handles what has piled up before the constructor returns. Slots and eventFilter can run from
    // here, so all members must be set by now.
    QCoreApplication::processEvents();
}

void MainForm::restoreOptions(QStringList& errors)
{
    const StoredOptions stored = SettingsStore().readOptions(errors);
    // Without a stored id, the first source chosen in buildControls stays. An id that the table
    // does not know, say 99 in a shorter table, selects nothing: the index becomes -1 and
    // formCreate keeps the default save folder.
    if (stored.serverId) {
        const int index = *stored.serverId;
        m_cbSource->setCurrentIndex(pelmora::sourceAt(index) ? index : -1);
    }
    // Ticking a box runs its option rule, as a click would.
    if (stored.adjClose.value_or(0) > 0)
        m_ckSaveAdjCls->setChecked(true);
    // A missing value counts as 0, and 0 or less leaves the box as it is, which at the start means
    // unticked. The same goes for the boxes before and after.
    if (stored.ascending.value_or(0) > 0)
        m_ckAscending->setChecked(true);
    if (stored.addSymbolName.value_or(0) > 0)
        m_ckAddName->setChecked(true);
}

// Writes the built-in tickers of each source whose file does not exist yet. A FileError from
// saveToFile leaves this method and is added to the start-up errors by formCreate.
void MainForm::createDefaultTickerFiles()
{
    // An existing file is the user's and is never overwritten. The first file that
    // cannot be written ends the job; the rest are tried again at the next start.
    const auto& sources = pelmora::sourceTable();
    for (std::size_t source = 0; source < sources.size(); ++source) {
        const QString file = tickerFileOf(int(source));
        if (QFileInfo::exists(file))
            continue;
        // Emptied for each source, or its file would also hold the tickers of the sources written
        // before it.
        m_tickerList->clear();
        for (const char* ticker : sources[source].defaultTickers)
            m_tickerList->add(QLatin1String(ticker));
        m_tickerList->saveToFile(file);
    }
    // The working list is handed back empty, so the last source's defaults are not taken for a
    // list on show.
    m_tickerList->clear();
}

// A close can be put off in two ways: by a run, which closes the window itself when it has ended,
// and by a ticker list that cannot be saved. In the second case the next attempt finds
// m_tickerList null, skips the saving and goes through.
void MainForm::closeEvent(QCloseEvent* event)
{
    if (m_run->isRunning()) {
        // The run still uses the lists; it stops at once and then closes us.
        m_run->closeWhenEnded();
        event->ignore();
        return;
    }
    if (m_tickerList) {
        try {
            saveShownList(m_cbSource->currentIndex());
        } catch (const FileError& error) {
            // The list is given up so that the next close is not stopped again.
            m_tickerList.reset();
            showError(error.message());
            event->ignore();
            return;
        }
        m_tickerList.reset();
    }
    // Comes after the list is dealt with, so a refused close writes no settings. A failure here is
    // shown but does not hold the window open, as the result is not used.
    saveSettings();
    event->accept();
}

// Writes the folders, then the options, and returns whether both succeeded. The options are not
// tried once the folders have failed, so error keeps the text of the first failure and only one
// message appears.
bool MainForm::saveSettings()
{
    SettingsStore store;
    QString error;
    bool ok = store.writeDirs(m_tickerDir, m_dataDirs, error);
    // With no source selected, -1 is stored, and restoreOptions selects nothing again at the next
    // start.
    ok = ok && store.writeOptions(m_ckSaveAdjCls->isChecked() ? 1 : 0, m_cbSource->currentIndex(),
                                  m_ckAscending->isChecked() ? 1 : 0, m_ckAddName->isChecked() ? 1 : 0, error);
    if (!ok)
        showError(error);
    return ok;
}

bool MainForm::isRunInProgress() const
{
    return m_run->isRunning();
}

// Installed on the application, so it sees events before the widgets do. Returning true ends an
// event here; otherwise the widget still handles it in its usual way after the form has reacted.
bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Leaves alone objects that are not widgets, and widgets of other windows. Message boxes, the
    // popup menu and the calendar are windows of their own, so their keys and clicks do not set
    // off the form's actions.
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that formKeyDown has used up goes no further, neither to the focused control nor
        // on to its parents.
        if (formKeyDown(key->key()))
            return true;
        if (widget == m_downloadChkList && key->key() == Qt::Key_Delete)
            deleteSelectedSymbols(); // the list still sees the key
        break;
    }
    case QEvent::WhatsThis:
        // One request, however far it would travel up to the window.
        formHelp();
        return true;
    case QEvent::MouseButtonPress:
        // Mouse presses in an item view go to its viewport and not to the list widget, unlike the
        // keys and focus events tested above and below. buttons() holds all buttons down at that
        // moment, so with the left one held, a right press shows both.
        if (widget == m_downloadChkList->viewport())
            downloadChkListMouseDown(static_cast<QMouseEvent*>(event)->buttons());
        break;
    case QEvent::MouseButtonDblClick:
        // A double click in the ticker field does what Enter does there. The event also goes on to
        // the field, which keeps its own reaction to it.
        if (widget == m_edSymbol)
            addSymbol();
        else if (widget == m_lblVantrelCom)
            lblVantrelComDblClick();
        break;
    case QEvent::FocusOut:
        if (widget == m_downloadChkList) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a popup, such as the list's own menu, or switching to another window takes
            // the focus only for a while. Neither counts as leaving the list; moving to another
            // control does.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                downloadChkListExit();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Null when nothing is selected, as after an unknown stored id, so callers must test the result.
const pelmora::SourceRow* MainForm::selectedSource() const
{
    return pelmora::sourceAt(m_cbSource->currentIndex());
}

// Empty for an index outside the table, so that no caller gets the bare ticker folder in place of
// a file.
QString MainForm::tickerFileOf(int source) const
{
    const pelmora::SourceRow* row = pelmora::sourceAt(source);
    return row ? joinPath(m_tickerDir, QLatin1String(row->tickerFile)) : QString();
}

QString MainForm::dataDirOf(int source) const
{
    // m_dataDirs is indexed like the source table but comes from the settings, so its length is
    // tested and not assumed. The test also covers -1, the index when nothing is selected.
    return source >= 0 && source < m_dataDirs.size() ? m_dataDirs[source] : QString();
}

QString MainForm::updateFileNameOf(int source) const
{
    const pelmora::SourceRow* row = pelmora::sourceAt(source);
    return row ? defaultUpdateFileName(*row, m_regional) : QString();
}

MessageAnswer MainForm::showMessage(MessageIcon icon, const QString& text, MessageButtons buttons)
{
    return m_services.dialogs->message(this, icon, text, buttons);
}

// With QtDialogs, this waits for the user while events go on being handled, so callers put their
// state in order first: closeEvent drops m_tickerList before it calls this.
void MainForm::showError(const QString& text)
{
    showMessage(MessageIcon::Error, text, MessageButtons::Ok);
}
