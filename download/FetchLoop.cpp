#include "FetchLoop.h"

#include "FileNames.h"
#include "Platform.h"
#include "TextFiles.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pelmora {

void WorkList::fillFrom(const RunHost& host)
{
    clear();
    const int count = host.entryCount();
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        items.push_back(host.entryText(i));
    recorded.assign(items.size(), false);
}

void WorkList::clear()
{
    items.clear();
    recorded.clear();
}

std::string downloadPath(const std::string& tempDir, const std::string& fileSymbol, const std::string& name)
{
    if (fileSymbol.empty() || fileSymbol == "." || fileSymbol == ".." || tempDir.empty())
        return {};
    std::string fileName = fileSymbol;
    if (!name.empty())
        fileName += " = " + name;
    fileName += DownloadSuffix;
    // A ticker or a looked-up name never takes the file out of the temporary folder, nor
    // names what the file system refuses.
    if (!isPlainFileName(fileName))
        return {};
    return tempDir + deviceSafeFileName(fileName);
}

namespace {

std::string systemReason()
{
    return std::generic_category().message(errno);
}

// The download file of one entry, open while the entry is handled.
class DownloadFile {
public:
    DownloadFile() = default;
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    ~DownloadFile()
    {
        if (m_file)
            std::fclose(m_file);
    }

    // Replaces what was there; a file that cannot be created is an error of its own.
    void create(const std::string& path)
    {
        m_file = platform::openForWriting(path);
        if (!m_file)
            throw std::runtime_error("Cannot create file \"" + path + "\". " + systemReason());
        m_path = path;
    }
    std::FILE* get() const { return m_file; }

    // A download cut short on its way to the disk (a full disk shows only here) is no
    // download.
    void close()
    {
        std::FILE* file = m_file;
        m_file = nullptr;
        const bool failed = std::ferror(file) != 0;
        if (std::fclose(file) != 0 || failed)
            throw std::runtime_error("Cannot write file \"" + m_path + "\". " + systemReason());
    }

    // A download that did not end well holds part of an answer at best: it is never
    // converted, so none of it is kept.
    void discard()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        if (!m_path.empty())
            removeFile(m_path);
        m_path.clear();
    }

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
};

enum class Outcome { Fetched, Silent, NotFound, OtherStatus, Transport, Other, Stopped, Refused };

// "N tickers remain.": the entries from index on that the run would still have fetched.
std::string remainingText(const RunHost& host, int index)
{
    int remaining = 0;
    for (int i = index; i < host.entryCount() && i < MaxFetchedEntries; ++i)
        remaining += host.entryState(i) == EntryState::Unchecked;
    return remaining == 1 ? "1 ticker remains." : std::to_string(remaining) + " tickers remain.";
}

} // namespace

