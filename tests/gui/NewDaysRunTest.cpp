// "Add New Days" and "Adjust All Prices" through the real executable against the stand-in.
#include "FormDriver.h"

#include "Market.h"
#include "StandinServer.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QUrlQuery>

namespace {

struct Result {
    int exitCode = -1;
    QString err;
};

} // namespace

class NewDaysRun : public FormTest {
protected:
    // The runs below name neither a ticker file nor, but for one, a source, so they take the
    // default source with this list: IBM as 1/2 and MSFT as 2/2.
    NewDaysRun()
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
        writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOtickers.txt")), tickerFileText({"IBM", "MSFT"}).toLatin1());
    }
    ~NewDaysRun() override
    {
        // Splits are kept outside the server object, so one left behind would change the prices
        // that later tests receive.
        standin::clearSplits();
        qunsetenv("PELMORA_SERVICES");
    }

    // Taken by value, because "--get" is put in front.
    Result run(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("--get"));
        QProcess process;
        process.start(QStringLiteral(PELMORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    QString folder(const QString& name) const { return sandbox.root() + u'/' + name; }

    // The first days the history requests of the last run asked for, by ticker.
    QMap<QString, QList<QDate>> askedFrom()
    {
        // Reads the requests and then clears them, so each call covers what came since the last
        // one. Some tests call it only to drop the requests of a preparing run.
        QMap<QString, QList<QDate>> from;
        for (const auto& request : server.requests()) {
            const QString line = QString::fromStdString(request.lines.at(0));
            if (!line.contains(QStringLiteral("/table.csv?")))
                continue;
            // Cuts out what stands between the "?" and the blank before the protocol version: "GET
            // /table.csv?s=IBM&a=11&b=8&c=2026 HTTP/1.1" leaves "s=IBM&a=11&b=8&c=2026".
            const QUrlQuery query(line.section(u'?', 1).section(u' ', 0, 0));
            // The month in "a" counts from 0, so a=11, b=8, c=2026 is 8 December 2026.
            from[query.queryItemValue(QStringLiteral("s"))].append(
                QDate(query.queryItemValue(QStringLiteral("c")).toInt(),
                      query.queryItemValue(QStringLiteral("a")).toInt() + 1,
                      query.queryItemValue(QStringLiteral("b")).toInt()));
        }
        server.clearRequests();
        return from;
    }

    // The file without its newest day, as yesterday's run left it.
    static QByteArray withoutNewestDay(const QByteArray& bytes, bool oldestFirst)
    {
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast(); // after the last line end
        lines.removeAt(oldestFirst ? lines.size() - 1 : 1);
        return lines.join('\n') + '\n';
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
};

TEST_F(NewDaysRun, TheNewDaysAddedAreByteForByteAFullDownloadsFile)
{
    struct Form {
        QStringList options;
        QString file;
        bool oldestFirst;
    };
    // MetaStock files run oldest first without --ascending, and are named .asc.
    const Form forms[] = {{{}, QStringLiteral("IBM.csv"), false},
                          {{QStringLiteral("--ascending")}, QStringLiteral("IBM.csv"), true},
                          {{QStringLiteral("--metastock")}, QStringLiteral("IBM.asc"), true}};
    for (const Form& form : forms) {
        const QString name = form.options.join(u' ');
        // The options are part of the folder names, as in "full--ascending", so the forms do not
        // meet each other's IBM.csv.
        const QString full = folder(QStringLiteral("full") + name), kept = folder(QStringLiteral("kept") + name);
        Result r = run(form.options + QStringList{"--save-to", full});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray today = readBytes(full + u'/' + form.file);
        const QByteArray yesterday = withoutNewestDay(today, form.oldestFirst);
        QDir().mkpath(kept);
        writeBytes(kept + u'/' + form.file, yesterday);
        // Drops the full download's requests, so that the next call sees only those of the run
        // with --new-days.
        askedFrom();

        r = run(form.options + QStringList{"--new-days", "--save-to", kept});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QStringLiteral("1/2 IBM saved\n2/2 MSFT saved\n2 tickers: 2 saved, 0 failed\n"))
            << name.toStdString();
        EXPECT_EQ(readBytes(kept + u'/' + form.file), today) << name.toStdString();
        EXPECT_GT(today.size(), yesterday.size());
        // IBM was asked from a week before its newest saved day; MSFT, without a file, whole.
        const QMap<QString, QList<QDate>> from = askedFrom();
        ASSERT_EQ(from.value(QStringLiteral("IBM")).size(), 1) << name.toStdString();
        // Seven days of overlap, and up to 4 from today back to the newest saved day, since the
        // latest day was cut off and a weekend may lie between: saved up to Friday and run on
        // Monday, that is 3.
        EXPECT_GE(from.value(QStringLiteral("IBM")).at(0), QDate::currentDate().addDays(-7 - 4));
        EXPECT_LT(from.value(QStringLiteral("MSFT")).value(0), QDate::currentDate().addDays(-360));
        // The folder holds the two quote files and nothing else, such as a leftover temporary
        // file.
        EXPECT_EQ(filesIn(kept),
                  (QStringList{form.file, QString(form.file).replace(QStringLiteral("IBM"), QStringLiteral("MSFT"))}));
    }
}

TEST_F(NewDaysRun, ASplitInTheServicesHistoryRewritesTheWholeFileAndSaysSo)
{
    const QString kept = folder(QStringLiteral("kept")), after = folder(QStringLiteral("after"));
    ASSERT_EQ(run({"--save-to", kept}).exitCode, 0);
    const QByteArray before = readBytes(kept + QStringLiteral("/IBM.csv"));
    // The file has to lack a day, as yesterday's would, and still carry the prices from before the
    // split.
    writeBytes(kept + QStringLiteral("/IBM.csv"), withoutNewestDay(before, false));

    // Between the two runs IBM splits 2:1 as of yesterday: its whole past halves.
    standin::splitHistory(
        "IBM", std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days(1), 2);
    askedFrom();
    const QString report = folder(QStringLiteral("report.csv"));
    const Result r = run({"--new-days", "--save-to", kept, "--report", report});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only the start is compared; MSFT's line and the summary follow.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("1/2 IBM saved; warnings: rewritten whole: the saved days before the "
                                                "new ones differ from the service's")))
        << r.err.toStdString();
    EXPECT_TRUE(readBytes(report).contains("IBM,saved,,")) << readBytes(report).toStdString();
    // The overlap, then the whole history again.
    const QMap<QString, QList<QDate>> from = askedFrom();
    ASSERT_EQ(from.value(QStringLiteral("IBM")).size(), 2);
    EXPECT_LT(from.value(QStringLiteral("IBM")).at(1), QDate::currentDate().addDays(-360));

    // A full download made after the split is the measure for the rewritten file. The last check
    // shows that the split did change the prices; otherwise the two files would be equal without
    // proving anything.
    ASSERT_EQ(run({"--save-to", after}).exitCode, 0);
    EXPECT_EQ(readBytes(kept + QStringLiteral("/IBM.csv")), readBytes(after + QStringLiteral("/IBM.csv")));
    EXPECT_NE(readBytes(kept + QStringLiteral("/IBM.csv")), before);
}

