/*
 * Keeps a list of tickers with three-state boxes in the order of compareTickers. addEntry finds
 * the place for one entry by binary search, while replaceBySorted trusts the order it is given, so
 * an unsorted list there would misplace later insertions. State and last result live in the items
 * themselves and move with them when rows shift. Methods that take a row need one from 0 to
 * count() - 1, as item() gives null for others.
 */
#include "DownloadCheckList.h"

#include "TickerOrder.h"

#include <QDir>

DownloadCheckList::DownloadCheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformItemSizes(true);
    setSortingEnabled(false); // the order is ours: ticker order, not Qt's text order
}

// The item has no owner until the caller puts it into the list, which then deletes it. Setting the
// check state matters even for Unchecked: Qt draws no box for an item without one.
QListWidgetItem* DownloadCheckList::newItem(const QString& text) const
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
    item->setCheckState(Qt::Unchecked);
    return item;
}

int DownloadCheckList::addEntry(const QString& text)
{
    // After the last entry that does not sort behind it, as a sorted list box inserts.
    int low = 0;
    int high = count();
    // Entries before low do not sort behind text, those from high on do. For C in A, C, C, D: mid
    // 2 is C, so low becomes 3; mid 3 is D, so high becomes 3, and the new C lands in row 3, after
    // its equals.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (compareTickers(item(mid)->text(), text) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    insertItem(low, newItem(text));
    return low;
}

void DownloadCheckList::replaceBySorted(const QStringList& texts)
{
    // Painting is held back so that a long list appears in one go. Check states and results of the
    // old entries are lost with their items.
    setUpdatesEnabled(false);
    clear();
    for (const QString& text : texts)
        addItem(newItem(text));
    setUpdatesEnabled(true);
}

QStringList DownloadCheckList::entries() const
{
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row)
        texts.append(item(row)->text());
    return texts;
}

QString DownloadCheckList::entryText(int row) const
{
    return item(row)->text();
}

pelmora::EntryState DownloadCheckList::state(int row) const
{
    switch (item(row)->checkState()) {
    case Qt::Checked:
        return pelmora::EntryState::Checked;
    case Qt::PartiallyChecked:
        return pelmora::EntryState::Grayed;
    default:
        return pelmora::EntryState::Unchecked;
    }
}

void DownloadCheckList::setState(int row, pelmora::EntryState state)
{
    switch (state) {
    case pelmora::EntryState::Checked:
        item(row)->setCheckState(Qt::Checked);
        break;
    case pelmora::EntryState::Grayed:
        item(row)->setCheckState(Qt::PartiallyChecked);
        break;
    case pelmora::EntryState::Unchecked:
        item(row)->setCheckState(Qt::Unchecked);
        break;
    }
}

namespace {
constexpr int ResultRole = Qt::UserRole + 1;
constexpr int FileRole = Qt::UserRole + 2;
} // namespace

void DownloadCheckList::setResult(int row, Result result, const QString& reason, const QString& file,
                                  const QString& warnings)
{
    // The file is stored for every result, in the form it was given; only the tooltip shows native
    // separators. reason counts only for Failed, warnings only for Saved.
    QListWidgetItem* entry = item(row);
    entry->setData(ResultRole, int(result));
    entry->setData(FileRole, file);
    switch (result) {
    case Result::None:
        entry->setToolTip(QString());
        // An empty variant takes the dark red of an earlier failure away, so the palette's text
        // colour shows again.
        entry->setData(Qt::ForegroundRole, QVariant());
        break;
    case Result::Saved:
        // Both values go into one arg() call, so a "%2" inside a file name is not taken for the
        // place of the warnings.
        entry->setToolTip(warnings.isEmpty()
                              ? tr("Saved: %1").arg(QDir::toNativeSeparators(file))
                              : tr("Saved: %1\nWarnings: %2").arg(QDir::toNativeSeparators(file), warnings));
        entry->setData(Qt::ForegroundRole, QVariant());
        break;
    case Result::Failed:
        entry->setToolTip(tr("Failed: %1").arg(reason));
        entry->setForeground(Qt::darkRed);
        break;
    }
}

DownloadCheckList::Result DownloadCheckList::result(int row) const
{
    // An entry without a result has no data under this role; toInt() then gives 0, which is
    // Result::None as the first enumerator.
    return Result(item(row)->data(ResultRole).toInt());
}

QString DownloadCheckList::resultFile(int row) const
{
    return item(row)->data(FileRole).toString();
}
