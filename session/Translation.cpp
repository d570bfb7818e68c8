/*
 * Loads the translations for a locale into the application and looks up core texts among them.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

bool installTranslation(QCoreApplication& app)
{
    return installTranslation(app, QLocale::system());
}

bool installTranslation(QCoreApplication& app, const QLocale& locale)
{
    // The application is its parent, so an installed translator lives as long as the application
    // does.
    auto* translator = new QTranslator(&app);
    // Tries each of the user's languages in turn (de_CH, then de, ...).
    if (!translator->load(locale, QStringLiteral("pelmora"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QString shownCoreText(const std::string& text)
{
    const QString asMade = QString::fromLocal8Bit(text.c_str());
    const QString translated = QCoreApplication::translate("Core", text.c_str());
    // Without a translation, translate returns its source text read as UTF-8. An equal result
    // therefore means none was found, and the text is shown as read in the local 8-bit encoding.
    return translated == QString::fromUtf8(text.c_str()) ? asMade : translated;
}
