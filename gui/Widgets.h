#pragma once

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

// A label that shows a path, shortened in the middle with an ellipsis when too long.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setPath(const QString& path);
    const QString& path() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QString m_path;
};

// An edit with its caption label above it; hiding or showing the edit does the
// same to the label.
class LabeledLineEdit : public QLineEdit {
    Q_OBJECT
public:
    LabeledLineEdit(const QString& caption, QWidget* parent);
    QLabel* editLabel() const { return m_label; }
    void placeAt(int left, int top, int width, int height);
    void setVisible(bool visible) override;

private:
    QLabel* m_label;
};

// The start-date picker. exited() is the focus moving to another control of the
// window; its own calendar pop-up or a switch to another program is no exit.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;
    // Changes made by the program itself are no user change and raise no signal.
    void setDateQuietly(const QDate& date);
    void setRangeQuietly(const QDate& earliest, const QDate& latest);

signals:
    void exited();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
