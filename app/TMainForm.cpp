// The window's make-up, start-up and shut-down.
#include "TMainForm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "FileError.h"
#include "FileUtils.h"
#include "HelpFileLocation.h"
#include "RegionalLocale.h"
#include "ShellOpener.h"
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
#include <QRandomGenerator>
#include <QScreen>
#include <QStyle>

namespace {

// Needs the QGuiApplication to exist, since it asks the font database. The 8-point size belongs
// with the fixed pixel places in buildControls; a larger face could cut captions off.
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

// An empty folder stays empty, so joinPath("", "a.txt") gives the relative name "a.txt" and not a
// file in the root. A trailing "/" is accepted too, because Qt paths may carry it where the native
// separator is a backslash.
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

// The order of the steps matters. The site settings are read first because buildControls shows the
// site name, and the controls must exist before their pointers are copied for the run host. The
// event filter compares against those controls, and FormCreate fills them, so both come last.
TMainForm::TMainForm(const MainFormServices& services, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(tr("Pelmora"));
    setFont(windowFont());
    // The controls sit at absolute places, so the window cannot be resized. The lowest row starts
    // at 410 and is 17 high, ending at 427 within the 434 available.
    setFixedSize(241, 434);
    setAcceptDrops(true);
    m_site = SettingsStore().readSite();

    buildControls();
    buildPopupMenu();
    WindowRunHost::Controls runControls;
    runControls.form = this;
    runControls.list = DownloadChkList;
    runControls.listCaption = lblSymList;
    runControls.progress = pbDownload;
    runControls.done = btnDone;
    runControls.tickerEdit = edSymbol;
    // Everything a run reads at its start stays as it was until the run ends.
    runControls.locked = {btnGetData,  cbSource,     DatePicker1,   btnSaveTo,  edFileName,
                          ckSaveAdjCls, ckAddName,   ckAscending,   ckMStokUpdate, ckMStokHist,
                          chkNewDays,   chkAdjustAll};
    m_run = std::make_unique<WindowRunHost>(runControls, m_services.dialogs, m_services.esc);
    setHints();
    setTabOrder();

    // Centres the window on the part of the screen that panels leave free. With 1920 x 1040 free
    // from 0,0, the centre is 959,519; less the window's own centre 120,216, that puts the corner
    // at 839,303. Without a screen the window system picks the place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Key preview, the window's help event, and the list's and label's mouse events.
    qApp->installEventFilter(this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The filter comes off while the controls and m_run still exist, so no event sent during the
    // rest of the destruction reaches eventFilter.
    qApp->removeEventFilter(this);
}

// Creates the controls first and connects them last, so setting their first values runs none of
// the handlers. Each control is a child of the window, which deletes it; the member pointers do
// not own anything.
void TMainForm::buildControls()
{
    auto place = [](QWidget* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
    };
    QFont bold = font();
    bold.setBold(true);

    Label3 = new QLabel(tr("v2.8.4 is a work of ..."), this);
    place(Label3, "Label3", 10, 8, 113, 13);
    Label3->setFont(bold);

    lblVantrelCom = new QLabel(m_site.name, this);
    place(lblVantrelCom, "lblVantrelCom", 20, 21, 200, 21);
    QFont link = font();
    link.setBold(true);
    link.setUnderline(true);
    link.setPointSize(10);
    lblVantrelCom->setFont(link);
    lblVantrelCom->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette linkPalette = lblVantrelCom->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    lblVantrelCom->setPalette(linkPalette);
    lblVantrelCom->setCursor(Qt::PointingHandCursor);

    pbDownload = new QProgressBar(this);
    place(pbDownload, "pbDownload", 20, 48, 200, 12);
    pbDownload->setTextVisible(false);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    pbDownload->setRange(0, 0);
    pbDownload->setVisible(false);
    pbDownload->setEnabled(false);

    Label1 = new QLabel(tr("Saving to"), this);
    place(Label1, "Label1", 10, 64, 45, 13);

    lblSaveToDir = new PathLabel(this);
    place(lblSaveToDir, "lblSaveToDir", 10, 78, 220, 13);
    lblSaveToDir->setFont(bold);
    lblSaveToDir->setPath(QStringLiteral("Pelmora\\csv"));

    btnSaveTo = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), tr("&Save To"), this);
    place(btnSaveTo, "btnSaveTo", 10, 97, 96, 32);

    edSymbol = new LabeledLineEdit(tr("Symbol/Ticker"), this);
    edSymbol->setObjectName(QStringLiteral("edSymbol"));
    edSymbol->editLabel()->setObjectName(QStringLiteral("edSymbolLabel"));
    edSymbol->placeAt(134, 110, 96, 21);

