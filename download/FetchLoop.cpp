#include "FetchLoop.h"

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

DateRange runDateRange(const FetchSettings& settings, bool otcMarkets)
{
    const std::int64_t today = dayNumber(settings.today);
    DateRange range;
    range.end = settings.today;
    if (otcMarkets)
        range.start = settings.pickerDate;
    else if (settings.mode == omMStockUpdate)
        range.start = dateOfDayNumber(today - 7);
    else
        range.start = dateOfDayNumber(dayNumber(settings.pickerDate) - 30);
    return range;
}

std::string downloadPath(const FetchSettings& settings, const std::string& fileSymbol,
                         const std::string& name)
{
    std::string fileName = fileSymbol;
    if (settings.mode == omCsv && !name.empty())
        fileName += " = " + name;
    fileName += ".csv";
    // A ticker or a looked-up name never takes the file out of the temporary folder.
    if (fileName.find('/') != std::string::npos || fileName.find('\0') != std::string::npos)
        return {};
    return settings.tempDir + fileName;
}

namespace {

// A temporary file that cannot be created: the kind of failure "any other error".
[[noreturn]] void cannotCreate(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("Cannot create file \"" + path + "\". " + reason);
}

enum class Outcome { Fetched, Silent, NotFound, OtherStatus, Transport, Other };

} // namespace

void fetchLoop(const FetchSource& source, RunHost& host, const ClientFactory& makeClient,
               const FetchSettings& settings, WorkList& updateWorkList, WorkList& convertWorkList)
{
    updateWorkList.fillFrom(host);
    convertWorkList.fillFrom(host);
    WorkList& recordIn = settings.mode == omMStockUpdate ? updateWorkList : convertWorkList;

    const int count = host.entryCount();
    int toFetch = 0;
    for (int i = 0; i < count && i < MaxFetchedEntries; ++i)
        toFetch += host.entryState(i) == EntryState::Unchecked;
    host.beginFetching(toFetch);
    const DateRange range = runDateRange(settings);
    std::unique_ptr<HttpClient> client = makeClient(source.followRedirects());

    for (int i = 0; i < count; ++i) {
        host.processMessages();
        try {
            if (host.escDown())
                throw EQuitXfer();
        } catch (const EQuitXfer&) {
            host.setEntryState(i, EntryState::Unchecked);
            client->disconnect();
            break;
        }
        if (i >= MaxFetchedEntries || i >= host.entryCount() ||
            host.entryState(i) != EntryState::Unchecked)
            continue;

        const std::string entry = host.entryText(i);
        std::string path;
        std::FILE* file = nullptr;
        Outcome outcome = Outcome::Fetched;
        std::string problem;
        try {
            const std::string name = settings.addName ? source.lookupName(*client, entry) : std::string();
            const std::string symbol = source.fileSymbol(entry);
            path = downloadPath(settings, symbol, name);
            if (path.empty())
                cannotCreate(settings.tempDir + symbol + " = " + name + ".csv", "Invalid file name");
            file = std::fopen(path.c_str(), "wb");
            if (!file)
                cannotCreate(path, std::generic_category().message(errno));
            source.requestHistory(*client, entry, range, file);
            host.setEntryState(i, EntryState::Grayed);
        } catch (const SilentError&) {
            outcome = Outcome::Silent;
        } catch (const HttpStatusError& error) {
            outcome = std::string(error.what()) == "HTTP/1.1 404 Not Found" ? Outcome::NotFound
                                                                            : Outcome::OtherStatus;
        } catch (const TransportError& error) {
            outcome = Outcome::Transport;
            problem = error.what();
        } catch (const std::exception& error) {
            outcome = Outcome::Other;
            problem = error.what();
        }
        if (file)
            std::fclose(file);

        bool advance = true;
        switch (outcome) {
        case Outcome::Fetched:
        case Outcome::OtherStatus:
            break;
        case Outcome::Silent:
            advance = false;
            path.clear();
            break;
        case Outcome::NotFound:
            if (!path.empty())
                std::remove(path.c_str());
            advance = false;
            path.clear();
            break;
        case Outcome::Transport:
        case Outcome::Other:
            host.setEntryState(i, EntryState::Unchecked);
            client->disconnect();
            if (!host.askTryRemaining(problem, outcome == Outcome::Transport)) {
                i = count; // the loop ends; what was fetched is converted
                advance = false;
                path.clear();
            }
            break;
        }
        if (!advance)
            continue;
        if (!path.empty() && std::size_t(i) < recordIn.items.size()) {
            recordIn.items[std::size_t(i)] = path;
            recordIn.recorded[std::size_t(i)] = true;
        }
        host.showFetching(i + 1, host.entryCount());
        if (i >= 12)
            host.scrollList();
    }
    client.reset();
    host.endFetching();
}

} // namespace pelmora
