/*
 * Shows the pages of one compiled help file beside a contents tree and a keyword index. Both trees
 * are filled once in the constructor from the file's site maps, and their items carry the page
 * path as item data. Choosing an item, following a link or asking for a topic ends in setSource on
 * the browser, which then fetches the page and its pictures and styles from the help file through
 * loadResource. The browser's sourceChanged signal closes the circle by selecting the matching
 * contents item. The browser borrows the file object that the window owns.
 */
#include "HelpWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace pelmora::help {

namespace {

const QString PageScheme = QStringLiteral("chm");
// Holds an item's normalised page path, with any fragment; it reads as an empty string for an item
// that leads to no page.
constexpr int LocalRole = Qt::UserRole;

QString withoutFragment(const QString& path)
{
    const qsizetype hash = path.indexOf(u'#');
    return hash < 0 ? path : path.left(hash);
}

QString notFoundPage(const QString& path)
{
    return QCoreApplication::translate("HelpWindow", "<html><body><h2>Page not found</h2>"
                                                     "<p>The page <b>%1</b> is not in this help file.</p>"
                                                     "</body></html>")
        .arg(path.toHtmlEscaped());
}

} // namespace

HelpBrowser::HelpBrowser(const ChmFile& file, QWidget* parent) : QTextBrowser(parent), m_file(file)
{
    setObjectName(QStringLiteral("browser"));
    // The base class would otherwise load a clicked link itself; with this off, followLink decides
    // by scheme.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

// The fragment is split off by hand, since setPath would take "#" as part of the file name.
// "a.htm#top" gives the path "/a.htm" and the fragment "top".
QUrl HelpBrowser::pageUrl(const QString& pathAndFragment)
{
    QUrl url;
    url.setScheme(PageScheme);
    const QString normal = ChmFile::normalPath(pathAndFragment);
    const qsizetype hash = normal.indexOf(u'#');
    url.setPath(hash < 0 ? normal : normal.left(hash));
    if (hash >= 0)
        url.setFragment(normal.mid(hash + 1));
    return url;
}

void HelpBrowser::doSetSource(const QUrl& url, QTextDocument::ResourceType type)
{
    // Set before the base class starts loading, so that loadResource resolves relative names
    // against the page being loaded, whatever source() still returns at that moment.
    m_loading = url;
    QTextBrowser::doSetSource(url, type);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // With "/html/a.htm" loading, a picture named "../img/b.gif" resolves to "/img/b.gif".
    const QUrl base = m_loading.isValid() ? m_loading : source();
    const QUrl url = name.isRelative() ? base.resolved(name) : name;
    // Resources of other schemes are answered with nothing, so showing a page reads neither the
    // disk nor the network for them.
    if (url.scheme() != PageScheme)
        return {};
    const std::optional<QByteArray> bytes = m_file.read(url.path());
    switch (type) {
    case QTextDocument::HtmlResource:
        // A missing page still yields a document that names the path, so the reader sees why
        // nothing else is shown.
        if (!bytes)
            return notFoundPage(url.path());
        return *bytes; // the page's own charset is honoured
    case QTextDocument::StyleSheetResource:
        return bytes ? QString::fromUtf8(*bytes) : QString();
    default:
        return bytes ? QVariant(*bytes) : QVariant();
    }
}

// Pages of the help file stay in this browser, web and mail links go to the desktop, and a link of
// another scheme has no effect.
void HelpBrowser::followLink(const QUrl& url)
{
    if (url.scheme() == PageScheme)
        setSource(url);
    else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
             url.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> file, const QString& fileName, QWidget* owner)
    : QWidget(owner, Qt::Window), m_file(std::move(file)), m_fileName(fileName)
{
    setObjectName(QStringLiteral("HtmlHelpWindow"));
    // Closing destroys the window, so whoever keeps a pointer to it must notice its deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window does not keep the application running once its other windows have
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(m_file->title().isEmpty() ? QFileInfo(fileName).fileName() : m_file->title());
    resize(900, 640);

    m_browser = new HelpBrowser(*m_file, this);
    m_browser->document()->setDocumentMargin(14);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction* back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    QAction* forward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    QAction* home = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Home"));
    back->setObjectName(QStringLiteral("back"));
    forward->setObjectName(QStringLiteral("forward"));
    home->setObjectName(QStringLiteral("home"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // Both start disabled, as there is no history yet; the browser's availability signals switch
    // them from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, [this] { showTopic(QString()); });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // pageChanged uses the contents tree, which is built further down. This order works because
    // the constructor itself loads no page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The order of these two calls fixes the tab numbers: contents is 0 and index is 1, as
    // showContents, showKeyword and showIndex expect.
    buildContents();
    buildIndex();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // Extra width goes to the page, while the tabs keep theirs when the window is resized.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 650});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
}

void HelpWindow::buildContents()
{
    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("contentsTree"));
    m_contents->setHeaderHidden(true);
    m_contents->setRootIsDecorated(true);
    // A help file without a contents file has an empty path here; read turns that into "/" and
    // returns nothing, so the tab stays empty.
    if (const auto text = m_file->read(m_file->contentsFile()))
        addContents(m_contents->invisibleRootItem(), parseSiteMap(*text));
    for (int i = 0; i < m_contents->topLevelItemCount(); ++i)
        m_contents->topLevelItem(i)->setExpanded(true);
    connect(m_contents, &QTreeWidget::itemClicked, this, &HelpWindow::showItem);
    connect(m_contents, &QTreeWidget::itemActivated, this, &HelpWindow::showItem);
    m_tabs->addTab(m_contents, tr("Contents"));
}

void HelpWindow::addContents(QTreeWidgetItem* parent, const QList<SiteMapEntry>& entries)
{
    for (const SiteMapEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(parent, {entry.name});
        // An entry with several topics opens its first. One with none gets no path, and showItem
        // then folds or unfolds it instead.
        if (!entry.topics.isEmpty())
            item->setData(0, LocalRole, ChmFile::normalPath(entry.topics.first().local));
        item->setIcon(0, style()->standardIcon(entry.children.isEmpty() ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        addContents(item, entry.children);
    }
}

void HelpWindow::buildIndex()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(tr("Type in the keyword to find:"));
    m_indexEdit = new QLineEdit;
    m_indexEdit->setObjectName(QStringLiteral("indexEdit"));
    label->setBuddy(m_indexEdit);
    m_index = new QTreeWidget;
    m_index->setObjectName(QStringLiteral("indexTree"));
    m_index->setHeaderHidden(true);
    m_index->setRootIsDecorated(false);
    m_index->setIndentation(14);
    auto* display = new QPushButton(tr("Display"));
    layout->addWidget(label);
    layout->addWidget(m_indexEdit);
    layout->addWidget(m_index, 1);
    layout->addWidget(display, 0, Qt::AlignRight);

    if (const auto text = m_file->read(m_file->indexFile())) {
        // Keywords with several pages list the pages' titles under them.
        std::function<void(QTreeWidgetItem*, const QList<SiteMapEntry>&)> add =
            [&](QTreeWidgetItem* parent, const QList<SiteMapEntry>& entries) {
                for (const SiteMapEntry& entry : entries) {
                    auto* item = new QTreeWidgetItem(parent, {entry.name});
                    if (!entry.topics.isEmpty())
                        item->setData(0, LocalRole, ChmFile::normalPath(entry.topics.first().local));
                    // A keyword with three topics gets three child rows while its own row opens
                    // the first; a keyword with a single topic gets no child row for it.
                    if (entry.topics.size() > 1) {
                        for (const SiteMapEntry::Topic& topic : entry.topics) {
                            auto* page = new QTreeWidgetItem(
                                item, {topic.title.isEmpty() ? pageTitle(topic.local) : topic.title});
                            page->setData(0, LocalRole, ChmFile::normalPath(topic.local));
                        }
                        item->setExpanded(true);
                    }
                    // Nested keywords come after the page rows of the same item.
                    add(item, entry.children);
                }
            };
        add(m_index->invisibleRootItem(), parseSiteMap(*text));
    }
    // textEdited fires for typing but not for setText, so showKeyword can fill the field without
    // starting another search.
    connect(m_indexEdit, &QLineEdit::textEdited, this, &HelpWindow::indexTextEdited);
    // Without a selection currentItem is null, which showItem ignores.
    connect(m_indexEdit, &QLineEdit::returnPressed, this, [this] { showItem(m_index->currentItem()); });
    connect(display, &QPushButton::clicked, this, [this] { showItem(m_index->currentItem()); });
    connect(m_index, &QTreeWidget::itemActivated, this, &HelpWindow::showItem);
    m_tabs->addTab(page, tr("Index"));
}

// Decodes the page as UTF-8 and takes its title element; the path itself serves as the label when
// the page is missing or has no such element.
QString HelpWindow::pageTitle(const QString& local) const
{
    static const QRegularExpression titleRe(QStringLiteral("<title>([^<]*)</title>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto page = m_file->read(withoutFragment(local));
    const auto m = titleRe.match(page ? QString::fromUtf8(*page) : QString());
    return m.hasMatch() ? m.captured(1).trimmed() : local;
}

void HelpWindow::indexTextEdited(const QString& text)
{
    // The first keyword that begins with what is typed, as an index is searched.
    for (int i = 0; i < m_index->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_index->topLevelItem(i);
        // Typing " bo" finds "Bonds". Empty text matches the first keyword, and text without a
        // match leaves the selection where it was. Nested keywords are not searched.
        if (item->text(0).startsWith(text.trimmed(), Qt::CaseInsensitive)) {
            m_index->setCurrentItem(item);
            m_index->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::showItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString local = item->data(0, LocalRole).toString();
    if (!local.isEmpty())
        showTopic(local);
    else if (item->childCount() > 0)
        item->setExpanded(!item->isExpanded());
}

void HelpWindow::showTopic(const QString& path)
{
    // An empty path asks for the start page: the file's default topic, or the page of the first
    // contents entry when no default is set.
    QString topic = path.isEmpty() ? m_file->defaultTopic() : path;
    if (topic.isEmpty() && m_contents->topLevelItemCount() > 0)
        topic = m_contents->topLevelItem(0)->data(0, LocalRole).toString();
    m_browser->setSource(HelpBrowser::pageUrl(topic));
}

// The path comes without its fragment, so two places on the same page give the same answer.
QString HelpWindow::currentTopic() const
{
    const QUrl source = m_browser->source();
    return source.isEmpty() ? QString() : source.path();
}

void HelpWindow::showContents()
{
    m_tabs->setCurrentIndex(0);
}

QTreeWidgetItem* HelpWindow::indexItemFor(const QString& keyword) const
{
    for (int i = 0; i < m_index->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_index->topLevelItem(i);
        // The whole keyword must match, apart from case and outer spaces. Items without a page are
        // skipped, so a later duplicate that has one can still be found.
        if (item->text(0).compare(keyword.trimmed(), Qt::CaseInsensitive) == 0 &&
            !item->data(0, LocalRole).toString().isEmpty())
            return item;
    }
    return nullptr;
}

bool HelpWindow::showKeyword(const QStringList& keywords)
{
    // Keywords are tried in the order given and the first with a page wins. When none has one,
    // tabs, field and page stay as they were.
    for (const QString& keyword : keywords) {
        if (QTreeWidgetItem* item = indexItemFor(keyword)) {
            m_tabs->setCurrentIndex(1);
            m_indexEdit->setText(item->text(0));
            m_index->setCurrentItem(item);
            m_index->scrollToItem(item, QAbstractItemView::PositionAtTop);
            showTopic(item->data(0, LocalRole).toString());
            return true;
        }
    }
    return false;
}

void HelpWindow::showIndex(const QString& typed)
{
    m_tabs->setCurrentIndex(1);
    m_indexEdit->setText(typed);
    // Called directly because setText does not emit textEdited.
    indexTextEdited(typed);
    m_indexEdit->setFocus();
}

void HelpWindow::bringToFront()
{
    show();
    // show() leaves a minimised window minimised, so it has to be restored before it can be
    // raised.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void HelpWindow::pageChanged(const QUrl& url)
{
    // The contents follow the page, as the user walks its links.
    const QString path = url.path();
    // Searches depth first, a parent before its children. Fragments are cut from the items because
    // url.path() has none, so of several entries for one page the first is selected.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* parent) -> QTreeWidgetItem* {
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* item = parent->child(i);
            if (withoutFragment(item->data(0, LocalRole).toString()).compare(path, Qt::CaseInsensitive) == 0)
                return item;
            if (QTreeWidgetItem* inner = find(item))
                return inner;
        }
        return nullptr;
    };
    if (QTreeWidgetItem* item = find(m_contents->invisibleRootItem())) {
        // Keeps the tree's signals quiet while the selection moves, so that following the page is
        // not taken for a choice by the user. A page absent from the contents leaves the old
        // selection.
        const QSignalBlocker quiet(m_contents);
        m_contents->setCurrentItem(item);
        m_contents->scrollToItem(item);
    }
}

} // namespace pelmora::help
