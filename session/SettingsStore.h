#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "ServiceAddresses.h"
#include "SourceTable.h"

#include <optional>
#include <vector>

// Names of everything the program keeps between runs. On Windows QSettings puts them
// under HKEY_CURRENT_USER\Software\Vantrel\Pelmora2, on Linux into
// ~/.config/Vantrel/Pelmora2.conf; the groups are the keys "Options" and "Dirs".
namespace SettingNames {
inline const QString Organization = QStringLiteral("Vantrel");
inline const QString Application = QStringLiteral("Pelmora2");
inline const QString Options = QStringLiteral("Options");
inline const QString Dirs = QStringLiteral("Dirs");
inline const QString Site = QStringLiteral("Site");

inline const QString ServerId = QStringLiteral("Server ID");
inline const QString AdjClose = QStringLiteral("AdjClose");
inline const QString Ascending = QStringLiteral("Ascending");
inline const QString AddSymbolName = QStringLiteral("AddSymbolName");

inline const QString TickerDir = QStringLiteral("TickerDir");
// Each source's save folder is named by its row of the source table.

inline const QString SiteName = QStringLiteral("Name");

inline const QString Services = QStringLiteral("Services"); // keys from the source table
inline const QString SiteAddress = QStringLiteral("Address");
} // namespace SettingNames

// A value that is missing, or stored with another data type, is std::nullopt.
struct StoredOptions {
    std::optional<int> serverId;
    std::optional<int> adjClose;
    std::optional<int> ascending;
    std::optional<int> addSymbolName;
};

struct StoredDirs {
    std::optional<QString> tickerDir;
    std::vector<std::optional<QString>> dataDirs; // one per source, in table order
};

// The folders the program works in: the stored ones, or their defaults under the
// user's documents folder.
struct WorkFolders {
    QString defaultSaveDir; // Documents/Vantrel/Pelmora2/CSV
    QString tickerDir;      // by default, the folder above it
    QStringList dataDirs;   // one per source, in table order
};

struct SiteSettings {
    QString name;
    QUrl address;
};

class SettingsStore {
public:
    // Each value stored with the wrong data type adds one message naming it to errors.
    StoredOptions readOptions(QStringList& errors) const;
    StoredDirs readDirs(QStringList& errors) const;
    WorkFolders readFolders(QStringList& errors) const;
    SiteSettings readSite() const;
    // The scheme and host of every service; PELMORA_SERVICES, when set, replaces them all.
    // Also the services' other settings (the same group), which it leaves alone, and
    // their keys, each of which its environment variable replaces when set.
    pelmora::ServiceAddresses readServices() const;
    // The same group as the file holds it, every missing value at its default, without
    // what PELMORA_SERVICES and the keys' environment variables put in its place: what the
    // settings dialog shows and writes back.
    pelmora::ServiceAddresses readStoredServices() const;
    // Why the source cannot ask its service (its key), saying where to enter the key;
    // empty when it can. Never holds the key.
    QString keyMessage(const pelmora::SourceRow& source, const pelmora::ServiceAddresses& services) const;
    // A settings file that holds a key or a proxy's password is made readable and
    // writable by the user alone.
    void protectKeys() const;
    // Where the browser sessions (Yahoo Chart's) keep their cookies from run to run: a
    // file beside the settings, the user's alone.
    QString cookieFilePath() const;

    // False when the settings could not be written; the reason goes to error.
    // dataDirs: one per source, in table order.
    bool writeDirs(const QString& tickerDir, const QStringList& dataDirs, QString& error);
    bool writeOptions(int adjClose, int serverId, int ascending, int addSymbolName, QString& error);
    // Every service address and setting of group "Services"; a value at its default is
    // taken out of the file, so that the program's default holds for it.
    bool writeServices(const pelmora::ServiceAddresses& services, QString& error);

    static const QString DefaultSiteName;
    static const QUrl DefaultSiteAddress;
};
