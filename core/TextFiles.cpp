#include "TextFiles.h"

#include "Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace pelmora {

namespace {
constexpr std::size_t ChunkSize = 1 << 16;
// Far longer than any line of an answer or a quote file. Past it the rest of a line is
// read over, so that an answer without line ends never has to fit in memory.
constexpr std::size_t MaxLineLength = 1 << 20;
} // namespace

IoError IoError::cannotOpen(const std::string& path)
{
    return IoError("Cannot open file \"" + path + "\". " + std::generic_category().message(errno));
}

IoError IoError::cannotCreate(const std::string& path, int error)
{
    return IoError("Cannot create file \"" + path + "\". " + std::generic_category().message(error));
}

IoError IoError::cannotRead(const std::string& path, int error)
{
    return IoError("Cannot read file \"" + path + "\". " + std::generic_category().message(error));
}

IoError IoError::cannotWrite(const std::string& path, int error)
{
    return IoError("Cannot write file \"" + path + "\". " + std::generic_category().message(error));
}

bool closeFile(FilePtr& file)
{
    return std::fclose(file.release()) == 0;
}

LineReader::LineReader(const std::string& path, bool stopAtCtrlZ)
    : m_file(platform::openForReading(path)), m_stopAtCtrlZ(stopAtCtrlZ)
{
    m_buffer.resize(ChunkSize);
}

bool LineReader::fill()
{
    if (m_ended || !m_file)
        return false;
    m_size = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file.get());
    m_pos = 0;
    if (m_size == 0) {
        m_failed = std::ferror(m_file.get()) != 0;
        m_error = m_failed ? errno : 0;
        m_ended = true;
        return false;
    }
    return true;
}

bool LineReader::next(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_size && !fill())
            return any && !m_failed;
        const char* data = m_buffer.data();
        const char* begin = data + m_pos;
        const char* end = data + m_size;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char* stop = newline ? newline : end;
        bool ctrlZ = false;
        if (m_stopAtCtrlZ) {
            if (const void* z = std::memchr(begin, '\x1a', std::size_t(stop - begin))) {
                stop = static_cast<const char*>(z);
                ctrlZ = true;
            }
        }
        // Every CR is dropped from the line.
        for (const char* p = begin; p < stop;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(stop - p)));
            const char* pieceEnd = cr ? cr : stop;
            if (line.size() < MaxLineLength)
                line.append(p, std::min(std::size_t(pieceEnd - p), MaxLineLength - line.size()));
            p = cr ? cr + 1 : stop;
        }
        any = any || stop > begin;
        m_pos = std::size_t(stop - data);
        if (ctrlZ) {
            // 0x1A: the text ends here.
            m_ended = true;
            m_size = m_pos = 0;
            return any;
        }
        if (newline) {
            ++m_pos;
            return true;
        }
    }
}

ReplacingFile::ReplacingFile(std::string target) : m_target(std::move(target))
{
    std::random_device random;
    for (int attempt = 0; attempt < 8 && !m_file; ++attempt) {
        // isReplacingFileName knows this form.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".tmp-%08x", unsigned(random()));
        m_temp = m_target + suffix;
        m_file.reset(platform::createNewFile(m_temp)); // never an existing file
        if (!m_file && errno != EEXIST)
            break;
    }
    m_created = m_file != nullptr;
    m_error = m_created ? 0 : errno;
    m_buffer.reserve(ChunkSize);
}

ReplacingFile::~ReplacingFile()
{
    m_file.reset();
    if (m_created)
        std::remove(m_temp.c_str());
}

bool ReplacingFile::writeBuffer()
{
    if (!m_failed && !m_buffer.empty() &&
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file.get()) != m_buffer.size()) {
        m_failed = true;
        m_error = errno;
    }
    m_buffer.clear();
    return !m_failed;
}

void ReplacingFile::write(std::string_view text)
{
    if (!m_file || m_failed)
        return;
    m_buffer.append(text);
    if (m_buffer.size() >= ChunkSize)
        writeBuffer();
}

bool ReplacingFile::flush()
{
    if (!m_file)
        return false;
    if (writeBuffer() && std::fflush(m_file.get()) != 0) {
        m_failed = true;
        m_error = errno;
    }
    return !m_failed;
}

bool ReplacingFile::finish()
{
    if (!m_file)
        return m_created && !m_failed;
    if (writeBuffer() && m_durable) {
        if (const int error = platform::syncFile(m_file.get()); error != 0) {
            m_failed = true;
            m_error = error;
        }
    }
    if (!closeFile(m_file) && !m_failed) {
        m_failed = true;
        m_error = errno;
    }
    return !m_failed;
}

bool ReplacingFile::commit()
{
    if (!m_created || !finish())
        return false;
    if (const int error = platform::replaceFile(m_temp, m_target); error != 0) {
        m_failed = true;
        m_error = error;
        return false;
    }
    m_created = false; // it is the target now
    return true;
}

namespace {
constexpr std::string_view ReplacingMark = ".tmp-";
constexpr std::size_t ReplacingDigits = 8;
} // namespace

bool isReplacingFileName(std::string_view name)
{
    const std::size_t tail = ReplacingMark.size() + ReplacingDigits;
    if (name.size() <= tail || name.substr(name.size() - tail, ReplacingMark.size()) != ReplacingMark)
        return false;
    const std::string_view digits = name.substr(name.size() - ReplacingDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool fileExists(const std::string& path)
{
    return platform::isFile(path);
}

void removeFile(const std::string& path)
{
    std::remove(path.c_str());
}

std::string_view fileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of(platform::pathSeparators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folderOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of(platform::pathSeparators);
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string changeExtension(std::string_view path, std::string_view ext)
{
    const std::string_view name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    const std::size_t keep = path.size() - name.size() + (dot == std::string_view::npos ? name.size() : dot);
    std::string out(path.substr(0, keep));
    out += ext;
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && platform::pathSeparators.find(out.back()) == std::string_view::npos)
        out += platform::pathSeparators.front();
    out += name;
    return out;
}

} // namespace pelmora
