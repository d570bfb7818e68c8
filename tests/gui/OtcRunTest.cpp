// Whole OTC Markets runs through the window against the stand-in.
#include "FormDriver.h"

#include "RegionalSettings.h"
#include "StandinServer.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

QString midnightOf(const QDate& date)
{
    return QString::number(QDate(1970, 1, 1).daysTo(date) * 86400000LL);
}

} // namespace

class OtcRun : public FormTest {
protected:
    OtcRun()
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    }
    ~OtcRun() override { qunsetenv("PELMORA_SERVICES"); }

    void startWith(const QStringList& otc)
    {
        writeBytes(sandbox.tickerFile(QStringLiteral("OTCtickers.txt")), tickerFileText(otc).toLatin1());
        start();
        pickSource(3);
        // A month back: 22 business days up to today, Tuesday 15 December 2026.
        find<QDateEdit>("DatePicker1")->setDate(picker);
    }
    QString saveDir() { return sandbox.defaultSaveDir(); }
    static QDate today()
    {
        return QDate(int(Sandbox::Today.year()), int(unsigned(Sandbox::Today.month())),
                     int(unsigned(Sandbox::Today.day())));
    }
    // A day as the CSV files write it: in the user's short-date form.
    QByteArray shortDate(const pelmora::CivilDate& day)
    {
        std::string text;
        pelmora::ShortDateFormat(form().regionalSettings()).append(text, day);
        return QByteArray::fromStdString(text);
    }
    // The forms the stand-in was sent, in order.
    QStringList posts() const
    {
        QStringList bodies;
        for (const auto& request : server.requests())
            if (request.lines.at(0).rfind("POST ", 0) == 0)
                bodies.append(QString::fromStdString(request.body));
        return bodies;
    }
    QString formFor(const char* symbol) const
    {
        return QStringLiteral("symbol=%1&startDate=%2&endDate=%3&pageSize=10&sortOn=date&sortDir=DESC")
            .arg(QLatin1String(symbol), midnightOf(picker), midnightOf(today()));
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
    const QDate picker{2026, 11, 16};
};

TEST_F(OtcRun, CsvFilesWithNamesFromThePickersDate)
{
    startWith({"BROKEN", "DJIA", "FAIL404", "LOWER", "mhgu", "MOVED", "ROIL"}); // in the list's order
    clickBox("ckAddName");
    getData();

    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(states(),
              (QList<EntryState>{EntryState::Grayed, EntryState::Checked, EntryState::Unchecked, EntryState::Checked,
                                 EntryState::Checked, EntryState::Checked, EntryState::Checked}));
    // A symbol listed in another letter case still gives its name here.
    EXPECT_EQ(filesIn(saveDir()),
              (QStringList{"DJIA = Dow Jones Industrial Average.csv", "LOWER = LOWER Holdings Inc.csv",
                           "MOVED = MOVED Holdings Inc.csv", "ROIL = Richland Oil n Gas Inc.csv",
                           "mhgu = Mill Harbour Gold & Uranium Corp.csv"}));
    // The broken export was not converted; its download is gone too.
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
    // The 404 ended at its lookup; the moved post was posted again at its new address.
    EXPECT_EQ(posts(), (QStringList{formFor("BROKEN"), formFor("DJIA"), formFor("LOWER"), formFor("MHGU"),
                                    formFor("MOVED"), formFor("MOVED"), formFor("ROIL")}));

    for (const QString& name : filesIn(saveDir())) {
        const QList<QByteArray> lines = linesOf(readBytes(saveDir() + u'/' + name));
        ASSERT_EQ(lines.size(), 23) << name.toStdString(); // the header and 22 business days
        EXPECT_EQ(lines[0], "Date,Open,High,Low,Close,Volume");
        EXPECT_TRUE(lines[1].startsWith(shortDate({2026, 12, 15}) + ',')) << lines[1].toStdString();
        EXPECT_TRUE(lines[22].startsWith(shortDate({2026, 11, 16}) + ',')) << lines[22].toStdString();
        // Grouped numbers and days without trades leave six plain fields on every line.
        for (const QByteArray& line : lines.mid(1)) {
            const QList<QByteArray> fields = line.split(',');
            ASSERT_EQ(fields.size(), 6) << name.toStdString() << ": " << line.toStdString();
            for (const QByteArray& value : fields.mid(1))
                EXPECT_FALSE(value.isEmpty() || value.contains('-'))
                    << name.toStdString() << ": " << line.toStdString();
        }
    }
    // The index runs in the thousands, the stock below a dollar.
    const QList<QByteArray> djia =
        linesOf(readBytes(saveDir() + QStringLiteral("/DJIA = Dow Jones Industrial Average.csv")));
    EXPECT_GT(djia[1].split(',')[4].toDouble(), 1000.0) << djia[1].toStdString();
}

TEST_F(OtcRun, MetaStockHistoryFiles)
{
    startWith({"MHGU", "SPX"});
    clickBox("ckMStokHist");
    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_EQ(filesIn(saveDir()), (QStringList{"MHGU.asc", "SPX.asc"}));
    const QList<QByteArray> lines = linesOf(readBytes(saveDir() + QStringLiteral("/MHGU.asc")));
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[0], "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>");
    // Oldest first; prices below a dollar lose their leading zero.
    EXPECT_TRUE(lines[1].startsWith("MHGU,D,11/16/2026,.")) << lines[1].toStdString();
    EXPECT_TRUE(lines[22].startsWith("MHGU,D,12/15/2026,.")) << lines[22].toStdString();
    for (const QByteArray& line : lines.mid(1))
        EXPECT_EQ(line.split(',').size(), 9) << line.toStdString();
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

TEST_F(OtcRun, DailyUpdateStillAsksFromThePickersDate)
{
    startWith({"MHGU", "ONVO"});
    clickBox("ckMStokUpdate");
    getData();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(posts(), (QStringList{formFor("MHGU"), formFor("ONVO")}));
    const QString name = find<QLineEdit>("edFileName")->text();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Update from OTC_Markets "))) << name.toStdString();
    const QList<QByteArray> lines = linesOf(readBytes(saveDir() + u'/' + name));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "<ticker>,<per>,<date>,<open>,<high>,<low>,<close>,<vol>,<o/i>");
    // The five newest days of each, oldest first.
    EXPECT_TRUE(lines[1].startsWith("MHGU,D,12/09/26,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[5].startsWith("MHGU,D,12/15/26,")) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].startsWith("ONVO,D,12/09/26,")) << lines[6].toStdString();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked, EntryState::Checked}));
    EXPECT_TRUE(filesIn(form().tempDir()).isEmpty());
}

// ESC just before a ticker's name lookup, and the question it asks, are the fetch loop's:
// OtcFetch.EscAtTheSecondCheck* in tests/download. With the run on its own thread the
// window cannot place a key press between two of the run's checks; ChartEscRun.*
// ask that question through the window.
