// The settings dialog and the window's connection check, driven through their controls'
// names: what the dialog shows, what OK writes and a run then uses, what it refuses, the
// defaults, the secrets, and the check's report for a good and a refused connection.
#include "FormDriver.h"

#include "ConnectionCheckDialog.h"
#include "SettingsDialog.h"
#include "StandinServer.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDevice>
#include <QPlainTextEdit>
#include <QTest>
#include <QSignalSpy>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ChartSource = 4;
constexpr int EodhdSource = 6;

const char* const ChartAddresses[] = {"edYahooChart", "edYahooChart2", "edYahooChartPage", "edYahooChartCookie",
                                      "edYahooChartConsent"};

// A socket on a free local port; listening, the system takes connections to it that
// nobody ever answers. Its port is closed again once it is gone.
class LocalSocket {
public:
    explicit LocalSocket(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
        m_port = ntohs(address.sin_port);
        if (listening)
            EXPECT_EQ(::listen(m_fd, 4), 0);
    }
    ~LocalSocket() { ::close(m_fd); }
    QByteArray address() const { return "http://127.0.0.1:" + QByteArray::number(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

class Settings : public FormTest {
protected:
    Settings()
    {
        qunsetenv("PELMORA_SERVICES");
        qunsetenv("PELMORA_TIINGO_KEY");
        qunsetenv("PELMORA_EODHD_KEY");
    }
    ~Settings() override { qunsetenv("PELMORA_SERVICES"); }

    SettingsDialog* openSettings()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // a closed one is gone
        triggerMenu("Settings");
        auto* dialog = form().findChild<SettingsDialog*>(QStringLiteral("SettingsDialog"));
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    QLineEdit* edit(QDialog* dialog, const char* name)
    {
        auto* found = dialog->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QDialog* dialog, const char* button) { dialog->findChild<QPushButton*>(QLatin1String(button))->click(); }
    // Clicks OK; true when the dialog went (deleted once the events have passed).
    bool ok(SettingsDialog* dialog)
    {
        click(dialog, "btnOk");
        const bool gone = !dialog->isVisible();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone;
    }
    QByteArray config()
    {
        return QFileInfo::exists(sandbox.configFile()) ? readBytes(sandbox.configFile()) : QByteArray();
    }

    // The check's dialog once its check has ended; the check runs on a thread of its own.
    ConnectionCheckDialog* checkDialog()
    {
        auto* dialog = form().findChild<ConnectionCheckDialog*>(QStringLiteral("ConnectionCheckDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog && dialog->isChecking()) {
            QSignalSpy ended(dialog, &ConnectionCheckDialog::checkEnded);
            // Far beyond any check here; one that never ends fails instead of hanging.
            EXPECT_TRUE(ended.wait(120000)) << "the check did not end";
        }
        return dialog;
    }

    standin::StandinServer server{standin::StandinServer::Options{}};
};

TEST_F(Settings, ShowsTheStoredValuesAndTheDefaultsWhereNoneIsStored)
{
    start();
    SettingsDialog* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(edit(dialog, "edYahooChart")->text(), QStringLiteral("https://query1.finance.yahoo.com"));
    EXPECT_EQ(edit(dialog, "edMsnMoney")->text(), QStringLiteral("http://money.msn.com"));
    EXPECT_EQ(edit(dialog, "edRequestTimeLimit")->text(), QStringLiteral("300"));
    EXPECT_EQ(edit(dialog, "edYahooChartRequestInterval")->text(), QStringLiteral("500"));
    EXPECT_TRUE(edit(dialog, "edYahooChartUserAgent")->text().startsWith(QStringLiteral("Mozilla/5.0")));
    EXPECT_EQ(edit(dialog, "edProxy")->text(), QString());
    EXPECT_EQ(edit(dialog, "edTiingoKey")->text(), QString());
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cbLayout"))->currentText(), QStringLiteral("csv"));
    EXPECT_FALSE(edit(dialog, "edLayoutSeparator")->isEnabled());
    click(dialog, "btnCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(config(), QByteArray());

    sandbox.storeSetting(QStringLiteral("Services/YahooChart"), QStringLiteral("http://127.0.0.1:9/"));
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), QStringLiteral("60"));
    sandbox.storeSetting(QStringLiteral("Services/Proxy"), QStringLiteral("http://bob:p%40ss@proxy.corp:3128"));
    sandbox.storeSetting(QStringLiteral("Services/EodhdKey"), QStringLiteral("stored-key"));
    sandbox.storeSetting(QStringLiteral("Options/Layout"), QStringLiteral("custom"));
    sandbox.storeSetting(QStringLiteral("Layout/Separator"), QStringLiteral("tab"));
    sandbox.storeSetting(QStringLiteral("Layout/Fields"), QStringLiteral("Date,Close"));
    // The environment's replacements are not the file's: the file's own values are shown.
    qputenv("PELMORA_SERVICES", "http://127.0.0.1:8642");
    qputenv("PELMORA_EODHD_KEY", "environment-key");
    dialog = openSettings();
    qunsetenv("PELMORA_EODHD_KEY");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(edit(dialog, "edYahooChart")->text(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(edit(dialog, "edYahooChart2")->text(), QStringLiteral("https://query2.finance.yahoo.com"));
    EXPECT_EQ(edit(dialog, "edRequestTimeLimit")->text(), QStringLiteral("60"));
    EXPECT_EQ(edit(dialog, "edProxy")->text(), QStringLiteral("http://bob@proxy.corp:3128"));
    EXPECT_EQ(edit(dialog, "edProxyPassword")->text(), QStringLiteral("p@ss"));
    EXPECT_EQ(edit(dialog, "edEodhdKey")->text(), QStringLiteral("stored-key"));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cbLayout"))->currentText(), QStringLiteral("custom"));
    EXPECT_TRUE(edit(dialog, "edLayoutSeparator")->isEnabled());
    EXPECT_EQ(edit(dialog, "edLayoutSeparator")->text(), QStringLiteral("tab"));
    EXPECT_EQ(edit(dialog, "edLayoutFields")->text(), QStringLiteral("Date,Close"));
    EXPECT_EQ(edit(dialog, "edLayoutDateForm")->text(), QStringLiteral("yyyy-MM-dd"));
}

TEST_F(Settings, OkWritesTheValuesAndTheNextRunGoesToTheNewAddress)
{
    server.start();
    writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt")), tickerFileText({"IBM"}).toLatin1());
    start();
    pickSource(ChartSource);
    // The window's key opens the dialog too.
    QTest::keyClick(list(), Qt::Key_Comma, Qt::ControlModifier);
    auto* dialog = form().findChild<SettingsDialog*>(QStringLiteral("SettingsDialog"));
    ASSERT_NE(dialog, nullptr);
    for (const char* name : ChartAddresses)
        edit(dialog, name)->setText(QString::fromStdString(server.baseUrl()) + u'/');
    edit(dialog, "edYahooChartRequestInterval")->setText(QStringLiteral(" 20 "));
    edit(dialog, "edProxy")->setText(QStringLiteral("none"));
    dialog->findChild<QComboBox*>(QStringLiteral("cbLayout"))->setCurrentText(QStringLiteral("amibroker"));
    ASSERT_TRUE(ok(dialog)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/YahooChart")).toString(),
              QString::fromStdString(server.baseUrl()));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/YahooChartRequestInterval")).toString(),
              QStringLiteral("20"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/Proxy")).toString(), QStringLiteral("none"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Layout")).toString(), QStringLiteral("amibroker"));
    // What stayed at its default is left to the program's default.
    EXPECT_FALSE(config().contains("RequestTimeLimit"));
    EXPECT_FALSE(config().contains("MsnMoney"));

    getData();
    EXPECT_EQ(states(), (QList<EntryState>{EntryState::Checked}));
    ASSERT_FALSE(server.requests().empty());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The AmiBroker layout, as the dialog chose it.
    const QByteArray saved = readBytes(sandbox.defaultSaveDir() + QStringLiteral("/IBM.csv"));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_FALSE(saved.startsWith("Date,Open"));
}

TEST_F(Settings, AnInvalidValueIsRefusedWithItsFieldNamedAndNothingIsWritten)
{
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QStringLiteral("kept"));
    start();
    struct Case {
        const char* field;
        const char* text;
        const char* named;           // in the message
        const char* other = nullptr; // another field set first
        const char* otherText = nullptr;
    };
    const Case cases[] = {
        {"edYahooChart", "ftp://query1.finance.yahoo.com", "YahooChart"},
        {"edYahooChart", "https://", "YahooChart"},
        {"edMsnMoney", "http://money.msn.com/path", "MsnMoney"},
        {"edTiingo", "api.tiingo.com", "Tiingo"},
        {"edRequestTimeLimit", "0", "Time limit of a request"},
        {"edRequestTimeLimit", "86401", "Time limit of a request"},
        {"edRequestTimeLimit", "5 min", "Time limit of a request"},
        {"edYahooChartRequestInterval", "-1", "Yahoo Chart request interval"},
        {"edYahooChartRequestInterval", "60001", "Yahoo Chart request interval"},
        {"edYahooChartUserAgent", "Mozilla\r\nX-Injected: 1", "Yahoo Chart User-Agent"},
        {"edProxy", "ftp://proxy.corp:21", "Proxy"},
        {"edProxy", "http://proxy.corp:99999", "Proxy"},
        {"edProxyPassword", "secret", "Proxy password", "edProxy", "http://proxy.corp:3128"},
        {"edTiingoKey", "two words", "Tiingo key"},
        {"edLayoutSeparator", ";;", "Separator", nullptr, nullptr},
        {"edLayoutFields", "Date,Bogus", "Fields", nullptr, nullptr},
        {"edLayoutDateForm", "", "Date form", nullptr, nullptr},
    };
    const QByteArray before = config();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        SettingsDialog* dialog = openSettings();
        ASSERT_NE(dialog, nullptr);
        if (QString::fromLatin1(c.field).startsWith(QStringLiteral("edLayout")))
            dialog->findChild<QComboBox*>(QStringLiteral("cbLayout"))->setCurrentText(QStringLiteral("custom"));
        if (c.other)
            edit(dialog, c.other)->setText(QLatin1String(c.otherText));
        QLineEdit* field = edit(dialog, c.field);
        field->setText(QLatin1String(c.text));
        dialogs.shown.clear();
        EXPECT_FALSE(ok(dialog));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(QLatin1String(c.named) + u':'))
            << dialogs.shown[0].text.toStdString();
        EXPECT_FALSE(dialogs.shown[0].text.contains(QStringLiteral("secret")));
        EXPECT_FALSE(dialogs.shown[0].text.contains(QStringLiteral("two words")));
        EXPECT_EQ(dialog->focusWidget(), field);
        EXPECT_EQ(config(), before);
        click(dialog, "btnCancel");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Settings, DefaultsPutsBackTheDefaultsButKeepsTheKeys)
{
    sandbox.storeSetting(QStringLiteral("Services/YahooChart"), QStringLiteral("http://127.0.0.1:9"));
    sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("20"));
    sandbox.storeSetting(QStringLiteral("Services/RequestTimeLimit"), QStringLiteral("60"));
    sandbox.storeSetting(QStringLiteral("Services/Proxy"), QStringLiteral("http://bob:pw@proxy.corp:3128"));
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QStringLiteral("my-tiingo-key"));
    sandbox.storeSetting(QStringLiteral("Options/Layout"), QStringLiteral("custom"));
    sandbox.storeSetting(QStringLiteral("Layout/Separator"), QStringLiteral(";"));
    start();
    SettingsDialog* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    click(dialog, "btnDefaults");
    EXPECT_EQ(edit(dialog, "edYahooChart")->text(), QStringLiteral("https://query1.finance.yahoo.com"));
    EXPECT_EQ(edit(dialog, "edYahooChartRequestInterval")->text(), QStringLiteral("500"));
    EXPECT_EQ(edit(dialog, "edRequestTimeLimit")->text(), QStringLiteral("300"));
    EXPECT_EQ(edit(dialog, "edProxy")->text(), QString());
    EXPECT_EQ(edit(dialog, "edProxyPassword")->text(), QString());
    EXPECT_EQ(edit(dialog, "edTiingoKey")->text(), QStringLiteral("my-tiingo-key"));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("cbLayout"))->currentText(), QStringLiteral("csv"));
    EXPECT_EQ(edit(dialog, "edLayoutSeparator")->text(), QStringLiteral(","));
    ASSERT_TRUE(ok(dialog)) << dialogs.texts().join(u'|').toStdString();

    const QByteArray written = config();
    for (const char* gone : {"YahooChart=", "YahooChartRequestInterval", "RequestTimeLimit", "Proxy"})
        EXPECT_FALSE(written.contains(gone)) << gone << "\n" << written.toStdString();
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/TiingoKey")).toString(), QStringLiteral("my-tiingo-key"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Options/Layout")).toString(), QStringLiteral("csv"));
}

