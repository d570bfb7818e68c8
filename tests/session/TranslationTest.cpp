// The translations the program carries: built into it for every .ts file, installed for
// the user's language, and the English one showing every text as written.
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
};

std::vector<Message> messagesOf(const QString& tsFile)
{
    QFile file(tsFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << tsFile.toStdString();
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.push_back({context, xml.readElementText()});
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

} // namespace

TEST(Translation, EveryTsFileIsBuiltIntoTheProgram)
{
    const QStringList tsFiles = QDir(QStringLiteral(PELMORA_TRANSLATIONS_DIR)).entryList({QStringLiteral("*.ts")});
    ASSERT_TRUE(tsFiles.contains(QStringLiteral("pelmora_en.ts")));
    for (const QString& ts : tsFiles) {
        const QString qm =
            QStringLiteral(":/i18n/") + QString(ts).replace(QStringLiteral(".ts"), QStringLiteral(".qm"));
        EXPECT_TRUE(QFile::exists(qm)) << qm.toStdString();
    }
}

TEST(Translation, EnglishIsInstalledAndShowsEveryTextAsWritten)
{
    // No translation for a language the program has none for: its texts stay as written.
    EXPECT_FALSE(installTranslation(*QCoreApplication::instance(), QLocale(QLocale::Japanese, QLocale::Japan)));
    ASSERT_TRUE(installTranslation(*QCoreApplication::instance(), QLocale(QLocale::English, QLocale::UnitedKingdom)));

    const std::vector<Message> messages = messagesOf(QStringLiteral(PELMORA_TRANSLATIONS_DIR "/pelmora_en.ts"));
    ASSERT_GT(messages.size(), 100u); // the window's, the dialogs', the chart's, the command line's
    for (const Message& m : messages)
        EXPECT_EQ(QCoreApplication::translate(m.context.toUtf8().constData(), m.source.toUtf8().constData()), m.source)
            << m.context.toStdString() << ": " << m.source.toStdString();
}
