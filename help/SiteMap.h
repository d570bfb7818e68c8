#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pelmora::help {

// One entry of a help file's contents (.hhc) or keyword index (.hhk). In the index the
// name is the keyword and every topic one page it leads to.
struct SiteMapEntry {
    struct Topic {
        QString title; // empty: the page's own title
        QString local; // the page, relative to the help file's root
    };
    QString name;
    QList<Topic> topics;
    QList<SiteMapEntry> children;
};

// Reads the sitemap form both files use: nested <UL> lists of <LI><OBJECT
// type="text/sitemap"> with <param name="Name"> and <param name="Local"> values.
QList<SiteMapEntry> parseSiteMap(const QByteArray& text);

} // namespace pelmora::help
