/*
 * Runs one connection check on a worker thread and shows its lines in a read-only report. check()
 * opens the dialog and starts the thread; the worker touches no widget but queues say() and
 * finally finish() to the dialog's thread, where finish() disposes of the thread and emits
 * checkEnded. The two threads share m_stop: the button, ESC and closing the window set it, and the
 * worker's pauses watch it.
 */
#include "ConnectionCheckDialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <thread>

ConnectionCheckDialog::ConnectionCheckDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionCheckDialog"));
    setWindowTitle(tr("Check Connection"));
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("memoReport"));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(this);
    // The role stays when the caption later turns to Close, so the same click always arrives at
    // reject(), which decides by m_checking.
    m_button = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_button->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &ConnectionCheckDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_report);
    layout->addWidget(buttons);
    resize(640, 380);
}

// The worker uses this object and m_stop, so it must have ended before the members go. Queued
// calls not yet delivered are dropped by Qt along with the receiver.
ConnectionCheckDialog::~ConnectionCheckDialog()
{
    if (m_thread) {
        m_stop.requestStop();
        m_thread->wait();
        delete m_thread;
    }
}

// The thread keeps only a reference to source, so the row must outlive the check; services,
// makeClient and request are copied. m_thread is overwritten here, so an earlier check must have
// reached finish() first.
void ConnectionCheckDialog::check(const pelmora::SourceRow& source, const pelmora::ServiceAddresses& services,
                                  const pelmora::ClientFactory& makeClient, pelmora::CheckRequest request,
                                  std::unique_ptr<QTemporaryDir> folder)
{
    m_stop.withdraw();
    m_checking = true;
    m_folder = std::move(folder);
    m_button->setText(tr("Cancel"));
    open();
    request.stop = &m_stop;
    // A pause ends at once when the check is stopped.
    request.wait = [this](std::chrono::milliseconds pause) {
        // Sleeps in slices of 5 ms to notice a stop: a pause of 12 ms ends after the third slice,
        // at about 15 ms. False tells that the check was stopped.
        const auto until = std::chrono::steady_clock::now() + pause;
        while (!m_stop.stopRequested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !m_stop.stopRequested();
    };
    // The check's lines and its end come back to the dialog's thread.
    m_thread = QThread::create([this, &source, services, makeClient, request] {
        auto say = [this](const std::string& line) {
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromStdString(line)] { this->say(text); }, Qt::QueuedConnection);
        };
        bool arrived = false;
        try {
            arrived = pelmora::checkConnection(source, services, makeClient, request, say);
        } catch (const std::exception& error) {
            say(error.what());
        }
        // Queued after the report lines from the same thread, so finish() runs when they are all
        // shown. An exception leaves arrived false and still gets here.
        QMetaObject::invokeMethod(
            this, [this, arrived] { finish(arrived); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void ConnectionCheckDialog::finish(bool arrived)
{
    // The worker queued this call just before leaving its function, so it may still be running;
    // the thread object and the folder may go only once it has ended.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_folder.reset();
    m_checking = false;
    m_button->setText(tr("Close"));
    m_button->setFocus();
    emit checkEnded(arrived);
}

QString ConnectionCheckDialog::report() const
{
    return m_report->toPlainText();
}

void ConnectionCheckDialog::say(const QString& line)
{
    m_report->appendPlainText(line);
}

void ConnectionCheckDialog::reject()
{
    // While the check runs, Cancel and ESC stop it; the report stays to be read.
    if (m_checking) {
        m_stop.requestStop();
        return;
    }
    QDialog::reject();
}

void ConnectionCheckDialog::closeEvent(QCloseEvent* event)
{
    if (m_checking) {
        m_stop.requestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