TEST_F(Settings, KeysAndTheProxyPasswordAreNeverShownAndKeptAsWrittenWhenUntouched)
{
    const QString proxy = QStringLiteral("http://bob:p%40ss%3Aw0rd@proxy.corp:3128");
    sandbox.storeSetting(QStringLiteral("Services/Proxy"), proxy);
    sandbox.storeSetting(QStringLiteral("Services/TiingoKey"), QStringLiteral("tiingo-s3cret"));
    sandbox.storeSetting(QStringLiteral("Services/EodhdKey"), QStringLiteral("eodhd-s3cret"));
    start();
    SettingsDialog* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    for (const char* secret : {"edTiingoKey", "edEodhdKey", "edProxyPassword"})
        EXPECT_EQ(edit(dialog, secret)->echoMode(), QLineEdit::Password) << secret;
    // Nothing shown in clear holds a secret.
    for (const QLineEdit* shown : dialog->findChildren<QLineEdit*>())
        if (shown->echoMode() == QLineEdit::Normal)
            for (const char* secret : {"s3cret", "p%40ss", "p@ss"})
                EXPECT_FALSE(shown->text().contains(QLatin1String(secret))) << shown->objectName().toStdString();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("s3cret")));

    edit(dialog, "edRequestTimeLimit")->setText(QStringLiteral("120"));
    ASSERT_TRUE(ok(dialog)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/Proxy")).toString(), proxy);
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/TiingoKey")).toString(), QStringLiteral("tiingo-s3cret"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/EodhdKey")).toString(), QStringLiteral("eodhd-s3cret"));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/RequestTimeLimit")).toString(), QStringLiteral("120"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile(sandbox.configFile()).permissions() & others, QFileDevice::Permissions());

    // A new password typed goes in %XX-encoded; the user name stays.
    dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    edit(dialog, "edProxyPassword")->setText(QStringLiteral("n@w"));
    ASSERT_TRUE(ok(dialog));
    EXPECT_EQ(sandbox.storedSetting(QStringLiteral("Services/Proxy")).toString(),
              QStringLiteral("http://bob:n%40w@proxy.corp:3128"));
}

