// The download list: typing, keys, the context menu, paste, drop and the change of source.
#include "TMainForm.h"

#include "FileError.h"
#include "TickerOrder.h"
#include "TickerText.h"
#include "Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>

#include <algorithm>

// Called after each change to the number of rows, because the caption is worked out from the count
// and does not follow the list by itself.
void TMainForm::refreshListCaption()
{
    lblSymList->setText(WindowRunHost::listCaptionFor(DownloadChkList->count()));
}

// While a run is under way the typed text stays in the box. Otherwise the box is emptied for the
// next ticker, whether or not the list took this one.
void TMainForm::AddSymbol()
{
    if (m_run->isRunning())
        return; // the run's work lists follow the list entry by entry
    // The list takes no more tickers than one run fetches.
    const QString text = edSymbol->text();
    // The limit is checked before the entry is added, so the count can reach the limit but not
    // pass it here. Blanks go first, then the letters: " brk.b " is handed on as "BRK.B".
    if (!text.isEmpty() && DownloadChkList->count() < pelmora::MaxFetchedEntries)
        DownloadChkList->addEntry(upperAsciiLetters(trimBlanks(text)));
    edSymbol->clear();
    refreshListCaption();
}

void TMainForm::DeleteSelectedSymbols()
{
    if (m_run->isRunning())
        return;
    // Taking a row out moves up the rows below it. Counting down leaves the rows still to be
    // looked at in place; counting up would skip the one after each deletion. takeItem gives up
    // ownership, so the item is deleted here.
    for (int row = DownloadChkList->count() - 1; row >= 0; --row) {
        if (DownloadChkList->item(row)->isSelected())
            delete DownloadChkList->takeItem(row);
    }
    refreshListCaption();
}

void TMainForm::DownloadChkListExit()
{
    DownloadChkList->clearSelection();
}

void TMainForm::DownloadChkListMouseDown(Qt::MouseButtons buttons)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // PasteClick checks the run and the clipboard again, since both can change between this press
    // and the choice in the menu.
    Paste->setEnabled(!m_run->isRunning() && buttons.testFlag(Qt::RightButton) && data &&
                      data->hasText());
}

void TMainForm::setAllStates(TCheckBoxState state)
{
    for (int row = DownloadChkList->count() - 1; row >= 0; --row)
        DownloadChkList->setState(row, state);
}

void TMainForm::CheckAllClick()
{
    setAllStates(cbChecked);
}

void TMainForm::UncheckAllClick()
{
    setAllStates(cbUnchecked);
}

// The room left is the limit less the present count, held at zero by qMax when the list is already
// longer. Only that many entries are asked for, so pasting cannot take the list past the limit.
void TMainForm::PasteClick()
{
    if (m_run->isRunning())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText())
        return;

    // The clipboard's 8-bit text, line by line, as long as the list has room.
    const QStringList entries =
        pastedEntries(toAnsi(data->text()), qMax(0, pelmora::MaxFetchedEntries - DownloadChkList->count()));
    for (const QString& entry : entries)
        DownloadChkList->addEntry(entry);

    // With the clipboard emptied there is nothing to paste twice, and the menu item stays off
    // until DownloadChkListMouseDown finds text again.
    clipboard->clear();
    Paste->setEnabled(false);
    refreshListCaption();
}

void TMainForm::DeleteAllClick()
{
    if (m_run->isRunning())
        return;
    for (int row = DownloadChkList->count() - 1; row >= 0; --row)
        delete DownloadChkList->takeItem(row);
    refreshListCaption();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers the drop only if the drag was accepted here. A run under way is not looked at
    // until WMDropFiles, which then ignores the files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    // A URL that is not a local file still takes a place, as an empty path, so the count stays
    // that of the things dropped: a file and a web link make two and are refused, where skipping
    // the link would let the file through.
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        files.append(url.isLocalFile() ? url.toLocalFile() : QString());
    event->acceptProposedAction();
    WMDropFiles(files);
}

void TMainForm::WMDropFiles(const QStringList& files)
{
    if (m_run->isRunning() || files.size() != 1)
        return;
    const QString& path = files.constFirst();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The lines are read into a list of their own first, so a file that fails to read leaves
        // the shown list untouched.
        QStringList kept;
        try {
            kept = firstSortedLines(path, pelmora::MaxFetchedEntries);
        } catch (const FileError& error) {
            showError(error.message());
            return;
        }
        DownloadChkList->replaceBySorted(kept);
    }
    while (DownloadChkList->count() > pelmora::MaxFetchedEntries)
        delete DownloadChkList->takeItem(DownloadChkList->count() - 1);
    refreshListCaption();
}

// Writes the shown list to the file of the given source and lets a FileError through to the
// caller. FTickerList is brought up to date even when nothing is written: for an index without a
// source, for an empty list, which leaves the file as it is, and for a list whose file could not
// be read.
void TMainForm::saveShownList(int source)
{
    copyListToTickerList();
    if (pelmora::sourceAt(source) && !FTickerList->isEmpty() && !m_shownListUnread)
        FTickerList->saveToFile(tickerFileOf(source));
}

void TMainForm::copyListToTickerList()
{
    FTickerList->clear();
    for (int row = 0; row < DownloadChkList->count(); ++row)
        FTickerList->add(DownloadChkList->entryText(row));
}

// Saves the list under the old source, then loads the new one and moves the options, folder and
// file name along. FLastSource names the source the shown list belongs to, so it changes only
// after the old list has been saved.
void TMainForm::cbSourceChange()
{
    const int index = cbSource->currentIndex();
    // This also ends at once a call that comes from setting the box back to FLastSource below.
    if (index == FLastSource || !FTickerList)
        return;
    if (m_run->isRunning()) {
        // The run's list stays until it ends.
        cbSource->setCurrentIndex(pelmora::sourceAt(FLastSource) ? FLastSource : -1);
        return;
    }

    try {
        saveShownList(FLastSource);
    } catch (const FileError& error) {
        // The shown list could not be kept: stay with its source so no edit is lost.
        cbSource->setCurrentIndex(FLastSource);
        showError(error.message());
        return;
    }

    QString loadError;
    if (const pelmora::SourceRow* source = pelmora::sourceAt(index)) {
        FTickerList->clear();
        m_shownListUnread = false;
        const QString file = tickerFileOf(index);
        if (QFileInfo::exists(file)) {
            try {
                FTickerList->loadFromFile(file);
            } catch (const FileError& error) {
                // The new source is shown with an empty list, and whatever is added to it
                // is never saved over the file that could not be read whole.
                loadError = error.message() +
                            tr("\nThat file is left as it is: the list shown is not written to it.");
                m_shownListUnread = true;
                // Part of the file may have been read before the failure, and a partial list must
                // not be shown as if it were whole.
                FTickerList->clear();
            }
        }
        showOptionsOf(*source);
        FLastSource = index;
        FSaveToDir = dataDirOf(index);
        edFileName->setText(updateFileNameOf(index));
    }

    // Reached as well when the index has no source. FTickerList then still holds the copy
    // saveShownList made, so the same tickers are shown again and FLastSource stays.
    lblSaveToDir->setPath(FSaveToDir);
    DownloadChkList->replaceBySorted(FTickerList->entries());
    refreshListCaption();
    // Shown last, when the window already stands on the new source the message speaks of.
    if (!loadError.isEmpty())
        showError(loadError);
}
