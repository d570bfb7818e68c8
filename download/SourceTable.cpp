#include "SourceTable.h"

#include "EodhdConversion.h"
#include "EodhdSource.h"
#include "GoogleConversion.h"
#include "GoogleSource.h"
#include "OtcConversion.h"
#include "OtcSource.h"
#include "TiingoConversion.h"
#include "TiingoSource.h"
#include "YahooChartConversion.h"
#include "YahooChartSource.h"
#include "YahooConversion.h"
#include "YahooSource.h"
#include "MsnConversion.h"
#include "MsnSource.h"

#include <charconv>

namespace pelmora {

namespace {

template <class Source>
std::unique_ptr<FetchSource> make(const ServiceAddresses& addresses)
{
    return std::make_unique<Source>(addresses);
}

} // namespace

const std::vector<SourceRow>& sourceTable()
{
    static const std::vector<SourceRow> rows = {
        {"Yahoo",
         "YAHOOtickers.txt",
         {"^AORD", "^FTSE", "^GDAXI", "^GSPC", "^GSPTSE", "^IXIC", "^MXX", "^NDX", "^N225", "YHOO", "EURUSD=X", "BP.L",
          "CP.TO", "UG.PA", "VOW.DE"},
         "YahooDataDir",
         "Update from YAHOO %1.txt",
         true,
         false,
         &YahooSource::Endpoints,
         make<YahooSource>,
         convertYahoo},
        {"Msn",
         "MSNtickers.txt",
         {"$AU:AOI", "$CA:OSPTX", "$DE:DAX", "$FR:PX1", "$GB:UKX", "$JP:N225", "$NL:AEX", "$US:COMPX", "$US:HGX",
          "$US:INDU", "$US:INX", "EURUSD", "GB:RBS", "RBS", "DE:VOW", "FR:BNP", "MSFT"},
         "MSNDataDir",
         "Update from MSN %1.txt",
         false,
         true,
         &MsnSource::Endpoints,
         make<MsnSource>,
         convertMsn},
        {"Google",
         "GOOGLEtickers.txt",
         {"GOOG", "QQQ", "SPY", "DIA", "AAPL", "OIL", "GLD", "LON:BP", "LON:RBS", "ETR:VOW", "PINK:VLKAY", "IBM"},
         "GoogleDataDir",
         "Update from GOOGLE %1.txt",
         false,
         false,
         &GoogleSource::Endpoints,
         make<GoogleSource>,
         convertGoogle},
        {"OTC Markets",
         "OTCtickers.txt",
         {"AAMC", "ALDA", "AMZG", "BDCO", "SPY", "DJIA", "OTCM", "RBS-G", "IBM", "MSK", "NDX", "GLD", "DTRX", "SPX",
          "MHGU", "ONVO", "QQQ", "ROIL"},
         "OTC_MarketDataDir",
         "Update from OTC_Markets %1.txt",
         false,
         false,
         &OtcSource::Endpoints,
         make<OtcSource>,
         convertOtc},
        {"Yahoo Chart",
         "YAHOOCHARTtickers.txt",
         {"^AORD", "^FTSE", "^GDAXI", "^GSPC", "^GSPTSE", "^IXIC", "^MXX", "^NDX", "^N225", "YHOO", "EURUSD=X", "BP.L",
          "CP.TO", "UG.PA", "VOW.DE"},
         "YahooChartDataDir",
         "Update from YAHOO_Chart %1.txt",
         true,
         false,
         &YahooChartSource::Endpoints,
         make<YahooChartSource>,
         convertYahooChart,
         &YahooChartSource::Settings},
        {"Tiingo",
         "TIINGOtickers.txt",
         {"AAPL", "MSFT", "GOOGL", "AMZN", "IBM", "BRK-B", "JPM", "XOM", "SPY", "QQQ", "DIA", "IWM", "VTI", "GLD",
          "VFIAX"},
         "TiingoDataDir",
         "Update from TIINGO %1.txt",
         true,
         false,
         &TiingoSource::Endpoints,
         make<TiingoSource>,
         convertTiingo,
         &TiingoSource::Settings,
         &TiingoSource::Key},
        {"EODHD",
         "EODHDtickers.txt",
         {"AAPL.US", "MSFT.US", "SPY.US", "GSPC.INDX", "BHP.AU", "VOD.LSE", "SAP.XETRA", "RY.TO", "NESN.SW",
          "EURUSD.FOREX"},
         "EodhdDataDir",
         "Update from EODHD %1.txt",
         true,
         false,
         &EodhdSource::Endpoints,
         make<EodhdSource>,
         convertEodhd,
         &EodhdSource::Settings,
         &EodhdSource::Key},
    };
    return rows;
}

const SourceRow* sourceAt(int index)
{
    const auto& rows = sourceTable();
    return index >= 0 && std::size_t(index) < rows.size() ? &rows[std::size_t(index)] : nullptr;
}

bool adjCloseMeetsMetaStock(const SourceRow& row, bool saveAdjClose, bool adjustAll, OutputMode mode)
{
    return row.offersAdjClose && saveAdjClose && !adjustAll && mode != OutputMode::Csv;
}

void setAdjustedPrices(const SourceRow& row, bool saveAdjClose, bool adjustAll, ConversionContext& context)
{
    const bool adjusted = adjustAll && row.offersAdjClose;
    context.saveAdjClose = saveAdjClose && !(adjusted && context.outputMode != OutputMode::Csv);
    context.adjustAll = adjusted && !context.saveAdjClose;
}

KeyProblem keyProblem(const SourceRow& row, const ServiceAddresses& addresses)
{
    return row.key ? keyProblem(*row.key, *row.endpoints, addresses) : KeyProblem::None;
}

ServiceAddresses defaultServiceAddresses()
{
    ServiceAddresses addresses;
    for (const SourceRow& row : sourceTable()) {
        for (const Endpoint& endpoint : *row.endpoints)
            addresses.set(endpoint.key, endpoint.defaultAddress);
        if (row.serviceSettings)
            for (const ServiceSetting& setting : *row.serviceSettings)
                addresses.setSetting(setting.key, setting.defaultValue);
    }
    for (const ServiceSetting& setting : requestSettings())
        addresses.setSetting(setting.key, setting.defaultValue);
    return addresses;
}

const std::vector<ServiceSetting>& requestSettings()
{
    static const std::vector<ServiceSetting> settings = {
        {"RequestTimeLimit", "300"}, // seconds
        {"Proxy", ""},               // ProxySetting.h; empty: the environment's proxies
    };
    return settings;
}

std::chrono::seconds requestTimeLimit(const ServiceAddresses& addresses)
{
    const std::string text = addresses.setting("RequestTimeLimit");
    long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > MaxRequestTimeLimit)
        return DefaultRequestTimeLimit;
    return std::chrono::seconds(seconds);
}

} // namespace pelmora
