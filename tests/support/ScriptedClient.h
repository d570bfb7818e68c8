#pragma once

#include "FetchLoop.h"
#include "HttpClient.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An HTTP client whose answers are scripted by ticker, for any source: a request whose
// address or form carries the ticker as a whole value gets the ticker's answer. Every
// request is recorded; copies made by a factory share the record.
class ScriptedClient : public pelmora::HttpClient {
public:
    // Stopped: half the history arrives, then the run's stop ends the request under way.
    enum class Answer {
        Normal,
        Silent,
        NotFound,
        NotFoundOld,
        ServerError,
        Transport,
        Redirect,
        TooMany,
        Unauthorized,
        Forbidden,
        PaymentRequired,
        ResetMidway, // the lines of the history's first half, then a connection reset
        FailsMidway, // the same, then an error of no kind of its own
        Stopped      // half of the history, then the run's stop
    };

    struct Script {
        std::map<std::string, Answer> answers; // by ticker; Normal when not listed
        std::string lookupAnswer =
            "{\"symbol\":\"IBM\",\"name\": \"International Business Machines Corp.\",\"exch\":\"NYQ\"}";
        std::string history = "Date,Open,High,Low,Close,Volume,Adj Close\n2013-06-21,1,2,3,4,5,6\n";
        // The body of every answer taken whatever its status (a session's steps): a
        // crumb, for the chart service's.
        std::string answerText = "scriptedCrumb1";
        // Called at every request before it answers, as a waiting request lets the window work.
        std::function<void(const std::string& url)> duringRequest;
    };
    struct Sent {
        std::string kind; // "text", "file", "post", "answer" or "post answer"
        std::string url;
        pelmora::FormFields form;
        pelmora::RequestFields fields;
    };
    struct Record {
        std::vector<Sent> sent;
        int disconnects = 0;
        std::vector<pelmora::ClientSettings> clients; // one per client made
    };

    explicit ScriptedClient(std::shared_ptr<const Script> script, std::shared_ptr<Record> record)
        : m_script(std::move(script)), m_record(std::move(record))
    {}

    std::string getText(const std::string& url) override;
    void getToFile(const std::string& url, std::FILE* file) override;
    void postForm(const std::string& url, const pelmora::FormFields& form, std::FILE* file) override;
    pelmora::HttpAnswer getAnswer(const std::string& url) override;
    pelmora::HttpAnswer postAnswer(const std::string& url, const pelmora::FormFields& form) override;
    void disconnect() override { ++m_record->disconnects; }

private:
    // Normal, Stopped or a failure midway, which a history meets after half of its body
    // (a lookup answers in full); throws the other answers' failures.
    Answer answer(const std::string& kind, const std::string& url, const pelmora::FormFields& form);
    void writeHistory(Answer answer, std::FILE* file);

    std::shared_ptr<const Script> m_script;
    std::shared_ptr<Record> m_record;
};

// A factory making scripted clients that share script and record.
pelmora::ClientFactory scriptedClients(std::shared_ptr<const ScriptedClient::Script> script,
                                       std::shared_ptr<ScriptedClient::Record> record);