TEST_F(Settings, ASettingsFileThatCannotBeWrittenIsNamed)
{
    // A folder where the file should be: it can be neither read nor written, by anyone.
    QDir().mkpath(sandbox.configFile());
    start();
    dialogs.shown.clear();
    SettingsDialog* dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    edit(dialog, "edRequestTimeLimit")->setText(QStringLiteral("120"));
    EXPECT_FALSE(ok(dialog));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].text.contains(sandbox.configFile())) << dialogs.shown[0].text.toStdString();
}

TEST_F(Settings, CheckConnectionReportsAGoodSourceWithTheSelectedTickerAndKeepsTheKeyOut)
{
    server.start();
    qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
    sandbox.storeSetting(QStringLiteral("Services/YahooChartRequestInterval"), QStringLiteral("20"));
    writeBytes(sandbox.tickerFile(QStringLiteral("YAHOOCHARTtickers.txt")), tickerFileText({"AAPL", "IBM"}).toLatin1());
    start();
    pickSource(ChartSource);
    list()->setCurrentRow(1);
    triggerMenu("CheckConnection");
    ConnectionCheckDialog* dialog = checkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isChecking());
    const QString report = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memoReport"))->toPlainText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Checking Yahoo Chart with IBM"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("HTTP: HTTP/1.1 200"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Result: a history arrived"))) << report.toStdString();
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("Close"));
    EXPECT_TRUE(filesIn(sandbox.defaultSaveDir()).isEmpty()); // a check saves nothing
    click(dialog, "btnCancel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form().findChild<ConnectionCheckDialog*>(), nullptr);

    // EODHD's key travels in the address, which the report tells: never the key.
    sandbox.storeSetting(QStringLiteral("Services/EodhdKey"), QStringLiteral("eodhd-s3cret"));
    pickSource(EodhdSource);
    triggerMenu("CheckConnection");
    dialog = checkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->report().contains(QStringLiteral("Result: a history arrived")))
        << dialog->report().toStdString();
    EXPECT_FALSE(dialog->report().contains(QStringLiteral("s3cret")));
}