    Label4 = new QLabel(tr("Start Date"), this);
    place(Label4, "Label4", 10, 136, 50, 13);

    lblSymList = new QLabel(tr("Download List"), this);
    place(lblSymList, "lblSymList", 134, 136, 104, 13); // room for "Fetching 125 of 125"

    DatePicker1 = new DatePicker(this);
    place(DatePicker1, "DatePicker1", 10, 152, 96, 21);
    DatePicker1->setCalendarPopup(true);

    DownloadChkList = new DownloadCheckList(this);
    place(DownloadChkList, "DownloadChkList", 134, 152, 96, 173);
    DownloadChkList->setContextMenuPolicy(Qt::CustomContextMenu);

    Label5 = new QLabel(tr("Data Source"), this);
    place(Label5, "Label5", 10, 179, 59, 13);

    cbSource = new QComboBox(this);
    place(cbSource, "cbSource", 10, 195, 96, 21);
    // The row in the box is the index in the source table. selectedSource, tickerFileOf, dataDirOf
    // and the stored option all rely on this, so the box must not be sorted or given extra rows.
    for (const pelmora::SourceRow& source : pelmora::sourceTable())
        cbSource->addItem(tr(source.name));
    cbSource->setMaxVisibleItems(int(pelmora::sourceTable().size()));
    cbSource->setCurrentIndex(0);

    auto box = [this, &place](const QString& caption, const char* name, int top) {
        auto* check = new QCheckBox(caption, this);
        place(check, name, 10, top, 118, 17);
        return check;
    };
    ckSaveAdjCls = box(tr("Save Adj Close"), "ckSaveAdjCls", 226);
    ckAddName = box(tr("Add Symbol Name"), "ckAddName", 249);
    ckAscending = box(tr("Ascending Order"), "ckAscending", 273);
    ckMStokUpdate = box(tr("MStock Update"), "ckMStokUpdate", 297);
    ckMStokHist = box(tr("MStock Format"), "ckMStokHist", 320);

    edFileName = new LabeledLineEdit(tr("MStock Update File Name"), this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->editLabel()->setObjectName(QStringLiteral("edFileNameLabel"));
    edFileName->placeAt(10, 343, 221, 21);
    edFileName->setMaxLength(48);

    btnGetData = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), tr("&Get Data"), this);
    place(btnGetData, "btnGetData", 18, 370, 88, 34);

    btnDone = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Done"), this);
    place(btnDone, "btnDone", 132, 370, 88, 34);

    // Below the buttons, so that nothing else moves.
    chkNewDays = new QCheckBox(tr("Add New Days"), this);
    place(chkNewDays, "chkNewDays", 10, 410, 112, 17);
    chkAdjustAll = new QCheckBox(tr("Adjust All Prices"), this);
    place(chkAdjustAll, "chkAdjustAll", 124, 410, 112, 17);

    for (QPushButton* button : {btnSaveTo, btnGetData, btnDone})
        button->setAutoDefault(false);
    // Labels grow to their caption, never shrink below their place.
    for (QLabel* label : {Label3, Label1, Label4, Label5, edSymbol->editLabel(),
                          edFileName->editLabel()})
        label->resize(qMax(label->width(), label->sizeHint().width()), label->height());

    connect(edSymbol, &QLineEdit::returnPressed, this, &TMainForm::AddSymbol);
    connect(DownloadChkList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu opens with its right edge at the pointer.
        const QPoint global = DownloadChkList->viewport()->mapToGlobal(at);
        // The position arrives in viewport coordinates, as it does for scroll areas. With the
        // pointer at x = 900 and a menu 140 wide, the menu opens at x = 760.
        PopupMenu1->popup(global - QPoint(PopupMenu1->sizeHint().width(), 0));
    });
    // activated comes only from a choice by the user. Code that sets the index, such as
    // restoreOptions, has to call cbSourceChange itself, as FormCreate does.
    connect(cbSource, &QComboBox::activated, this, &TMainForm::cbSourceChange);
    // toggled also fires when code changes a box, which restoreOptions depends on. This box and
    // chkAdjustAll share one handler, so the handler cannot tell from the signal which of the two
    // changed.
    connect(ckSaveAdjCls, &QCheckBox::toggled, this, &TMainForm::ckSaveAdjClsClick);
    connect(chkAdjustAll, &QCheckBox::toggled, this, &TMainForm::ckSaveAdjClsClick);
    connect(ckAddName, &QCheckBox::toggled, this, &TMainForm::ckAddNameClick);
    connect(ckAscending, &QCheckBox::toggled, this, &TMainForm::ckAscendingClick);
    connect(ckMStokUpdate, &QCheckBox::toggled, this, &TMainForm::ckMStokUpdateClick);
    connect(ckMStokHist, &QCheckBox::toggled, this, &TMainForm::ckMStokHistClick);
    connect(DatePicker1, &QDateEdit::dateChanged, this, &TMainForm::DatePicker1Change);
    connect(DatePicker1, &DatePicker::exited, this, &TMainForm::DatePicker1Exit);
    connect(btnSaveTo, &QPushButton::clicked, this, &TMainForm::btnSaveToClick);
    connect(btnDone, &QPushButton::clicked, this, &TMainForm::btnDoneClick);
    connect(btnGetData, &QPushButton::clicked, this, &TMainForm::btnGetDataClick);
}

