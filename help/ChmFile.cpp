/*
 * Wraps one open chmlib handle and answers lookups by path inside the compiled help file. Opening
 * it also parses the compiler's settings record by record, so the title, default topic and the
 * contents and index paths are ready before a caller sees the object. Paths pass through one
 * normalising step before chmlib is asked, and absent or unreadable content comes back as an empty
 * optional. Context numbers are resolved through two internal tables and then matched against the
 * names the file really holds.
 */
#include "ChmFile.h"

#include <QFile>
#include <QStringDecoder>

#include <chm_lib.h>

namespace pelmora::help {

namespace {

// Texts inside a help file are UTF-8 or, from older compilers, 8-bit.
QString textOf(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too, so such bytes take the
    // Latin-1 path instead of losing their tail.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Little-endian, whatever the machine: the bytes 78 56 34 12 give 0x12345678. The caller must have
// checked that four bytes lie at offset.
std::uint32_t dwordAt(const QByteArray& bytes, qsizetype offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t wordAt(const QByteArray& bytes, qsizetype offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return std::uint16_t(p[0] | p[1] << 8);
}

// The text up to the first zero byte.
QString zeroEnded(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return textOf(end < 0 ? bytes : bytes.left(end));
}

} // namespace

std::unique_ptr<ChmFile> ChmFile::open(const QString& fileName)
{
    struct chmFile* handle = chm_open(QFile::encodeName(fileName).constData());
    if (!handle)
        return nullptr;
    // From here the unique_ptr owns the handle through the object, and the destructor closes it.
    std::unique_ptr<ChmFile> file(new ChmFile(handle));
    file->readSystem();
    return file;
}

ChmFile::ChmFile(struct chmFile* handle) : m_handle(handle) {}

ChmFile::~ChmFile()
{
    chm_close(m_handle);
}

QString ChmFile::normalPath(const QString& path)
{
    QString normal = path;
    normal.replace(u'\\', u'/');
    if (!normal.startsWith(u'/'))
        normal.prepend(u'/');
    return normal;
}

std::optional<QByteArray> ChmFile::read(const QString& path) const
{
    const QByteArray name = normalPath(path).toUtf8();
    chmUnitInfo unit{};
    if (chm_resolve_object(m_handle, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // A folder resolves too, with no content.
    if (name.endsWith('/'))
        return std::nullopt;
    // Left uninitialised because chmlib fills the whole buffer; a short read is refused below, so
    // unfilled bytes do not reach the caller. An empty file gives an empty array, not nullopt.
    QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length > 0) {
        const LONGINT64 got =
            chm_retrieve_object(m_handle, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0, unit.length);
        if (got != LONGINT64(unit.length))
            return std::nullopt;
    }
    return bytes;
}

bool ChmFile::contains(const QString& path) const
{
    const QByteArray name = normalPath(path).toUtf8();
    chmUnitInfo unit{};
    return !name.endsWith('/') && chm_resolve_object(m_handle, name.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

QStringList ChmFile::files() const
{
    QStringList all;
    // A lambda without captures, since chmlib takes a plain function pointer; the list travels
    // through the context argument.
    auto collect = [](struct chmFile*, chmUnitInfo* unit, void* context) -> int {
        const QString path = QString::fromUtf8(unit->path);
        if (!path.endsWith(u'/') && !path.startsWith(QLatin1String("/#")) && !path.startsWith(QLatin1String("/$")))
            static_cast<QStringList*>(context)->append(path);
        return CHM_ENUMERATOR_CONTINUE;
    };
    chm_enumerate(m_handle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &all);
    return all;
}

void ChmFile::readSystem()
{
    // A version, then records: a 16-bit code, a 16-bit length and that many bytes.
    const QByteArray system = read(QStringLiteral("/#SYSTEM")).value_or(QByteArray());
    // Records start after the four-byte version. A record at 4 with length 6 has its text at 8 and
    // the next record at 14.
    qsizetype at = 4;
    while (at + 4 <= system.size()) {
        const std::uint16_t code = wordAt(system, at);
        const std::uint16_t length = wordAt(system, at + 2);
        at += 4;
        // A record that claims more bytes than remain ends the reading; the settings found before
        // it are kept.
        if (at + length > system.size())
            break;
        const QString text = zeroEnded(system.mid(at, length));
        switch (code) {
        case 0:
            m_contentsFile = normalPath(text);
            break;
        case 1:
            m_indexFile = normalPath(text);
            break;
        case 2:
            m_defaultTopic = normalPath(text);
            break;
        case 3:
            m_title = text;
            break;
        default:
            break;
        }
        at += length;
    }
}

std::optional<QString> ChmFile::topicOfContext(std::uint32_t contextId) const
{
    // A byte count, then pairs of a context number and the offset of its topic's name
    // in #STRINGS.
    const std::optional<QByteArray> ivb = read(QStringLiteral("/#IVB"));
    const std::optional<QByteArray> strings = read(QStringLiteral("/#STRINGS"));
    if (!ivb || !strings || ivb->size() < 4)
        return std::nullopt;
    // The stored count is capped by the real size. A count of 16 gives end 20, so pairs are read
    // at 4 and 12.
    const qsizetype end = std::min<qsizetype>(ivb->size(), 4 + qsizetype(dwordAt(*ivb, 0)));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (dwordAt(*ivb, at) != contextId)
            continue;
        const std::uint32_t offset = dwordAt(*ivb, at + 4);
        if (offset >= std::uint32_t(strings->size()))
            return std::nullopt;
        return pathOfStoredTopic(zeroEnded(strings->mid(offset)));
    }
    return std::nullopt;
}

std::optional<QString> ChmFile::pathOfStoredTopic(const QString& stored) const
{
    // For "C:\proj\html\a.htm" the tries are "/C:/proj/html/a.htm", "/proj/html/a.htm",
    // "/html/a.htm" and "/a.htm"; the first that exists wins.
    const QStringList parts = normalPath(stored).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QString path = u'/' + parts.mid(first).join(u'/');
        if (contains(path))
            return path;
    }
    return std::nullopt;
}

} // namespace pelmora::help
