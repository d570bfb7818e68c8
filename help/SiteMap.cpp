/*
 * Reads the nested lists of a help file's contents or keyword index into a tree of entries. One
 * pass over the tags does the work: list tags move a stack of levels up and down, an object tag
 * starts or finishes an entry, and param tags fill the entry in between. Text outside tags is
 * ignored.
 */
#include "SiteMap.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace pelmora::help {

namespace {

// The three groups catch a value in double quotes, in single quotes or bare. The HTML conversion
// resolves entities: "Tips &amp; Tricks" becomes "Tips & Tricks". The name goes into the pattern
// as it is, so it must hold no pattern characters.
QString attribute(const QString& tag, const QString& name)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return {};
    // A group that took no part starts at -1; one that matched an empty value doesn't, so value=""
    // ends the search here.
    for (int group = 1; group <= 3; ++group)
        if (m.capturedStart(group) >= 0)
            return QTextDocumentFragment::fromHtml(m.captured(group)).toPlainText();
    return {};
}

} // namespace

QList<SiteMapEntry> parseSiteMap(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // Bytes that aren't valid UTF-8 are decoded again as Latin-1, which has a character for each
    // byte.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    // The levels point into this tree. Only the innermost list grows, so an outer list never moves
    // its entries while a deeper level points into them.
    QList<SiteMapEntry> top;
    // The lists the next entry goes into: the outermost first. An entry's own <UL>
    // nests under the entry read last at that level.
    QList<QList<SiteMapEntry>*> levels;
    SiteMapEntry current;
    bool inObject = false;
    bool isSiteMap = false;

    static const QRegularExpression tagRe(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)([^>]*)>"));
    for (auto it = tagRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString rest = m.captured(3);
        if (name == QLatin1String("ul")) {
            if (closing) {
                // A closing tag too many is ignored.
                if (!levels.isEmpty())
                    levels.removeLast();
            } else if (levels.isEmpty()) {
                levels.append(&top);
            } else if (levels.last()->isEmpty()) {
                levels.append(levels.last()); // a list before any entry: same level
            } else {
                levels.append(&levels.last()->last().children);
            }
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                inObject = true;
                isSiteMap = attribute(rest, QStringLiteral("type"))
                                .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                current = SiteMapEntry();
            } else if (inObject) {
                inObject = false;
                // An entry without a name is dropped.
                if (isSiteMap && !current.name.isEmpty())
                    (levels.isEmpty() ? top : *levels.last()).append(current);
            }
        } else if (name == QLatin1String("param") && inObject && isSiteMap) {
            // Example: Name "Printing", Name "Setup", Local "a.htm", Local "b.htm" give the entry
            // "Printing" with two topics: "Setup" on a.htm, and an untitled one on b.htm.
            const QString key = attribute(rest, QStringLiteral("name")).toLower();
            const QString value = attribute(rest, QStringLiteral("value"));
            if (key == QLatin1String("name")) {
                // The first name is the entry's; later ones title the topics that follow.
                if (current.name.isEmpty())
                    current.name = value;
                else
                    current.topics.append({value, QString()});
            } else if (key == QLatin1String("local")) {
                if (!current.topics.isEmpty() && current.topics.last().local.isEmpty())
                    current.topics.last().local = value;
                else
                    current.topics.append({QString(), value});
            }
        }
    }
    return top;
}

} // namespace pelmora::help
