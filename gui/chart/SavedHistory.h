#pragma once

#include "RegionalSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

// One day of a saved file. In the Adj Close form only close (the adjusted close) and
// volume are known; open, high and low are 0.
struct HistoryDay {
    QDate date;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

enum class SavedFileForm {
    CsvQuotes,      // Date,Open,High,Low,Close,Volume
    CsvAdjClose,    // Date,AdjClose,Volume; Date,Close,Volume once in "Ascending Order"
    MetaStockAscii, // <ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>
};

// The days of one saved file, oldest first, read exactly as the program writes them:
// the CSV quote file in either order, its Adj Close form, and the MetaStock ASCII history
// file. Dates of the CSV files are read in the regional short-date form they were
// written in; numbers always carry "." (a "," would split the field). A file that is
// not wholly such a file is refused with the line that breaks it, never read in part.
class SavedHistory {
    Q_DECLARE_TR_FUNCTIONS(SavedHistory)

public:
    // Far above any real history (sixty years are about 15,000 days), so that a stray
    // huge file is refused before it is read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    static constexpr int MaxDays = 100000;
    static constexpr int MaxLineLength = 1024;

    // True when the whole file was read; otherwise the days are empty and the error
    // tells why.
    bool read(const QString& path, const pelmora::RegionalSettings& regional);

    // 0 when the fault is the file's as a whole (missing, too large, no days).
    int errorLine() const { return m_errorLine; }
    QString errorReason() const { return m_errorReason; }
    // "IBM.csv, line 7: ..." or "IBM.csv: ...", for a message box.
    QString errorMessage() const;

    QString path() const { return m_path; }
    QString fileName() const;
    // From the file name for CSV files (the part before " = " when it carries the company
    // name), from its lines for MetaStock files.
    QString ticker() const { return m_ticker; }
    QString companyName() const { return m_companyName; }
    SavedFileForm form() const { return m_form; }
    // Open, high and low are known: the days can be drawn as bars.
    bool hasBars() const { return m_form != SavedFileForm::CsvAdjClose; }
    // "Close", or "Adj Close" for the Adj Close form.
    QString closeName() const;

    const QList<HistoryDay>& days() const { return m_days; }
    // The most decimals a price of the file has (at most 6), to show them as written.
    int priceDecimals() const { return m_priceDecimals; }
    const pelmora::RegionalSettings& regional() const { return m_regional; }

    // The date in the regional short-date form the CSV files use.
    QString formatDate(const QDate& date) const;
    QString formatPrice(double value) const;
    static QString formatVolume(double value);

    // The index of the first day on or after date; days().size() when there is none.
    int lowerBound(const QDate& date) const;
    // The index of that very day, or -1.
    int indexOf(const QDate& date) const;

private:
    QString m_path;
    pelmora::RegionalSettings m_regional;
    SavedFileForm m_form = SavedFileForm::CsvQuotes;
    QString m_ticker;
    QString m_companyName;
    QList<HistoryDay> m_days;
    int m_priceDecimals = 0;
    int m_errorLine = 0;
    QString m_errorReason;

    friend class SavedHistoryReader;
};