TEST_F(NewDaysRun, AFileOfAnotherFormIsFetchedWhole)
{
    const QString kept = folder(QStringLiteral("kept")), full = folder(QStringLiteral("full"));
    QDir().mkpath(kept);
    // The first has a column more than the program's own files and writes its dates differently;
    // the second has no lines of quotes at all.
    const QByteArray foreign[] = {"Date,Open,High,Low,Close,Adj Close,Volume\r\n2026-12-01,1,1,1,1,1,1\r\n",
                                  "not a quote file at all"};
    ASSERT_EQ(run({"--save-to", full}).exitCode, 0);
    for (const QByteArray& bytes : foreign) {
        // Written anew in each round, since the run before has replaced it with a proper file.
        writeBytes(kept + QStringLiteral("/IBM.csv"), bytes);
        askedFrom();
        const Result r = run({"--new-days", "--save-to", kept});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("1/2 IBM saved; warnings: fetched whole: the saved file is not one "
                                                    "this run writes\n")))
            << r.err.toStdString();
        const QMap<QString, QList<QDate>> from = askedFrom();
        // One request, where a split takes two: a file that is not understood gives no newest day
        // from which to ask for an overlap.
        ASSERT_EQ(from.value(QStringLiteral("IBM")).size(), 1);
        EXPECT_LT(from.value(QStringLiteral("IBM")).at(0), QDate::currentDate().addDays(-360));
        EXPECT_EQ(readBytes(kept + QStringLiteral("/IBM.csv")), readBytes(full + QStringLiteral("/IBM.csv")));
    }
}

TEST_F(NewDaysRun, AdjustAllPricesGivesMetaStockFilesAdjustedBarsAndSaveAdjCloseNoLongerStandsInTheWay)
{
    const QString plain = folder(QStringLiteral("plain")), adjusted = folder(QStringLiteral("adjusted"));
    ASSERT_EQ(run({"--metastock", "--save-to", plain}).exitCode, 0);
    // Without --adjust the two are still refused; with it the MetaStock file has adjusted bars.
    EXPECT_EQ(run({"--metastock", "--adj-close", "--save-to", adjusted}).exitCode, 2);
    const Result r = run({"--metastock", "--adj-close", "--adjust", "--save-to", adjusted});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> plainLines = readBytes(plain + QStringLiteral("/IBM.asc")).split('\n');
    const QList<QByteArray> adjustedLines = readBytes(adjusted + QStringLiteral("/IBM.asc")).split('\n');
    ASSERT_EQ(plainLines.size(), adjustedLines.size());
    // The oldest day: the stand-in's IBM pays dividends, so its adjusted close is lower;
    // the volume stays as it was.
    const QList<QByteArray> was = plainLines.at(1).split(','), now = adjustedLines.at(1).split(',');
    EXPECT_EQ(now.at(2), was.at(2));
    // Fields 3 to 6 are the prices, and each must come down, not only the close; the fields on
    // either side, 2 and 7, are the same in both files.
    for (int price = 3; price <= 6; ++price)
        EXPECT_LT(now.at(price).toDouble(), was.at(price).toDouble()) << now.join(',').toStdString();
    EXPECT_EQ(now.at(7), was.at(7));

    // A source without an adjusted close cannot adjust.
    EXPECT_EQ(run({"--source", "msn", "--adjust", "--save-to", adjusted}).exitCode, 2);
}

TEST_F(NewDaysRun, InTheWindowAdjustAllPricesKeepsTheMetaStockFormsOfferedBesideSaveAdjClose)
{
    start();
    EXPECT_TRUE(shown("chkNewDays"));
    EXPECT_TRUE(shown("chkAdjustAll"));
    clickBox("ckSaveAdjCls");
    EXPECT_FALSE(shown("ckMStokHist"));
    clickBox("chkAdjustAll");
    EXPECT_TRUE(shown("ckMStokHist"));
    EXPECT_TRUE(shown("ckMStokUpdate"));
    // Save Adj Close is still ticked, so its rule takes hold again as soon as the adjustment is
    // gone.
    clickBox("chkAdjustAll");
    EXPECT_FALSE(shown("ckMStokHist"));
    EXPECT_FALSE(shown("ckMStokUpdate"));
}
