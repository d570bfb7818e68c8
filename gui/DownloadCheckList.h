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

    // What the last run made of an entry; it stays with the entry until the next run
    // that fetches it. The tooltip tells it: the file saved, or why it failed.
    enum class Result { None, Saved, Failed };
    // warnings: the data checks' on a saved file, "; " between; empty for none.
    void setResult(int row, Result result, const QString& reason, const QString& file, const QString& warnings = {});
    Result result(int row) const;
    QString resultFile(int row) const;

private:
    QListWidgetItem* newItem(const QString& text) const;
};