// May run after buildControls although the list's menu handler uses PopupMenu1, because that
// handler reads the pointer only when a menu is asked for.
void TMainForm::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    CheckAll = PopupMenu1->addAction(tr("&Check All"), this, &TMainForm::CheckAllClick);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    UncheckAll = PopupMenu1->addAction(tr("&Uncheck All"), this, &TMainForm::UncheckAllClick);
    UncheckAll->setObjectName(QStringLiteral("UncheckAll"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Paste = PopupMenu1->addAction(tr("&Paste"), this, &TMainForm::PasteClick);
    Paste->setObjectName(QStringLiteral("Paste"));
    Paste->setEnabled(false);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    DeleteAll = PopupMenu1->addAction(tr("&Delete All"), this, &TMainForm::DeleteAllClick);
    DeleteAll->setObjectName(QStringLiteral("DeleteAll"));
}

// The window's own hint also appears over controls that have none, since Qt passes an unanswered
// tooltip request up to the parent.
void TMainForm::setHints()
{
    // Where a hint has a long form after "|", only the short one is shown.
    setToolTip(tr("Press F1 key for Help"));
    lblVantrelCom->setToolTip(tr("Click Me to visit the Vantrel site"));
    lblSaveToDir->setToolTip(tr("Your data will be saved here"));
    btnSaveTo->setToolTip(tr("Pick folder where received data will be saved"));
    edSymbol->setToolTip(tr("Type symbol/ticker then hit Enter key."));
    DatePicker1->setToolTip(tr("Min=5 days   Max=10 years"));
    DownloadChkList->setToolTip(
        tr("Right click for Menu. You may paste here your tickers/ymbols list or drag + drop\n"
           "text file listing your desired tickers/symbols."));
    cbSource->setToolTip(tr("Pick a data source"));
    ckSaveAdjCls->setToolTip(tr("With Yahoo save only adjusted Close & Volume"));
    ckAddName->setToolTip(tr("Add the Symbol Name for the Ticker/Symbol to the file name. "
                             "Recommended\nfor Vantrel6 users."));
    ckAscending->setToolTip(tr("Save in Ascending order so recent data is at the end of the file."));
    ckMStokUpdate->setToolTip(
        tr("Save as a single file in ASCII csv format suitable for Metastock update file."));
    ckMStokHist->setToolTip(tr("Save each symbol in it's own file as  ASCII csv data suitable for "
                               "conversion to MetaStock format"));
    edFileName->setToolTip(tr("The name you want for the MetaStock daily update file.\n"
                              "It is saved in the folder selected by Save To "));
    btnGetData->setToolTip(tr("Fetch the data"));
    btnDone->setToolTip(tr("Quit program"));
    chkNewDays->setToolTip(tr("Fetch only the days since each saved file's newest day and add them to it"));
    chkAdjustAll->setToolTip(tr("Scale open, high, low and close by the adjusted close (Yahoo, Yahoo Chart, "
                                "Tiingo, EODHD)"));
}

void TMainForm::setTabOrder()
{
    const QList<QWidget*> order = {btnSaveTo,   DatePicker1,   cbSource,    ckSaveAdjCls,
                                   ckAddName,   ckAscending,   ckMStokUpdate, ckMStokHist,
                                   edFileName,  edSymbol,      DownloadChkList, btnGetData,
                                   btnDone,     chkNewDays,    chkAdjustAll};
    // Each call links two neighbours, so the 15 controls take 14 calls. They must run from front
    // to back, because each one builds on the link before it.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(lblVantrelCom),
                       static_cast<QWidget*>(pbDownload)})
        w->setFocusPolicy(Qt::NoFocus);
}

