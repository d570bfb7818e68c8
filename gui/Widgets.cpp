/*
 * Small widgets that keep things in step: a path with its label's width, a caption with its edit,
 * and signals with the user's own changes.
 */
#include "Widgets.h"

#include <QFocusEvent>
#include <QSignalBlocker>

void PathLabel::setPath(const QString& path)
{
    m_path = path;
    refresh();
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void PathLabel::refresh()
{
    // m_path keeps the whole path, so a label made wider can show more of it again.
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, width()));
}

// The label is a sibling of the edit, not a child, so it has to be placed and hidden separately.
LabeledLineEdit::LabeledLineEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(caption, parent))
{
    m_label->setBuddy(this);
}

void LabeledLineEdit::placeAt(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // The caption sits just above the edit, three pixels apart.
    m_label->setGeometry(left, top - 16, width, 13);
}

void LabeledLineEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    m_label->setVisible(visible);
}

void DatePicker::setDateQuietly(const QDate& date)
{
    QSignalBlocker blocker(this);
    setDate(date);
}

void DatePicker::setRangeQuietly(const QDate& earliest, const QDate& latest)
{
    // A new range can move the date into it, which would otherwise raise a signal.
    QSignalBlocker blocker(this);
    setDateRange(earliest, latest);
}

void DatePicker::focusOutEvent(QFocusEvent* event)
{
    QDateEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}
