#pragma once

#include "ConnectionCheck.h"
#include "StopToken.h"

#include <QDialog>

#include <memory>

class QTemporaryDir;
class QThread;

class QPlainTextEdit;
class QPushButton;

// The connection check of one source and ticker, told line by line as it goes. The check
// runs on a thread of its own, as a run does, so the window keeps painting and answering;
// Cancel, ESC and closing the dialog stop it, the request under way too. The dialog stays
// open with the report until the user closes it.
class ConnectionCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionCheckDialog(QWidget* parent = nullptr);
    // A check still going on is stopped and waited for.
    ~ConnectionCheckDialog() override;

    // Shows the dialog and starts the check; checkEnded tells its end. request.stop and
    // request.wait are the dialog's own; folder, where the check downloads, is kept until
    // the check has ended.
    void check(const pelmora::SourceRow& source, const pelmora::ServiceAddresses& services,
               const pelmora::ClientFactory& makeClient, pelmora::CheckRequest request,
               std::unique_ptr<QTemporaryDir> folder);
    bool isChecking() const { return m_checking; }
    QString report() const;

    void reject() override;

signals:
    // The check has ended: arrived is true when a history arrived.
    void checkEnded(bool arrived);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void say(const QString& line);
    void finish(bool arrived);

    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_button = nullptr;
    pelmora::StopToken m_stop;
    bool m_checking = false;
    QThread* m_thread = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
};
