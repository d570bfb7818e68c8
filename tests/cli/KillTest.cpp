// The real program killed (SIGKILL, as a power loss would end it) at many moments of its
// runs against the stand-in, in every output form: every result is yesterday's file or
// today's, whole, and the next run leaves no stray file anywhere.
#include "Sandbox.h"

#include "FileUtils.h"
#include "StandinServer.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

extern char** environ;

namespace {

// A moment of a run, seen in its folders: the nth file created (or renamed into place)
// in the temporary or the save folder whose name holds a text.
struct Moment {
    const char* what;
    bool inTemp;
    std::uint32_t event; // IN_CREATE or IN_MOVED_TO
    const char* nameHolds;
    int nth;
};

class Program {
public:
    explicit Program(const QStringList& arguments)
    {
        std::vector<std::string> args = {PELMORA_EXECUTABLE};
        for (const QString& argument : arguments)
            args.push_back(QFile::encodeName(argument).toStdString());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    // True when it has ended by itself.
    bool ended()
    {
        if (!m_ended && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_ended;
    }
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    int wait()
    {
        if (!m_ended && waitpid(m_pid, &m_status, 0) == m_pid)
            m_ended = true;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

// Files created and renamed in two folders, as they happen.
class FolderWatch {
public:
    FolderWatch(const QString& temp, const QString& save) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_temp = inotify_add_watch(m_fd, QFile::encodeName(temp).constData(), IN_CREATE | IN_MOVED_TO);
        inotify_add_watch(m_fd, QFile::encodeName(save).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }

    // Waits up to a few milliseconds; true when the moment came.
    bool reached(const Moment& moment, int& seen)
    {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, 2) <= 0)
            return false;
        alignas(inotify_event) char buffer[16384];
        const ssize_t size = read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const bool inTemp = event->wd == m_temp;
            if (inTemp == moment.inTemp && (event->mask & moment.event) && event->len > 0 &&
                std::string_view(event->name).find(moment.nameHolds) != std::string_view::npos && ++seen == moment.nth)
                return true;
        }
        return false;
    }

private:
    int m_fd;
    int m_temp = -1;
};

class KillTest : public ::testing::Test {
protected:
    KillTest() : server(standin::StandinServer::Options())
    {
        server.start();
        qputenv("PELMORA_SERVICES", server.baseUrl().c_str());
        tempDir = FileUtils::getTempDirectory();
        save = sandbox.root() + QStringLiteral("/charts");
        QDir().mkpath(save);
        for (int i = 0; i < 12; ++i)
            tickers << QStringLiteral("T%1").arg(100 + i);
        tickerFile = sandbox.root() + QStringLiteral("/tickers.txt");
        writeBytes(tickerFile, tickers.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    ~KillTest() override { qunsetenv("PELMORA_SERVICES"); }

    // The results of a form, by file name.
    QStringList resultNames(const QString& extension) const
    {
        if (extension.isEmpty())
            return {QStringLiteral("daily.txt")};
        QStringList names;
        for (const QString& ticker : tickers)
            names << ticker + extension;
        return names;
    }
    QStringList strays(const QStringList& results) const
    {
        QStringList found;
        for (const QString& name : filesIn(save))
            if (!results.contains(name))
                found << QStringLiteral("charts/") + name;
        for (const QString& name : filesIn(tempDir))
            if (name != QStringLiteral("pelmora-run.lock"))
                found << QStringLiteral("tmp/") + name;
        return found;
    }
    void putBack(const QMap<QString, QByteArray>& files) const
    {
        for (const QString& name : filesIn(save))
            QFile::remove(save + u'/' + name);
        for (auto file = files.begin(); file != files.end(); ++file)
            writeBytes(save + u'/' + file.key(), file.value());
    }
    QMap<QString, QByteArray> contentsOf(const QString& folder) const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : filesIn(folder))
            files[name] = readBytes(folder + u'/' + name);
        return files;
    }