// Brings the window to its first usable state. Errors are gathered along the way and shown at the
// end, so a bad setting or an unwritable file does not leave the later steps undone. Options are
// restored before the folders are chosen, because the save folder depends on the selected source.
void TMainForm::FormCreate()
{
    QStringList errors;

    SettingsStore().protectKeys();
    restoreOptions(errors);
    FOutputMode = pelmora::omCsv;
    const WorkFolders folders = SettingsStore().readFolders(errors);
    QDir().mkpath(folders.defaultSaveDir); // a failure here is not reported: the user picks a folder
    FSaveToDir = folders.defaultSaveDir;
    FTickerDir = folders.tickerDir;
    m_dataDirs = folders.dataDirs;
    // The selected source's own folder replaces the default one. With no source selected, index
    // -1, the default stays.
    if (selectedSource())
        FSaveToDir = dataDirOf(cbSource->currentIndex());

    TempDir = FileUtils::getTempDirectory();
    m_regional = regionalSettingsOf(QLocale::system());
    DatePicker1->setDisplayFormat(QString::fromStdString(m_regional.shortDatePattern));

    const QDate now = today();
    DatePicker1->setDateQuietly(now);
    // The start date may lie from 3650 to 7 days back. On 28 June 2023 that is 30 June 2013 to 21
    // June 2023, and the picker opens at 28 June 2022. The range is set before that date because a
    // date edit keeps its date within its range.
    DatePicker1->setRangeQuietly(now.addDays(-3650), now.addDays(-7));
    DatePicker1->setDateQuietly(now.addDays(-365));

    // The list must exist before createDefaultTickerFiles, which fills it as a scratch list.
    FTickerList = std::make_unique<TickerList>();
    UpdateWorkList = std::make_unique<pelmora::WorkList>();
    ConvertWorkList = std::make_unique<pelmora::WorkList>();
    try {
        createDefaultTickerFiles();
    } catch (const FileError& error) {
        errors.append(error.message());
    }

    // Gives 0 to 9999; the upper bound is exclusive.
    RunSerial = int(QRandomGenerator::global()->bounded(10000));
    FHelpFile = QDir::toNativeSeparators(helpFileFor(QCoreApplication::applicationDirPath()));
    // Set before the first cbSourceChange, to mark that no source's list has been on show yet.
    FLastSource = NoSourceShown;
    cbSourceChange();
    edFileName->hide();
    edSymbol->setFocus();

    for (const QString& error : errors)
        showError(error);
    QCoreApplication::processEvents();
}

void TMainForm::restoreOptions(QStringList& errors)
{
    const StoredOptions stored = SettingsStore().readOptions(errors);
    // With nothing stored, the box keeps the first source set in buildControls. A stored number
    // without a row in the source table selects nothing, so later code must cope with index -1.
    if (stored.serverId) {
        const int index = *stored.serverId;
        cbSource->setCurrentIndex(pelmora::sourceAt(index) ? index : -1);
    }
    // Ticking a box runs its option rule, as a click would.
    if (stored.adjClose.value_or(0) > 0)
        ckSaveAdjCls->setChecked(true);
    if (stored.ascending.value_or(0) > 0)
        ckAscending->setChecked(true);
    if (stored.addSymbolName.value_or(0) > 0)
        ckAddName->setChecked(true);
}

// Borrows FTickerList to write the files, so it must run before that list holds anything worth
// keeping. It is emptied before each source so that one source's tickers do not run into the next
// file, and once more at the end. A FileError leaves through here to FormCreate, which reports it
// and goes on.
void TMainForm::createDefaultTickerFiles()
{
    // An existing file is the user's and is never overwritten. The first file that
    // cannot be written ends the job; the rest are tried again at the next start.
    const auto& sources = pelmora::sourceTable();
    for (std::size_t source = 0; source < sources.size(); ++source) {
        const QString file = tickerFileOf(int(source));
        if (QFileInfo::exists(file))
            continue;
        FTickerList->clear();
        for (const char* ticker : sources[source].defaultTickers)
            FTickerList->add(QLatin1String(ticker));
        FTickerList->saveToFile(file);
    }
    FTickerList->clear();
}

// Closing has three outcomes: put off while a run is active, refused once when the list cannot be
// saved, or accepted after the lists are released and the settings written.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (m_run->isRunning()) {
        // The run still uses the lists; it stops at once and then closes us.
        m_run->closeWhenEnded();
        event->ignore();
        return;
    }
    // A null list means that an earlier close already saved it or gave it up, so nothing is left
    // to save.
    if (FTickerList) {
        try {
            saveShownList(cbSource->currentIndex());
        } catch (const FileError& error) {
            // The list is given up so that the next close is not stopped again.
            FTickerList.reset();
            showError(error.message());
            event->ignore();
            return;
        }
        FTickerList.reset();
    }
    UpdateWorkList.reset();
    ConvertWorkList.reset();
    // The result is not used: a failure is shown to the user but does not keep the window open.
    saveSettings();
    event->accept();
}

