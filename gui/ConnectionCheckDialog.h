#pragma once

#include "ConnectionCheck.h"
#include "StopToken.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The connection check of one source and ticker, told line by line as it goes. The check
// runs where it is started while the window keeps painting and answering (as a run
// does); Cancel, ESC and closing the dialog stop it, the request under way too. The
// dialog stays open with the report until the user closes it.
class ConnectionCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionCheckDialog(QWidget* parent = nullptr);

    // Shows the dialog and returns when the check has ended: true when a history arrived.
    // request.stop and request.wait are the dialog's own.
    bool check(const pelmora::SourceRow& source, const pelmora::ServiceAddresses& services,
               const pelmora::ClientFactory& makeClient, pelmora::CheckRequest request);
    bool isChecking() const { return m_checking; }
    QString report() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void say(const QString& line);

    QPlainTextEdit* m_report = nullptr;
    QPushButton* m_button = nullptr;
    pelmora::StopToken m_stop;
    bool m_checking = false;
};
