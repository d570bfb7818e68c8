/*
 * Carries the user's choice of text layout between the settings and the converter. read() and
 * write() move the choice as plain text and judge none of it, so an unusable value survives both.
 * It is layoutOf() that checks a choice, turning it into a TextLayout or into a sentence telling
 * the user what is wrong.
 */
#include "LayoutSetting.h"

#include "SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

namespace {

// The same word serves as a value in the options group ("Options/Layout", the layout's name) and
// as a group of its own ("Layout/Separator" and the rest).
const QString LayoutKey = QStringLiteral("Layout");
const QString LayoutGroup = QStringLiteral("Layout");
const QString SeparatorKey = QStringLiteral("Separator");
const QString DateFormKey = QStringLiteral("DateForm");
const QString FieldsKey = QStringLiteral("Fields");
const QString HeaderKey = QStringLiteral("Header");

} // namespace

namespace LayoutSetting {

LayoutChoice read()
{
    LayoutChoice choice;
    const QSettings settings(SettingNames::Organization, SettingNames::Application);
    // The defaults come from the initializers of LayoutChoice, so a missing value leaves its field
    // as constructed.
    choice.name = settings.value(SettingNames::Options + u'/' + LayoutKey, choice.name).toString();
    choice.separator = settings.value(LayoutGroup + u'/' + SeparatorKey, choice.separator).toString();
    choice.dateForm = settings.value(LayoutGroup + u'/' + DateFormKey, choice.dateForm).toString();
    choice.fields = settings.value(LayoutGroup + u'/' + FieldsKey, choice.fields).toString();
    // A missing value counts as 1; text that is no number converts to 0 and so means no header.
    choice.header = settings.value(LayoutGroup + u'/' + HeaderKey, 1).toInt() > 0;
    return choice;
}

bool write(const LayoutChoice& choice, QString& error)
{
    QSettings settings(SettingNames::Organization, SettingNames::Application);
    settings.setValue(SettingNames::Options + u'/' + LayoutKey, choice.name);
    settings.setValue(LayoutGroup + u'/' + SeparatorKey, choice.separator);
    settings.setValue(LayoutGroup + u'/' + DateFormKey, choice.dateForm);
    settings.setValue(LayoutGroup + u'/' + FieldsKey, choice.fields);
    settings.setValue(LayoutGroup + u'/' + HeaderKey, choice.header ? 1 : 0);
    // setValue() only buffers; a failed write shows in status() after the sync.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        error = QCoreApplication::translate("LayoutSetting", "The settings file \"%1\" could not be written.")
                    .arg(settings.fileName());
        return false;
    }
    return true;
}

std::optional<pelmora::TextLayout> layoutOf(const LayoutChoice& choice, QString& problem)
{
    if (choice.name.compare(QStringLiteral("custom"), Qt::CaseInsensitive) == 0) {
        const QString separator = choice.separator.compare(QStringLiteral("tab"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("\t")
                                      : choice.separator;
        // The word "tab" has become one character by now. The upper limit keeps the cast to char
        // below lossless: ";" (0x3B) passes, "é" (0xE9) and an empty text are refused.
        if (separator.size() != 1 || separator.at(0).unicode() > 0x7E) {
            problem = QCoreApplication::translate("LayoutSetting",
                                                  "The layout's separator must be one plain character, or \"tab\".");
            return std::nullopt;
        }
        std::string why;
        const auto layout = pelmora::customLayout(char(separator.at(0).unicode()), choice.dateForm.toStdString(),
                                                  choice.fields.toStdString(), choice.header, why);
        if (!layout)
            problem = QCoreApplication::translate("LayoutSetting", "The layout of your own cannot be used: %1.")
                          .arg(QString::fromStdString(why));
        return layout;
    }
    const auto layout = pelmora::namedLayout(choice.name.toStdString());
    if (!layout) {
        // The message lists the names the core knows, so a new named layout appears here by
        // itself.
        QStringList names;
        for (const std::string& name : pelmora::layoutNames())
            names.append(QString::fromStdString(name));
        problem = QCoreApplication::translate("LayoutSetting", "There is no layout \"%1\"; the layouts are %2.")
                      .arg(choice.name, names.join(QStringLiteral(", ")));
    }
    return layout;
}

} // namespace LayoutSetting
