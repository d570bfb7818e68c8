#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

struct chmFile;

namespace pelmora::help {

// A compiled help file, read with chmlib: its pages and pictures by path ("/intro.htm"),
// the settings its compiler left (title, default topic, contents and index files) and
// its context numbers.
class ChmFile {
public:
    // Null when the file is missing or not a compiled help file.
    static std::unique_ptr<ChmFile> open(const QString& fileName);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    std::optional<QByteArray> read(const QString& path) const;
    bool contains(const QString& path) const;
    // Every file the help file holds, as "/name" paths (folders and the compiler's own
    // "#" and "$" files left out).
    QStringList files() const;

    QString title() const { return m_title; }
    QString defaultTopic() const { return m_defaultTopic; }
    QString contentsFile() const { return m_contentsFile; }
    QString indexFile() const { return m_indexFile; }

    // The page that a context number leads to, as a path of this file.
    std::optional<QString> topicOfContext(std::uint32_t contextId) const;

    // "/a.htm" for "a.htm", "/a.htm" and "\a.htm".
    static QString normalPath(const QString& path);

private:
    explicit ChmFile(struct chmFile* handle);
    void readSystem();
    // A topic name as the compiler stored it: some compilers keep the full source path,
    // so the longest tail of it that names a file of this one is taken.
    std::optional<QString> pathOfStoredTopic(const QString& stored) const;

    struct chmFile* m_handle;
    QString m_title, m_defaultTopic, m_contentsFile, m_indexFile;
};

} // namespace pelmora::help