TEST_F(Settings, CheckConnectionReportsARefusedConnectionAndCancelStopsAHangingOne)
{
    {
        const LocalSocket bound(false); // bound, never listening: a connection is refused
        qputenv("PELMORA_SERVICES", bound.address());
    }
    start();
    pickSource(ChartSource);
    triggerMenu("CheckConnection");
    ConnectionCheckDialog* dialog = checkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->report().contains(QStringLiteral("could not be reached"))) << dialog->report().toStdString();
    EXPECT_TRUE(dialog->report().endsWith(QStringLiteral("Result: no history arrived.")))
        << dialog->report().toStdString();
    click(dialog, "btnCancel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A service that takes the connection and never answers: Cancel ends the check at once.
    const LocalSocket silent(true);
    qputenv("PELMORA_SERVICES", silent.address());
    QTimer::singleShot(500, [this] {
        ConnectionCheckDialog* checking = form().findChild<ConnectionCheckDialog*>();
        ASSERT_NE(checking, nullptr);
        EXPECT_TRUE(checking->isChecking());
        QTest::keyClick(checking, Qt::Key_Escape);
    });
    triggerMenu("CheckConnection");
    dialog = checkDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible()); // the report stays to be read
    EXPECT_TRUE(dialog->report().contains(QStringLiteral("Stopped."))) << dialog->report().toStdString();
}
