#pragma once

#include "ConversionContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora {

// One day as the record file holds it: 48 bytes, little-endian 64-bit integers. Prices
// are kept in exact ten-thousandths and volumes as whole numbers, so what is written is
// what was read, in the rewrite's number forms (10398.10 comes back as 10398.1).
struct DailyRecord {
    std::int64_t date = 0; // days since 30 December 1899
    std::int64_t open = 0; // ten-thousandths
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t close = 0;
    std::int64_t volume = 0; // whole
};
static_assert(sizeof(DailyRecord) == 48);

// Rewrites one comma-separated quote file in place: oldest first for "Ascending Order",
// reversed for the daily update, or as a MetaStock ASCII history file. The records go
// through a fixed-size record file in the temporary folder, so files of any length are
// rewritten in constant memory. The file handed over is either rewritten completely or
// left as it was; no record file is left behind.
class AsciiFileReader {
public:
    AsciiFileReader(const RegionalSettings& regional, std::string tempDir, int* runSerial);

    std::string m_fileName;
    OutputMode m_mode = OutputMode::Csv;

    // The MetaStock lines carry the ticker of this file's name instead of m_fileName's,
    // for a rewrite of a file that takes that name only afterwards.
    void useSymbolOf(std::string path) { m_symbolPath = std::move(path); }
    // When execute() gives up because a file could not be opened, made or written, the
    // first such cause goes here (see ConversionContext::failure).
    void reportFailuresTo(std::string* failure) { m_failure = failure; }

    // True when m_fileName is in its final form: rewritten, or in the CSV mode already
    // oldest first. False when the rewrite gave up and left it as it was. Throws IoError
    // when the file cannot be opened to learn its layout.
    bool execute();

private:
    void makeTempName();
    void scanLayout();
    bool convertToRecords();
    bool writeOutput();

    std::string m_tempName;
    std::string m_symbol;
    int m_lastField = 0;
    int m_count = 0;
    bool m_textDates = false;
    int m_headerLines = 0;
    char m_separator = ',';
    RegionalSettings m_formatSettings; // the user's, with "." as decimal separator
    char m_userDecimalSeparator;

    void noteFailure(const std::string& text);
    // The file the result is known by: the one it becomes, or the one rewritten.
    const std::string& resultName() const { return m_symbolPath.empty() ? m_fileName : m_symbolPath; }

    std::string m_symbolPath;
    std::string* m_failure = nullptr;
    std::string m_tempDir;
    int* m_runSerial;
    int m_ownSerial = 0;
};

// True for the name of a record file ("~TEM1A2F.~TP").
bool isRecordFileName(std::string_view name);

// Rewrites the file at path for the context's output mode; true when it is in its final
// form (see AsciiFileReader::Execute). The MetaStock lines carry the ticker of
// symbolPath's name, or of path's when it is empty.
bool convertAsciiFile(const std::string& path, const ConversionContext& context, const std::string& symbolPath = {});

} // namespace pelmora