void fetchLoop(const FetchSource& source, RunHost& host, const ClientFactory& makeClient, const FetchSettings& settings,
               WorkList& updateWorkList, WorkList& convertWorkList)
{
    updateWorkList.fillFrom(host);
    convertWorkList.fillFrom(host);
    WorkList& recordIn = settings.mode == OutputMode::MStockUpdate ? updateWorkList : convertWorkList;

    const int count = host.entryCount();
    int toFetch = 0;
    for (int i = 0; i < count && i < MaxFetchedEntries; ++i)
        toFetch += host.entryState(i) == EntryState::Unchecked;
    host.beginFetching(toFetch);
    const DateRange range = source.dateRange(settings);
    ClientSettings clientSettings;
    clientSettings.followRedirects = source.followRedirects();
    clientSettings.requestTimeLimit = settings.requestTimeLimit;
    clientSettings.stop = &host.stopToken();
    clientSettings.proxy = settings.proxy;
    clientSettings.browserSession = source.browserSession();
    std::unique_ptr<HttpClient> client = makeClient(clientSettings);
    if (const RequestPacing pacing = source.pacing(); pacing.paced())
        client = std::make_unique<PacedClient>(
            std::move(client), pacing, [&host](std::chrono::milliseconds pause) { return waitAnswering(host, pause); });

    for (int i = 0; i < count; ++i) {
        host.processMessages();
        if (host.stopRequested()) {
            // The run's stop ends the loop at once, without a question.
            host.setEntryState(i, EntryState::Unchecked);
            client->disconnect();
            break;
        }
        if (i >= MaxFetchedEntries || i >= host.entryCount() || host.entryState(i) != EntryState::Unchecked)
            continue;

        const std::string entry = host.entryText(i);
        std::string path;
        Outcome outcome = Outcome::Fetched;
        std::string problem;
        DownloadFile file;
        bool stopNoticed = false; // the problem is the run's stop, noticed where it asks
        host.fetchingEntry(i);
        try {
            source.beforeLookup(host);
            const std::string name = settings.addName ? source.lookupName(*client, entry) : std::string();
            // The CSV files carry the name in their file names, the MetaStock folder in
            // its securities.
            const bool withName =
                (settings.mode == OutputMode::Csv || settings.mode == OutputMode::MStockFolder) && !name.empty();
            const std::string symbol = source.fileSymbol(entry, withName);
            path = downloadPath(settings.tempDir, symbol, withName ? name : std::string());
            if (path.empty())
                throw std::runtime_error("Cannot create file \"" + settings.tempDir + symbol +
                                         (withName ? " = " + name : std::string()) + std::string(DownloadSuffix) +
                                         "\". Invalid file name");
            file.create(path);
            DateRange asked = range;
            const std::optional<CivilDate> from = settings.newDays ? settings.newDays->askFrom(path) : std::nullopt;
            if (from && dayNumber(*from) > dayNumber(range.start))
                asked.start = *from;
            source.requestHistory(*client, entry, asked, file.get());
            file.close();
            if (from && !settings.newDays->overlapAgrees(path)) {
                // The saved past is not the service's any more: the whole range.
                file.create(path);
                source.requestHistory(*client, entry, range, file.get());
                file.close();
            }
            host.setEntryState(i, EntryState::Grayed);
        } catch (const RunRefused& error) {
            outcome = Outcome::Refused;
            problem = error.what();
        } catch (const SilentError& error) {
            outcome = Outcome::Silent;
            problem = error.what();
        } catch (const HttpStatusError& error) {
            outcome = error.statusCode() == 404 ? Outcome::NotFound : Outcome::OtherStatus;
            problem = error.what();
        } catch (const TransportError& error) {
            outcome = Outcome::Transport;
            problem = error.what();
        } catch (const RequestStopped&) {
            outcome = Outcome::Stopped;
        } catch (const QuitTransfer& error) {
            outcome = Outcome::Other;
            problem = error.what();
            stopNoticed = true;
        } catch (const std::exception& error) {
            outcome = Outcome::Other;
            problem = error.what();
        }
        if (outcome != Outcome::Fetched) {
            file.discard();
            if (outcome != Outcome::Stopped)
                host.fetchFailed(i, problem);
        }

        bool advance = true;
        switch (outcome) {
        case Outcome::Fetched:
        case Outcome::OtherStatus:
            break;
        case Outcome::Silent:
        case Outcome::NotFound:
            advance = false;
            break;
        case Outcome::Refused:
            // Every later request would be refused the same way.
            host.setEntryState(i, EntryState::Unchecked);
            host.runStopped(problem + " " + remainingText(host, i));
            i = count;
            advance = false;
            break;
        case Outcome::Transport:
        case Outcome::Other:
            host.setEntryState(i, EntryState::Unchecked);
            client->disconnect();
            if (!host.askTryRemaining(problem, outcome == Outcome::Transport)) {
                i = count; // the loop ends; what was fetched is converted
                advance = false;
            } else if (stopNoticed) {
                host.stopToken().withdraw(); // the user chose to go on
            }
            break;
        case Outcome::Stopped:
            // As at the entry's turn: the loop ends. What was fetched before it is converted.
            host.setEntryState(i, EntryState::Unchecked);
            client->disconnect();
            i = count;
            advance = false;
            break;
        }
        if (!advance)
            continue;
        // Only a download that ended well goes to the conversion pass.
        if (outcome == Outcome::Fetched && std::size_t(i) < recordIn.items.size()) {
            recordIn.items[std::size_t(i)] = path;
            recordIn.recorded[std::size_t(i)] = true;
        }
        host.showFetching(i + 1, host.entryCount());
    }
    client.reset();
    host.endFetching();
}

} // namespace pelmora
