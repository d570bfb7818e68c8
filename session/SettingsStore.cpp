/*
 * Reads and writes the program's settings, group by group, and keeps the file that holds them
 * private once it contains a key or password. Reads return what is stored or a fallback; values of
 * the wrong type are collected as messages and don't stop the reading. Service settings come in
 * layers: built-in defaults, stored values, then the environment. Each writer ends in finish(),
 * which syncs, checks the file's permissions and reports the status. The source table sets which
 * folders, addresses and keys exist, so reader and writer follow it alike.
 */
#include "SettingsStore.h"

#include "FileUtils.h"
#include "ProxySetting.h"
#include "SourceTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

using namespace SettingNames;

const QString SettingsStore::DefaultSiteName = QStringLiteral("www.vantrel.com");
const QUrl SettingsStore::DefaultSiteAddress = QUrl(QStringLiteral("http://www.vantrel.com/"));

namespace {

QString invalidType(const QString& name)
{
    return QCoreApplication::translate("SettingsStore", "Invalid data type for '%1'").arg(name);
}

// A 32-bit integer: a number, or text that is exactly one (the Linux file keeps text).
std::optional<int> readInt(const QSettings& settings, const QString& name, QStringList& errors)
{
    // A missing value is no error: the result is empty and no message is added. A value that is
    // there but unusable gives an empty result and a message.
    if (!settings.contains(name))
        return std::nullopt;
    const QVariant value = settings.value(name);
    bool ok = false;
    qlonglong number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().trimmed().toLongLong(&ok, 10);
        break;
    default:
        break;
    }
    // ok is still false for a type the switch doesn't take. The range test catches what fits 64
    // bits but not 32: 2147483648 is refused, 2147483647 is not.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        errors.append(invalidType(name));
        return std::nullopt;
    }
    return int(number);
}

std::optional<QString> readString(const QSettings& settings, const QString& name, QStringList& errors)
{
    if (!settings.contains(name))
        return std::nullopt;
    const QVariant value = settings.value(name);
    // No conversion is tried. In an INI file, text with an unquoted comma is read as a list and so
    // ends up here as an error.
    if (value.typeId() != QMetaType::QString) {
        errors.append(invalidType(name));
        return std::nullopt;
    }
    return value.toString();
}

QSettings::Status finish(QSettings& settings, QString& error)
{
    // The order matters: the sync writes the buffered values, and only then can the permissions of
    // the resulting file be checked and the status show a failed write.
    settings.sync();
    SettingsStore().protectKeys(); // the file written may be a new one
    if (settings.status() != QSettings::NoError) {
        error = QCoreApplication::translate("SettingsStore", "Cannot write the settings to \"%1\".")
                    .arg(settings.fileName());
    }
    return settings.status();
}

} // namespace

// Each field stays empty when its value is missing or unusable, so the caller can tell "not set"
// from a stored 0. errors is added to, never cleared.
StoredOptions SettingsStore::readOptions(QStringList& errors) const
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Options);
    StoredOptions stored;
    stored.serverId = readInt(settings, ServerId, errors);
    stored.adjClose = readInt(settings, AdjClose, errors);
    stored.ascending = readInt(settings, Ascending, errors);
    stored.addSymbolName = readInt(settings, AddSymbolName, errors);
    return stored;
}

StoredDirs SettingsStore::readDirs(QStringList& errors) const
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Dirs);
    StoredDirs stored;
    stored.tickerDir = readString(settings, TickerDir, errors);
    // One entry is added for every source, set or not, so position i in dataDirs belongs to row i
    // of the source table.
    for (const pelmora::SourceRow& source : pelmora::sourceTable())
        stored.dataDirs.push_back(readString(settings, QLatin1String(source.dataDirSetting), errors));
    return stored;
}

WorkFolders SettingsStore::readFolders(QStringList& errors) const
{
    WorkFolders folders;
    // Only asks for the path; false keeps a mere read from creating the folder.
    QString documents = FileUtils::getMyDocumentsPath(false);
    if (!documents.isEmpty() && !documents.endsWith(QDir::separator()))
        documents += QDir::separator();
    // With documents in /home/u/Documents this gives /home/u/Documents/Vantrel/Pelmora2/CSV, and
    // the ticker folder falls back to its parent, /home/u/Documents/Vantrel/Pelmora2. Without a
    // documents folder the path is relative.
    folders.defaultSaveDir = QDir::toNativeSeparators(documents + QStringLiteral("Vantrel/Pelmora2/CSV"));
    const StoredDirs stored = readDirs(errors);
    // An empty stored folder counts as not set.
    auto orDefault = [](const std::optional<QString>& value, const QString& fallback) {
        return value && !value->isEmpty() ? *value : fallback;
    };
    folders.tickerDir = orDefault(stored.tickerDir, QDir::toNativeSeparators(QFileInfo(folders.defaultSaveDir).path()));
    for (const std::optional<QString>& dataDir : stored.dataDirs)
        folders.dataDirs.append(orDefault(dataDir, folders.defaultSaveDir));
    return folders;
}

