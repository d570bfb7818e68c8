/*
 * Shows messages and a folder chooser as modal Qt dialogs and turns their results into plain
 * answers, so callers never see Qt's button codes.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

MessageAnswer QtDialogs::message(QWidget* owner, MessageIcon icon, const QString& text,
                                 MessageButtons buttons)
{
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    QString title;
    switch (icon) {
    case MessageIcon::Warning:
        boxIcon = QMessageBox::Warning;
        title = QCoreApplication::translate("Dialogs", "Warning");
        break;
    case MessageIcon::Information:
        boxIcon = QMessageBox::Information;
        title = QCoreApplication::translate("Dialogs", "Information");
        break;
    case MessageIcon::Confirmation:
        boxIcon = QMessageBox::Question;
        title = QCoreApplication::translate("Dialogs", "Confirm");
        break;
    case MessageIcon::Error:
        boxIcon = QMessageBox::Critical;
        title = QCoreApplication::applicationName();
        break;
    }
    QMessageBox box(boxIcon, title, text, QMessageBox::NoButton, owner);
    // Left to itself, Qt would show text that looks like markup as rich text, and a path or
    // message with angle brackets could lose parts.
    box.setTextFormat(Qt::PlainText);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter answers Yes, while Esc or closing the box answers No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    // With a single button the result carries no choice: closing the box counts as Ok too.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* owner, const QString& title,
                                               const QString& prompt,
                                               const QString& initialFolder)
{
    QFileDialog dialog(owner, title, initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    dialog.setToolTip(initialFolder);
    // Cancelling gives no value, not an empty path. The second test protects constFirst(), which
    // needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt returns the path with forward slashes; callers get the platform's own separators.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}
