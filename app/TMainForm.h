#pragma once

#include "ConversionContext.h"
#include "DownloadCheckList.h"
#include "FetchLoop.h"
#include "SourceTable.h"
#include "WindowRunHost.h"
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

// What the window needs from the desktop and the network; tests hand in scripted ones.
struct MainFormServices {
    Dialogs* dialogs = nullptr;
    ShellOpener* shell = nullptr;
    EscKeyWatcher* esc = nullptr;
    pelmora::ClientFactory makeClient; // the HTTP client of each download run
};

// The one window of the program. It owns all state: the folders, the download list
// with its per-source ticker files, the options and the work lists of a run.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxListEntries = 125;
    static constexpr int NoSourceShown = 99;

    explicit TMainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's help event: opens the help file beside the program.
    void FormHelp();

    bool isRunInProgress() const;
    const QString& saveToDir() const { return FSaveToDir; }
    const QString& tickerDir() const { return FTickerDir; }
    QString dataDirOf(int source) const;
    int lastSource() const { return FLastSource; }
    pelmora::TOutputMode outputMode() const { return FOutputMode; }
    const QString& tempDir() const { return TempDir; }
    int runSerial() const { return RunSerial; }
    const QString& helpFile() const { return FHelpFile; }
    const pelmora::RegionalSettings& regionalSettings() const { return m_regional; }
    bool hasTickerList() const { return FTickerList != nullptr; }
    bool hasWorkLists() const { return UpdateWorkList && ConvertWorkList; }

    void btnGetDataClick();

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
    // The shown list into the ticker file of source, unless it is empty or its file could
    // not be read whole. Throws FileError.
    void saveShownList(int source);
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
    bool sourceOffersAdjClose() const;
    bool adjCloseApplies() const;
    void showOptionsOf(const pelmora::SourceRow& source);
    static QDate today();

    QString tickerFileOf(int source) const;
    QString updateFileNameOf(int source) const;
    const pelmora::SourceRow* selectedSource() const;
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
    QCheckBox* chkNewDays = nullptr;
    QCheckBox* chkAdjustAll = nullptr;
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
    QString FTickerDir;
    QString FSaveToDir;
    QStringList m_dataDirs; // the save folder of each source, in source-table order
    std::unique_ptr<TickerList> FTickerList;
    int FLastSource = NoSourceShown;
    bool m_shownListUnread = false; // the shown source's ticker file could not be read whole
    pelmora::TOutputMode FOutputMode = pelmora::omCsv;

    // Program-wide values set up at start-up.
    QString TempDir;
    std::unique_ptr<pelmora::WorkList> UpdateWorkList;
    std::unique_ptr<pelmora::WorkList> ConvertWorkList;
    int RunSerial = 0;
    QString FHelpFile;
    pelmora::RegionalSettings m_regional;

    // The run: its host and what it fixes at its start.
    std::unique_ptr<WindowRunHost> m_run;
    void runSource(const pelmora::SourceRow& source);
    pelmora::ConversionContext runContext();
    pelmora::FetchSettings fetchSettings() const;
};
