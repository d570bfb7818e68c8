/*
 * Carries out a user's actions on the real main window: starting and closing it, typing, clicking,
 * dropping files and waiting for runs. start() must come before anything that touches the window,
 * and a test that scripts its HTTP clients sets them up before that. Controls are found by object
 * name, and input goes through Qt's event handling, so the window's own handlers do the work.
 */
#include "FormDriver.h"

#include "CurlHttpClient.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

void FormTest::TearDown()
{
    // The window holds a plain pointer to the ESC watcher, so it has to go first.
    m_form.reset();
    m_esc.reset();
}

MainForm& FormTest::start()
{
    // The watcher and the client factory are made only when absent, so a restart keeps both, and
    // scripted clients set earlier are not replaced by libcurl.
    if (!m_esc)
        m_esc = std::make_unique<EscKeyWatcher>();
    if (!clients)
        clients = pelmora::curlClientFactory({});
    m_form = std::make_unique<MainForm>(MainFormServices{&dialogs, &shell, m_esc.get(), clients});
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QCoreApplication::processEvents();
    return *m_form;
}

bool FormTest::close()
{
    return m_form->close();
}

MainForm& FormTest::restart()
{
    EXPECT_TRUE(close());
    // Destroys the old window before start() builds the next. Assigning over it would construct
    // the new one while the old still exists.
    m_form.reset();
    return start();
}

void FormTest::useScriptedClient()
{
    script = std::make_shared<ScriptedClient::Script>();
    record = std::make_shared<ScriptedClient::Record>();
    clients = scriptedClients(script, record);
}

QList<EntryState> FormTest::states()
{
    QList<EntryState> all;
    for (int row = 0; row < list()->count(); ++row)
        all.append(list()->state(row));
    return all;
}

bool FormTest::shown(const char* name)
{
    // isHidden() tells whether the control itself was hidden; isVisible() would also be false
    // whenever the window is not on show.
    return !find<QWidget>(name)->isHidden();
}

QList<QWidget*> FormTest::shownControls()
{
    QList<QWidget*> controls;
    // Dialogs and other top-level widgets can be children of the form too; isWindow() keeps them
    // out.
    for (QWidget* w : form().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && !w->isHidden())
            controls.append(w);
    return controls;
}

QStringList FormTest::overlaps(const QList<QWidget*>& controls)
{
    QStringList pairs;
    // Starting j after i names each pair once. Geometries are relative to the parent, so the
    // controls must share one, and edges that merely touch do not count.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                pairs.append(controls[i]->objectName() + QStringLiteral(" and ") + controls[j]->objectName());
    return pairs;
}

void FormTest::getData()
{
    runFrom([this] { find<QPushButton>("btnGetData")->click(); });
}

void FormTest::runFrom(const std::function<void()>& act)
{
    // The spy must exist before act() runs, or a run that ends inside act() would go unnoticed.
    // The wait is skipped when no run was started, and lasts at most 300000 ms, five minutes.
    QSignalSpy finished(&form(), &MainForm::runFinished);
    act();
    // Far beyond any test's run; a run that never ends fails here instead of hanging.
    if (finished.isEmpty() && form().isRunInProgress())
        ASSERT_TRUE(finished.wait(300000)) << "the run did not end";
}

void FormTest::inWindow(const std::function<void()>& act)
{
    // Blocks the calling thread until act is done, so calling this from the window's own thread
    // would deadlock.
    QMetaObject::invokeMethod(&form(), act, Qt::BlockingQueuedConnection);
}

void FormTest::typeTicker(const QString& text)
{
    auto* edit = find<QLineEdit>("edSymbol");
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void FormTest::pickSource(int index)
{
    // As a pick from the drop-down: the selection changes, then the box reports it.
    auto* combo = find<QComboBox>("cbSource");
    // Setting the index in code does not emit activated(), which Qt keeps for picks by the user,
    // so it is emitted by hand.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void FormTest::clickCheckBoxOf(int row)
{
    DownloadCheckList* l = list();
    // Asks the style where it draws the check box of this row. Without HasCheckIndicator the style
    // would reserve no place for it. The rectangle is in viewport coordinates, which is why the
    // click goes to the viewport.
    QStyleOptionViewItem option;
    option.initFrom(l);
    option.rect = l->visualItemRect(l->item(row));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = l->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, l);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
}

void FormTest::clickBox(const char* name)
{
    QCheckBox* check = box(name);
    // Clicks near the left edge, on the indicator: a check box wider than its text does not react
    // in the empty part, where its centre may lie.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
}

void FormTest::mousePressOnList(Qt::MouseButton button)
{
    QTest::mousePress(list()->viewport(), button, Qt::NoModifier, QPoint(40, 5));
    QTest::mouseRelease(list()->viewport(), button, Qt::NoModifier, QPoint(40, 5));
    QCoreApplication::processEvents();
}

void FormTest::triggerMenu(const char* action)
{
    QAction* found = m_form->findChild<QAction*>(QLatin1String(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
}

bool FormTest::clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void FormTest::setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void FormTest::dropFiles(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    // As a real drag does: the window must accept the drag before it gets the drop.
    QDragEnterEvent enter(QPoint(120, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once, so the window's answer can be read on the next line.
    QCoreApplication::sendEvent(m_form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(120, 200), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form.get(), &drop);
    delete data;
}

QString tickerFileText(const QStringList& entries)
{
    // An empty entry becomes a bare CR LF, and an empty list gives an empty text.
    QString text;
    for (const QString& entry : entries)
        text += entry + QStringLiteral("\r\n");
    return text;
}