    Sandbox sandbox;
    standin::StandinServer server;
    QString tempDir;
    QString save;
    QStringList tickers;
    QString tickerFile;
};

} // namespace

TEST_F(KillTest, EveryResultIsTheEarlierOrTheNewOneAndTheNextRunLeavesNoStrayFile)
{
    // Ten years of days a ticker, so that writing a result takes a while.
    const QString start = QDate::currentDate().addDays(-3600).toString(Qt::ISODate);
    struct Form {
        const char* name;
        QStringList options;
        QString extension; // of the results; none: the daily-update file
        std::vector<Moment> moments;
    };
    const std::vector<Moment> fetching = {
        {"first download begun", true, IN_CREATE, ".csv", 1},
        {"sixth download begun", true, IN_CREATE, ".csv", 6},
        {"last download begun", true, IN_CREATE, ".csv", 12},
    };
    auto with = [&](std::vector<Moment> more) {
        std::vector<Moment> all = fetching;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Form forms[] = {
        {"CSV",
         {},
         QStringLiteral(".csv"),
         with({{"first result begun", false, IN_CREATE, ".tmp-", 1},
               {"seventh result begun", false, IN_CREATE, ".tmp-", 7},
               {"first result in place", false, IN_MOVED_TO, ".csv", 1},
               {"eleventh result in place", false, IN_MOVED_TO, ".csv", 11}})},
        {"CSV, Ascending Order",
         {"--ascending"},
         QStringLiteral(".csv"),
         with({{"first record file made", true, IN_CREATE, "~TEM", 1},
               {"first rewrite begun", false, IN_CREATE, ".tmp-", 2},
               {"fifth rewrite begun", false, IN_CREATE, ".tmp-", 10},
               {"fourth rename in the save folder", false, IN_MOVED_TO, ".csv", 4}})},
        {"MetaStock history",
         {"--metastock"},
         QStringLiteral(".asc"),
         with({{"first result begun", false, IN_CREATE, ".tmp-", 1},
               {"third record file made", true, IN_CREATE, "~TEM", 3},
               {"sixth rewrite begun", false, IN_CREATE, ".tmp-", 12},
               {"twelfth rename in the save folder", false, IN_MOVED_TO, ".asc", 12}})},
        {"MetaStock daily update",
         {"--update", "--update-name", "daily.txt", "--replace"},
         QString(),
         with({{"first .asc begun", true, IN_CREATE, ".asc.tmp-", 1},
               {"ninth rename of an .asc file", true, IN_MOVED_TO, ".asc", 9},
               {"update file begun", false, IN_CREATE, "daily.txt.tmp-", 1},
               {"update file in place", false, IN_MOVED_TO, "daily.txt", 1}})},
    };

    std::mt19937 random(20260); // fixed: the same moments every time
    int kills = 0;
    int killsLeavingStrays = 0;
    int straysAfterNextRun = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const QStringList arguments =
            QStringList{"--get", "--tickers", tickerFile, "--start", start, "--save-to", save} + form.options;
        const QStringList results = resultNames(form.extension);

        // Today's results, from a run that nothing stops; yesterday's, made by hand.
        putBack({});
        const auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(Program(arguments).wait(), 0);
        const int runMs = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count());
        const QMap<QString, QByteArray> fresh = contentsOf(save);
        ASSERT_EQ(fresh.keys(), results);
        QMap<QString, QByteArray> earlier;
        for (const QString& name : results)
            earlier[name] = "yesterday's " + name.toLatin1() + "\r\n";

        // The moments seen in the folders, then moments by the clock within a whole run's time.
        std::vector<std::pair<const Moment*, int>> plan;
        for (const Moment& moment : form.moments)
            plan.emplace_back(&moment, 0);
        for (int i = 0; i < 4; ++i)
            plan.emplace_back(nullptr, std::uniform_int_distribution<int>(0, runMs * 9 / 10)(random));

        for (const auto& [moment, afterMs] : plan) {
            const std::string when = moment ? moment->what : std::to_string(afterMs) + " ms after the start";
            SCOPED_TRACE(when);
            putBack(earlier);
            bool killed = false;
            {
                FolderWatch watch(tempDir, save);
                Program run(arguments);
                if (moment) {
                    int seen = 0;
                    while (!run.ended())
                        if (watch.reached(*moment, seen)) {
                            run.kill();
                            killed = true;
                            break;
                        }
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
                    killed = !run.ended();
                    run.kill();
                }
            }
            if (!killed) {
                // Only a moment seen in the folders must come; a run may beat the clock.
                EXPECT_EQ(moment, nullptr) << "the run ended before the moment came";
                continue;
            }
            ++kills;

            // Every result is yesterday's or today's, byte for byte.
            for (const QString& name : results) {
                const QByteArray now = readBytes(save + u'/' + name);
                EXPECT_TRUE(now == earlier[name] || now == fresh[name])
                    << name.toStdString() << ": " << now.left(80).toStdString() << " (" << now.size() << " bytes)";
            }
            killsLeavingStrays += !strays(results).isEmpty();

            // The next run finds the lock of the dead one, removes what it left, and
            // leaves nothing of its own.
            EXPECT_EQ(Program(arguments).wait(), 0);
            const QStringList left = strays(results);
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
            straysAfterNextRun += int(left.size());
            EXPECT_TRUE(filesIn(tempDir).isEmpty()) << filesIn(tempDir).join(u' ').toStdString();
            for (const QString& name : results)
                EXPECT_TRUE(readBytes(save + u'/' + name) == fresh[name]) << name.toStdString();
        }
    }
    std::printf("kills: %d, of which left stray files: %d; stray files after the next run: %d\n", kills,
                killsLeavingStrays, straysAfterNextRun);
    EXPECT_GE(kills, 32); // every moment seen in the folders, and some by the clock
    EXPECT_EQ(straysAfterNextRun, 0);
}
