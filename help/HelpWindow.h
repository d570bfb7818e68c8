#pragma once

#include "ChmFile.h"
#include "SiteMap.h"

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::help {

// Shows the pages of a compiled help file: its own links and pictures are read from the
// file; addresses outside it go to the desktop's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(const ChmFile& file, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

    // Pages inside the help file are chm:/path; the scheme keeps them apart from files
    // and web addresses.
    static QUrl pageUrl(const QString& pathAndFragment);

protected:
    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override;

private:
    void followLink(const QUrl& url);
    const ChmFile& m_file;
    QUrl m_loading; // the page whose resources are being read
};

// One help window per help file: contents and keyword index on the left, the page on
// the right.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(std::unique_ptr<ChmFile> file, const QString& fileName, QWidget* owner);

    QString fileName() const { return m_fileName; }
    const ChmFile& file() const { return *m_file; }

    // A path inside the file ("/a.htm", "a.htm#part"); empty: the default topic.
    void showTopic(const QString& path);
    // The page shown now, as a path inside the file; empty before the first.
    QString currentTopic() const;
    void showContents();
    // The first of the keywords found in the index opens its first page; false when
    // none is there.
    bool showKeyword(const QStringList& keywords);
    // The index with the text typed into its search field.
    void showIndex(const QString& typed);
    void bringToFront();

private:
    void buildContents();
    void buildIndex();
    void addContents(QTreeWidgetItem* parent, const QList<SiteMapEntry>& entries);
    void indexTextEdited(const QString& text);
    void showItem(QTreeWidgetItem* item);
    void pageChanged(const QUrl& url);
    QString pageTitle(const QString& local) const;
    QTreeWidgetItem* indexItemFor(const QString& keyword) const;

    std::unique_ptr<ChmFile> m_file;
    QString m_fileName;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexEdit = nullptr;
    QTreeWidget* m_index = nullptr;
    HelpBrowser* m_browser = nullptr;
};

} // namespace pelmora::help
