#pragma once

#include <QString>

#include <string>

class QCoreApplication;
class QLocale;

// Puts the program's texts in the user's language, from the translations built into the
// program (":/i18n/pelmora_<language>.qm"). Without one for the language the texts stay
// as written. True when a translation was installed.
bool installTranslation(QCoreApplication& app);
bool installTranslation(QCoreApplication& app, const QLocale& locale);

// A text of the core as the window and the command line show it: translated when it is
// one the core marked (ShownText.h), else as the core made it.
QString shownCoreText(const std::string& text);