// Name and address fall back separately, and an address that fails the checks is replaced by the
// default without a message.
SiteSettings SettingsStore::readSite() const
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Site);
    SiteSettings site{DefaultSiteName, DefaultSiteAddress};
    const QString name = settings.value(SiteName).toString();
    if (!name.isEmpty())
        site.name = name;
    // Only a web address with a host is ever opened from here.
    const QUrl address(settings.value(SiteAddress).toString(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (address.isValid() && !address.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        site.address = address;
    return site;
}

namespace {

// Every address and setting of group "Services": (key, is an address).
std::vector<std::pair<const char*, bool>> serviceKeys()
{
    // readStoredServices() and writeServices() both walk this list, so a key added to a source's
    // tables is read and saved with no change there. The flag picks between of()/set() and
    // setting()/setSetting().
    std::vector<std::pair<const char*, bool>> keys;
    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        for (const pelmora::Endpoint& endpoint : *source.endpoints)
            keys.emplace_back(endpoint.key, true);
        if (source.serviceSettings)
            for (const pelmora::ServiceSetting& setting : *source.serviceSettings)
                keys.emplace_back(setting.key, false);
    }
    for (const pelmora::ServiceSetting& setting : pelmora::requestSettings())
        keys.emplace_back(setting.key, false);
    return keys;
}

} // namespace

// Starts from the defaults and lays the non-empty stored values over them. The environment plays
// no part, which sets this apart from readServices().
pelmora::ServiceAddresses SettingsStore::readStoredServices() const
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Services);
    pelmora::ServiceAddresses services = pelmora::defaultServiceAddresses();
    for (const auto& [key, isAddress] : serviceKeys()) {
        const QString stored = settings.value(QLatin1String(key)).toString();
        if (stored.isEmpty())
            continue;
        if (isAddress)
            services.set(key, stored.toStdString());
        else
            services.setSetting(key, stored.toStdString());
    }
    return services;
}

// Later layers win: stored values, then PELMORA_SERVICES, then each source's own key variable. The
// result can carry keys from the environment, so handing it to writeServices() would store them.
pelmora::ServiceAddresses SettingsStore::readServices() const
{
    pelmora::ServiceAddresses services = readStoredServices();
    services.replaceAll(qEnvironmentVariable("PELMORA_SERVICES").toStdString());
    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        // A scheduler's key is its own: it is never written into the settings.
        const QByteArray key = source.key ? qgetenv(source.key->environment) : QByteArray();
        if (!key.isEmpty())
            services.setSetting(source.key->setting, key.toStdString());
    }
    // Reading checks the permissions too, which covers a key typed into the file by hand.
    protectKeys();
    return services;
}

// Returns an empty text when the source needs no key or its key can be used; otherwise a sentence
// for the user.
QString SettingsStore::keyMessage(const pelmora::SourceRow& source, const pelmora::ServiceAddresses& services) const
{
    if (!source.key)
        return {};
    const QString name = QLatin1String(source.name);
    // The multi-argument arg() fills all places in one pass, so a "%1" inside a path or name is
    // not taken for a place.
    const QString where =
        QCoreApplication::translate("SettingsStore", "Pelmora's settings (%1), group %2, as the value %3, "
                                                     "or in the environment variable %4")
            .arg(QDir::toNativeSeparators(QSettings(Organization, Application).fileName()), Services,
                 QLatin1String(source.key->setting), QLatin1String(source.key->environment));
    switch (pelmora::keyProblem(source, services)) {
    case pelmora::KeyProblem::None:
        return {};
    case pelmora::KeyProblem::Missing:
        return QCoreApplication::translate("SettingsStore",
                                           "%1 needs your key before it downloads anything. Enter it in %2.")
            .arg(name, where);
    case pelmora::KeyProblem::NotAKey:
        return QCoreApplication::translate(
                   "SettingsStore", "The %1 key holds blanks or characters that no key has. Enter it again, as %1 "
                                    "shows it, in %2.")
            .arg(name, where);
    // Leaves the switch for the message below, which needs the list of addresses first.
    case pelmora::KeyProblem::NotPrivate:
        break;
    }
    QStringList addresses;
    for (const pelmora::Endpoint& endpoint : *source.endpoints)
        addresses.append(QString::fromStdString(services.of(endpoint.key)));
    return QCoreApplication::translate("SettingsStore",
                                       "The address of %1, %2, is not an https address: Pelmora sends a key over https "
                                       "only (or to this computer).")
        .arg(name, addresses.join(QStringLiteral(", ")));
}

