/*
 * Filters the events of the whole application to keep m_down in step with the ESC key, and passes
 * each event on untouched.
 */
#include "EscKeyWatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

EscKeyWatcher::EscKeyWatcher(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool EscKeyWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Auto-repeat sends presses as well, so pressed() can be emitted repeatedly while the key
        // is held.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_down = true;
            emit pressed();
        }
        break;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms send a release before each repeated press; those do not mean the key was
        // let go.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            m_down = false;
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The release may go to another program; a key we no longer see is not held.
        m_down = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
