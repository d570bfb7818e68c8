#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// A fresh home for one test: HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR (private, as a
// session's is) and TMPDIR point into a temporary folder, the settings file lives there,
// and today is pinned. All is put back after.
class Sandbox {
public:
    static constexpr std::chrono::year_month_day Today{std::chrono::year{2026}, std::chrono::December,
                                                       std::chrono::day{15}};
    Sandbox();
    ~Sandbox();

    QString root() const { return m_root.path(); }
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString documents() const { return home() + QStringLiteral("/Documents"); }
    QString tickerDir() const { return documents() + QStringLiteral("/Vantrel/Pelmora2"); }
    QString defaultSaveDir() const { return tickerDir() + QStringLiteral("/CSV"); }
    QString tickerFile(const QString& name) const { return tickerDir() + u'/' + name; }
    QString configFile() const;
    QString runtimeDir() const { return m_root.path() + QStringLiteral("/run"); }

    // Writes a value straight into the settings file, as an earlier run or the user would.
    void storeSetting(const QString& key, const QVariant& value) const;
    QVariant storedSetting(const QString& key) const;

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome, m_oldConfig, m_oldTmp, m_oldRuntime;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// The names of the files in a folder, sorted.
QStringList filesIn(const QString& folder);
// The lines of a saved file, without their CR LF.
QList<QByteArray> linesOf(const QByteArray& bytes);
