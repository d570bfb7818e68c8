/*
 * Supplies the fixed texts of the four data sources: captions, ticker file names, update file
 * patterns and starting tickers. A source is known by its index, 0 to 3, and the order of entries
 * here must match the constants in the header. An index outside that range gives an empty result
 * instead of a read past the end of a table.
 */
#include "SourceTable.h"

#include <QCoreApplication>

namespace Sources {

QStringList names()
{
    // Translated at each call in the window's context, so a caption follows the translator
    // installed by then.
    return {QCoreApplication::translate("TMainForm", "Yahoo"),
            QCoreApplication::translate("TMainForm", "Msn"),
            QCoreApplication::translate("TMainForm", "Google"),
            QCoreApplication::translate("TMainForm", "OTC Markets")};
}

QString tickerFileName(int source)
{
    static const char* const files[Count] = {"YAHOOtickers.txt", "MSNtickers.txt",
                                             "GOOGLEtickers.txt", "OTCtickers.txt"};
    return isSource(source) ? QString::fromLatin1(files[source]) : QString();
}

QString updateFilePattern(int source)
{
    // The %1 stays in the returned text for the caller to fill in.
    static const char* const patterns[Count] = {
        "Update from YAHOO %1.txt", "Update from MSN %1.txt", "Update from GOOGLE %1.txt",
        "Update from OTC_Markets %1.txt"};
    return isSource(source) ? QString::fromLatin1(patterns[source]) : QString();
}

QStringList defaultTickers(int source)
{
    switch (source) {
    case Yahoo:
        return {"^AORD", "^FTSE", "^GDAXI", "^GSPC", "^GSPTSE", "^IXIC", "^MXX", "^NDX",
                "^N225", "YHOO", "EURUSD=X", "BP.L", "CP.TO", "UG.PA", "VOW.DE"};
    case Msn:
        return {"$AU:AOI", "$CA:OSPTX", "$DE:DAX", "$FR:PX1", "$GB:UKX", "$JP:N225",
                "$NL:AEX", "$US:COMPX", "$US:HGX", "$US:INDU", "$US:INX", "EURUSD",
                "GB:RBS", "RBS", "DE:VOW", "FR:BNP", "MSFT"};
    case Google:
        return {"GOOG", "QQQ", "SPY", "DIA", "AAPL", "OIL", "GLD", "LON:BP", "LON:RBS",
                "ETR:VOW", "PINK:VLKAY", "IBM"};
    case Otc:
        return {"AAMC", "ALDA", "AMZG", "BDCO", "SPY", "DJIA", "OTCM", "RBS-G", "IBM",
                "MSK", "NDX", "GLD", "DTRX", "SPX", "MHGU", "ONVO", "QQQ", "ROIL"};
    default:
        return {};
    }
}

} // namespace Sources
