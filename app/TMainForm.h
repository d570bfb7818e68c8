#pragma once

#include "ConversionContext.h"
#include "DownloadCheckList.h"
#include "FetchLoop.h"
#include "RunHost.h"
#include "OutputMode.h"
#include "RegionalSettings.h"
#include "SettingsStore.h"
#include "TickerList.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Dialogs;
class ShellOpener;
class EscKeyWatcher;
class DatePicker;
class LabeledLineEdit;
class PathLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
enum class MessageIcon;
enum class MessageButtons;
enum class MessageAnswer;

// What the window needs from the desktop; tests hand in scripted ones.
struct MainFormServices {
    Dialogs* dialogs = nullptr;
    ShellOpener* shell = nullptr;
    EscKeyWatcher* esc = nullptr;
};

// The one window of the program. It owns all state: the folders, the download list
// with its per-source ticker files, the options and the work lists of a run.
class TMainForm : public QWidget, public pelmora::RunHost {
    Q_OBJECT
public:
    static constexpr int MaxListEntries = 125;
    static constexpr int NoSourceShown = 99;

    explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's help event: opens the help file beside the program.
    void FormHelp();
    // One line-down scroll of the download list, as a run works down it.
    void ScrollDownloadList();

    // A run marks itself here. While it lasts, closing the window only asks it to stop;
    // the window closes when the run ends.
    void beginRun();
    void endRun();
    bool isRunInProgress() const { return FRunInProgress; }
    bool isCloseRequested() const { return FCloseRequested; }

    const QString& saveToDir() const { return FSaveToDir; }
    const QString& tickerDir() const { return FTickerDir; }
    QString dataDirOf(int source) const;
    QString tickerFileOf(int source) const;
    int lastSource() const { return FLastSource; }
    pelmora::TOutputMode outputMode() const { return FOutputMode; }
    const QString& tempDir() const { return TempDir; }
    int runSerial() const { return RunSerial; }
    const QString& helpFile() const { return FHelpFile; }
    const pelmora::RegionalSettings& regionalSettings() const { return FRegional; }
    bool hasTickerList() const { return FTickerList != nullptr; }
    bool hasWorkLists() const { return UpdateWorkList && ConvertWorkList; }

    // The download run.
    void btnGetDataClick();
    void RunYahoo();
    void FetchYahoo();
    bool ConvertYahoo(const std::string& path);
    void ConvertAsciiFile(const std::string& path);
    void WriteMStockUpdate(std::vector<std::string>& paths);

    // The download list as a run sees it.
    int entryCount() const override;
    std::string entryText(int index) const override;
    pelmora::EntryState entryState(int index) const override;
    void setEntryState(int index, pelmora::EntryState state) override;
    void processMessages() override;
    bool escDown() const override;
    void beginFetching(int toFetch) override;
    void showFetching(int number, int total) override;
    void scrollList() override;
    void endFetching() override;
    bool askTryRemaining(const std::string& problem, bool transportFault) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Window make-up.
    void buildControls();
    void buildPopupMenu();
    void setHints();
    void setTabOrder();

    // Start-up and shut-down.
    void FormCreate();
    void createDefaultTickerFiles();
    void restoreOptions(QStringList& errors);
    void restoreDirs(const QString& defaultSaveDir, QStringList& errors);
    bool saveSettings();

    // Download list.
    void AddSymbol();
    void DeleteSelectedSymbols();
    void DownloadChkListExit();
    void DownloadChkListMouseDown(Qt::MouseButtons buttons);
    void CheckAllClick();
    void UncheckAllClick();
    void PasteClick();
    void DeleteAllClick();
    void WMDropFiles(const QStringList& files);
    void cbSourceChange();
    void refreshListCaption();
    void copyListToTickerList();
    void setAllStates(TCheckBoxState state);

    // Option rules, start date, save folder, help and Done.
    void ckSaveAdjClsClick();
    void ckAddNameClick();
    void ckAscendingClick();
    void nameOrAscendingRule(QCheckBox* self, QCheckBox* partner);
    void ckMStokUpdateClick();
    void ckMStokHistClick();
    void DatePicker1Change();
    void DatePicker1Exit();
    void btnSaveToClick();
    void lblVantrelComDblClick();
    bool FormKeyDown(int key);
    void btnDoneClick();
    bool isYahooSelected() const;
    static QDate today();
    static void restoreDefaultCursor();

    void setDataDirOf(int source, const QString& folder);
    QString* dataDirField(int source);
    QString updateFileNameOf(int source) const;
    MessageAnswer showMessage(MessageIcon icon, const QString& text, MessageButtons buttons);
    void showError(const QString& text);

    MainFormServices m_services;
    SiteSettings m_site;

    // Controls, named as the window's make-up names them.
    QLabel* Label3 = nullptr;
    QLabel* lblVantrelCom = nullptr;
    QProgressBar* pbDownload = nullptr;
    QLabel* Label1 = nullptr;
    PathLabel* lblSaveToDir = nullptr;
    QPushButton* btnSaveTo = nullptr;
    LabeledLineEdit* edSymbol = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblSymList = nullptr;
    DatePicker* DatePicker1 = nullptr;
    DownloadCheckList* DownloadChkList = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cbSource = nullptr;
    QCheckBox* ckSaveAdjCls = nullptr;
    QCheckBox* ckAddName = nullptr;
    QCheckBox* ckAscending = nullptr;
    QCheckBox* ckMStokUpdate = nullptr;
    QCheckBox* ckMStokHist = nullptr;
    LabeledLineEdit* edFileName = nullptr;
    QPushButton* btnGetData = nullptr;
    QPushButton* btnDone = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* CheckAll = nullptr;
    QAction* UncheckAll = nullptr;
    QAction* Paste = nullptr;
    QAction* DeleteAll = nullptr;

    // State fields.
    QString FYahooTickerFile;
    QString FMsnTickerFile;
    QString FGoogleTickerFile;
    QString FOtcTickerFile;
    QString FTickerDir;
    QString FSaveToDir;
    QString FYahooDataDir;
    QString FMsnDataDir;
    QString FGoogleDataDir;
    QString FOtcDataDir;
    std::unique_ptr<TickerList> FTickerList;
    int FLastSource = NoSourceShown;
    pelmora::TOutputMode FOutputMode = pelmora::omCsv;

    // Program-wide values set up at start-up.
    QString TempDir;
    std::unique_ptr<pelmora::WorkList> UpdateWorkList;
    std::unique_ptr<pelmora::WorkList> ConvertWorkList;
    int RunSerial = 0;
    QString FHelpFile;
    pelmora::RegionalSettings FRegional;

    // What a run fixes at its start and uses to its end.
    pelmora::ConversionContext runContext();
    pelmora::FetchSettings fetchSettings() const;
    void runWith(const pelmora::FetchSource& source,
                 const std::function<bool(const std::string&)>& convert);
    static pelmora::ClientFactory clientFactory();
    // What a run greys out, so nothing changes the list, the dates or the folders under it.
    QList<QWidget*> runLockedControls() const;
    pelmora::ConversionContext m_runContext;
    std::string m_runUpdateFileName;

    bool FRunInProgress = false;
    bool FCloseRequested = false;
};
