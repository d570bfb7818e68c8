#pragma once

#include "DownloadCheckList.h"
#include "FetchLoop.h"
#include "RunJob.h"
#include "SourceTable.h"
#include "RunController.h"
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
class ResultsView;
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
// with its per-source ticker files and the options; a run takes what it needs with it.
class MainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int NoSourceShown = 99;

    explicit MainForm(const MainFormServices& services, QWidget* parent = nullptr);
    ~MainForm() override;

    // The window's help event: opens the help file beside the program.
    void formHelp();

    bool isRunInProgress() const;
    const QString& saveToDir() const { return m_saveToDir; }
    const QString& tickerDir() const { return m_tickerDir; }
    QString dataDirOf(int source) const;
    int lastSource() const { return m_lastSource; }
    pelmora::OutputMode outputMode() const { return m_outputMode; }
    const QString& tempDir() const { return m_tempDir; }
    int runSerial() const { return m_runSerial; }
    const QString& helpFile() const { return m_helpFile; }
    const pelmora::RegionalSettings& regionalSettings() const { return m_regional; }
    bool hasTickerList() const { return m_tickerList != nullptr; }

    void btnGetDataClick();

    // The size the window opens at and cannot go below; what is added when it grows goes
    // to the list (down) and the results view (across).
    static constexpr int DefaultWidth = 241;
    static constexpr int DefaultHeight = 410;
    // Narrower than this, the results view beside the controls is not shown.
    static constexpr int MinResultsWidth = 160;

signals:
    // A run started by Get Data has ended and the window shows its outcome.
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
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
    void formCreate();
    void createDefaultTickerFiles();
    void restoreOptions(QStringList& errors);
    bool saveSettings();

    // Download list.
    void addSymbol();
    void deleteSelectedSymbols();
    void downloadChkListExit();
    void downloadChkListMouseDown(Qt::MouseButtons buttons);
    void checkAllClick();
    void uncheckAllClick();
    void pasteClick();
    void deleteAllClick();
    void dropFiles(const QStringList& files);
    void cbSourceChange();
    void refreshListCaption();
    void copyListToTickerList();
    // The shown list into the ticker file of source, unless it is empty or its file could
    // not be read whole. Throws FileError.
    void saveShownList(int source);
    void setAllStates(pelmora::EntryState state);

    // The last run's results: the entries' tooltips, the summary, the results view, retry,
    // the save folder and a chart of a saved file.
    void buildResultsMenu();
    void layoutForSize();
    void showRunOutcomes();
    void clearRunOutcomes();
    void retryFailedClick();
    void openSaveFolderClick();
    void showChartClick();
    void showChartOf(int row);
    void showResultsClick();
    void saveResultsClick();
    void updateResultsActions();
    // The settings dialog and the connection check (MainFormSettings.cpp).
    void buildSettingsMenu();
    void settingsClick();
    void checkConnectionClick();
    // The ticker the check asks for: the selected one, else the list's first, else the
    // source's first default ticker.
    QString tickerToCheck(const pelmora::SourceRow& source) const;

    // Option rules, start date, save folder, help and Done.
    void ckSaveAdjClsClick();
    void ckAddNameClick();
    void ckAscendingClick();
    void nameOrAscendingRule(QCheckBox* self, QCheckBox* partner);
    void ckMStokUpdateClick();
    void ckMStokHistClick();
    void ckMStokFolderClick();
    void showFolderBox();
    void placeNewDaysBoxes();
    void datePicker1Change();
    void datePicker1Exit();
    void btnSaveToClick();
    void lblVantrelComDblClick();
    bool formKeyDown(int key);
    void btnDoneClick();
    bool sourceOffersAdjClose() const;
    bool adjCloseApplies() const;
    void showOptionsOf(const pelmora::SourceRow& source);

    QString tickerFileOf(int source) const;
    QString updateFileNameOf(int source) const;
    const pelmora::SourceRow* selectedSource() const;
    MessageAnswer showMessage(MessageIcon icon, const QString& text, MessageButtons buttons);
    void showError(const QString& text);

    MainFormServices m_services;
    SiteSettings m_site;

    // Controls, named as the window's make-up names them.
    QLabel* m_label3 = nullptr;
    QLabel* m_lblVantrelCom = nullptr;
    QProgressBar* m_pbDownload = nullptr;
    QLabel* m_label1 = nullptr;
    PathLabel* m_lblSaveToDir = nullptr;
    QPushButton* m_btnSaveTo = nullptr;
    LabeledLineEdit* m_edSymbol = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_lblSymList = nullptr;
    DatePicker* m_datePicker1 = nullptr;
    DownloadCheckList* m_downloadChkList = nullptr;
    QLabel* m_label5 = nullptr;
    QComboBox* m_cbSource = nullptr;
    QCheckBox* m_ckSaveAdjCls = nullptr;
    QCheckBox* m_ckAddName = nullptr;
    QCheckBox* m_ckAscending = nullptr;
    QCheckBox* m_ckMStokUpdate = nullptr;
    QCheckBox* m_ckMStokHist = nullptr;
    QCheckBox* m_ckMStokFolder = nullptr; // "MetaStock Folder", below the list
    QCheckBox* m_chkNewDays = nullptr;    // "Add New Days"
    QCheckBox* m_chkAdjustAll = nullptr;  // "Adjust All Prices"
    LabeledLineEdit* m_edFileName = nullptr;
    QPushButton* m_btnGetData = nullptr;
    QPushButton* m_btnDone = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QAction* m_checkAll = nullptr;
    QAction* m_uncheckAll = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_deleteAll = nullptr;
    QAction* m_retryFailed = nullptr;
    QAction* m_openSaveFolder = nullptr;
    QAction* m_showChart = nullptr;
    QAction* m_showResults = nullptr;
    QAction* m_saveResults = nullptr;
    // Made while the window is wide enough to show it, so that at the first size the
    // window holds just its own controls.
    ResultsView* m_resultsView = nullptr;
    std::vector<TickerOutcome> m_lastOutcomes; // of the last run that fetched anything
    QAction* m_settings = nullptr;
    QAction* m_checkConnection = nullptr;

    // State fields.
    QString m_tickerDir;
    QString m_saveToDir;
    QStringList m_dataDirs; // the save folder of each source, in source-table order
    std::unique_ptr<TickerList> m_tickerList;
    int m_lastSource = NoSourceShown;
    bool m_shownListUnread = false; // the shown source's ticker file could not be read whole
    pelmora::OutputMode m_outputMode = pelmora::OutputMode::Csv;

    // Program-wide values set up at start-up.
    QString m_tempDir;
    int m_runSerial = 0;
    QString m_helpFile;
    pelmora::RegionalSettings m_regional;

    // The run: on a thread of its own, with what it fixes at its start.
    std::unique_ptr<RunController> m_run;
    RunJob runJobOf(const pelmora::SourceRow& source, const pelmora::TextLayout& layout);
    void runEnded(int runSerial, const QString& failure, bool closeAsked);
    // What would change the list, the folders or the settings under a run is off until
    // it has ended (the run's own controls are RunController's).
    void runStateChanged(RunState state);
    // An entry among those a run fetches is still unchecked.
    bool hasEntryToFetch() const;
};