// Narrows the settings file to its owner when it holds a secret, and leaves it alone otherwise.
// Where the native settings live in the registry, fileName() names no file, so the method returns
// early.
void SettingsStore::protectKeys() const
{
    const QSettings settings(Organization, Application);
    QFile file(settings.fileName());
    if (settings.format() != QSettings::NativeFormat || !file.exists())
        return;
    bool holdsKey = false;
    for (const pelmora::SourceRow& source : pelmora::sourceTable())
        if (source.key)
            holdsKey =
                holdsKey ||
                !settings.value(Services + u'/' + QLatin1String(source.key->setting)).toString().trimmed().isEmpty();
    const std::string proxy = settings.value(Services + QStringLiteral("/Proxy")).toString().toStdString();
    // Masking changes the proxy text only when there is something in it to hide, so a difference
    // means the text holds a secret.
    holdsKey = holdsKey || pelmora::maskedProxy(proxy) != proxy;
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the current user's rights beside the owner's, so both are masked out. Mode 0644
    // leaves the read bits of group and others and is set to 0600; a file already at 0600 leaves
    // nothing and isn't touched.
    if (holdsKey && (file.permissions() & ~(own | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        file.setPermissions(own);
}

QString SettingsStore::cookieFilePath() const
{
#ifdef Q_OS_WIN
    // The settings live in the registry; the file goes to the user's local application data.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vantrel");
#else
    // The cookie file lies beside the settings file, in the same folder.
    const QString folder = QFileInfo(QSettings(Organization, Application).fileName()).absolutePath();
#endif
    return folder + QStringLiteral("/Pelmora2-cookies.txt");
}

// dataDirs is matched to the source table by position, as readDirs() returns it. Entries beyond
// the table are ignored, and a shorter list leaves the remaining stored folders as they were.
bool SettingsStore::writeDirs(const QString& tickerDir, const QStringList& dataDirs, QString& error)
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Dirs);
    settings.setValue(TickerDir, tickerDir);
    const auto& sources = pelmora::sourceTable();
    for (qsizetype i = 0; i < dataDirs.size() && std::size_t(i) < sources.size(); ++i)
        settings.setValue(QLatin1String(sources[std::size_t(i)].dataDirSetting), dataDirs[i]);
    settings.endGroup();
    return finish(settings, error) == QSettings::NoError;
}

// Sets just these four values; others in the group, such as the layout's name, stay as they are.
bool SettingsStore::writeOptions(int adjClose, int serverId, int ascending, int addSymbolName, QString& error)
{
    QSettings settings(Organization, Application);
    settings.beginGroup(Options);
    settings.setValue(AdjClose, adjClose);
    settings.setValue(ServerId, serverId);
    settings.setValue(Ascending, ascending);
    settings.setValue(AddSymbolName, addSymbolName);
    settings.endGroup();
    return finish(settings, error) == QSettings::NoError;
}

bool SettingsStore::writeServices(const pelmora::ServiceAddresses& services, QString& error)
{
    const pelmora::ServiceAddresses defaults = pelmora::defaultServiceAddresses();
    QSettings settings(Organization, Application);
    // The same masking test as in protectKeys(), but on the values about to be written, since the
    // file doesn't hold them yet.
    bool holdsSecret = pelmora::maskedProxy(services.setting("Proxy")) != services.setting("Proxy");
    for (const pelmora::SourceRow& source : pelmora::sourceTable())
        holdsSecret = holdsSecret || (source.key && !services.setting(source.key->setting).empty());
#ifndef Q_OS_WIN
    // The file is the user's alone before a key or a password goes into it (it is
    // written through a new file that keeps the old one's permissions).
    if (holdsSecret && settings.format() == QSettings::NativeFormat) {
        QFile file(settings.fileName());
        // Without the folder, the file could not be created on a first run. An existing file is
        // not opened, because WriteOnly would empty it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
#endif
    settings.beginGroup(Services);
    for (const auto& [key, isAddress] : serviceKeys()) {
        const std::string value = isAddress ? services.of(key) : services.setting(key);
        const std::string fallback = isAddress ? defaults.of(key) : defaults.setting(key);
        // Only what differs from the default is stored. Emptying a key therefore deletes it from
        // the settings, and an address left at its default follows the program's default from then
        // on.
        if (value.empty() || value == fallback)
            settings.remove(QLatin1String(key));
        else
            settings.setValue(QLatin1String(key), QString::fromStdString(value));
    }
    settings.endGroup();
    return finish(settings, error) == QSettings::NoError;
}