// Both writes share one error text. If the folders fail, && skips the options, so the message
// shown belongs to the first failure.
bool TMainForm::saveSettings()
{
    SettingsStore store;
    QString error;
    bool ok = store.writeDirs(FTickerDir, m_dataDirs, error);
    // The four numbers are the adjusted close, the source index, ascending order and the symbol
    // name. They are plain integers, so a swapped pair would compile without complaint.
    // restoreOptions reads a box's 1 back as ticked.
    ok = ok && store.writeOptions(ckSaveAdjCls->isChecked() ? 1 : 0, cbSource->currentIndex(),
                                  ckAscending->isChecked() ? 1 : 0, ckAddName->isChecked() ? 1 : 0,
                                  error);
    if (!ok)
        showError(error);
    return ok;
}

bool TMainForm::isRunInProgress() const
{
    return m_run->isRunning();
}

// Installed on the application, so it sees events for objects everywhere in the program before
// they do. Returning true swallows the event; the other cases go on to the control as usual.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Drops objects that are not widgets, such as the native window object, which gets a key
    // before the focused control does. The window test leaves out message boxes and the popup
    // menu, which are windows of their own.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The form gets each key before the focused control. A key that no control accepts travels
        // up through the parents and passes here again at each stop, so FormKeyDown can be called
        // more than once for one press.
        if (FormKeyDown(key->key()))
            return true;
        if (widget == DownloadChkList && key->key() == Qt::Key_Delete)
            DeleteSelectedSymbols(); // the list still sees the key
        break;
    }
    case QEvent::WhatsThis:
        // One request, however far it would travel up to the window.
        FormHelp();
        return true;
    case QEvent::MouseButtonPress:
        // Mouse events of a scroll area arrive at its viewport, not at the list itself. The second
        // press of a double click comes as MouseButtonDblClick and so does not get here.
        if (widget == DownloadChkList->viewport())
            DownloadChkListMouseDown(static_cast<QMouseEvent*>(event)->buttons());
        break;
    case QEvent::MouseButtonDblClick:
        if (widget == edSymbol)
            AddSymbol();
        else if (widget == lblVantrelCom)
            lblVantrelComDblClick();
        break;
    case QEvent::FocusOut:
        if (widget == DownloadChkList) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening the popup menu or switching to another window takes the focus only for a
            // while and does not count as leaving the list. Moving on with Tab or by a click on
            // another control does.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                DownloadChkListExit();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Null when no source is selected, so callers must test the result before using it.
const pelmora::SourceRow* TMainForm::selectedSource() const
{
    return pelmora::sourceAt(cbSource->currentIndex());
}

// Empty when the index has no row. FTickerDir must be set first; until then the result would be a
// bare file name.
QString TMainForm::tickerFileOf(int source) const
{
    const pelmora::SourceRow* row = pelmora::sourceAt(source);
    return row ? joinPath(FTickerDir, QLatin1String(row->tickerFile)) : QString();
}

// The bounds test covers index -1 as well as a folder list shorter than the source table.
QString TMainForm::dataDirOf(int source) const
{
    return source >= 0 && source < m_dataDirs.size() ? m_dataDirs[source] : QString();
}

QString TMainForm::updateFileNameOf(int source) const
{
    const pelmora::SourceRow* row = pelmora::sourceAt(source);
    if (!row)
        return {};
    // The date is taken at each call, so the name changes when the day does. It follows the
    // regional settings read in FormCreate, which must have run.
    const std::string date = pelmora::formatDayMonthYear(m_regional, pelmora::Clock::today());
    return QLatin1String(row->updateFilePattern).arg(QString::fromStdString(date));
}

MessageAnswer TMainForm::showMessage(MessageIcon icon, const QString& text, MessageButtons buttons)
{
    return m_services.dialogs->message(this, icon, text, buttons);
}

void TMainForm::showError(const QString& text)
{
    showMessage(MessageIcon::Error, text, MessageButtons::Ok);
}

// Uses the program's clock instead of Qt's, so the date picker and the update file name agree on
// the day. Month and day convert only to unsigned, hence the double casts to the int that QDate
// takes.
QDate TMainForm::today()
{
    const std::chrono::year_month_day now = pelmora::Clock::today();
    return QDate(int(now.year()), int(unsigned(now.month())), int(unsigned(now.day())));
}
