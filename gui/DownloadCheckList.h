#pragma once

#include "RunHost.h"

#include <QListWidget>
#include <QStringList>

// The download list: tickers with a three-state box each (how far the last run got with
// them), always in ticker order.
// It keeps duplicate and empty entries; limits are the caller's business.
class DownloadCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit DownloadCheckList(QWidget* parent = nullptr);

    // Inserts at the entry's sorted place, unchecked; returns its row.
    int addEntry(const QString& text);
    // Replaces every entry by texts, which must already be in ticker order.
    void replaceBySorted(const QStringList& texts);
    QStringList entries() const;
    QString entryText(int row) const;
    pelmora::EntryState state(int row) const;
    void setState(int row, pelmora::EntryState state);

    // One line-down scroll, as a run asks for while it works down the list.
    void scrollOneLineDown();

private:
    QListWidgetItem* newItem(const QString& text) const;
};
