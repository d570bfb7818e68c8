#pragma once

#include <QObject>

// Tracks whether ESC is held down anywhere in the application. A run asks it between
// tickers, so the key must be read from the events as they pass, not polled.
class EscKeyWatcher : public QObject {
    Q_OBJECT
public:
    explicit EscKeyWatcher(QObject* parent = nullptr);
    bool isDown() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_down = false;
};
