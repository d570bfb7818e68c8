#pragma once

#include <QObject>

// Tracks whether ESC is held down anywhere in the application, and tells when it is
// pressed. The key is read from the events as they pass, not polled: a press and its
// release may pass in one go while a request waits.
class EscKeyWatcher : public QObject {
    Q_OBJECT
public:
    explicit EscKeyWatcher(QObject* parent = nullptr);
    bool isDown() const { return m_down; }

signals:
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_down = false;
};
