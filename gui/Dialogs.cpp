/*
 * Puts the program's questions and notices on screen with Qt's own dialogs. Each call blocks until
 * the user answers and turns Qt's result into the program's types, so callers see no Qt button
 * codes; a cancelled chooser gives nullopt. Icon and title of a message both follow from its
 * MessageIcon.
 */
#include "Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// A value outside the enumeration falls to Information, here and in titleOf, so a box always has
// an icon and a title.
QMessageBox::Icon boxIconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Confirmation:
        return QMessageBox::Question;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
    default:
        return QMessageBox::Information;
    }
}

QString titleOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        // These are free functions without a tr() of their own, so the translation context is
        // named by hand.
        return QCoreApplication::translate("Dialogs", "Warning");
    case MessageIcon::Confirmation:
        return QCoreApplication::translate("Dialogs", "Confirm");
    case MessageIcon::Error:
        return QCoreApplication::applicationName();
    case MessageIcon::Information:
    default:
        return QCoreApplication::translate("Dialogs", "Information");
    }
}

} // namespace

MessageAnswer QtDialogs::message(QWidget* owner, MessageIcon icon, const QString& text, MessageButtons buttons)
{
    QMessageBox box(boxIconOf(icon), titleOf(icon), text, QMessageBox::NoButton, owner);
    // Messages can carry file names and error texts; as plain text, a "<" in them is shown and not
    // read as markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // ESC and the window's close button answer No, while Enter answers Yes.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    // With a single button, however the box was closed counts as Ok.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* owner, const QString& title, const QString& prompt,
                                               const QString& initialFolder)
{
    QFileDialog dialog(owner, title, initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    dialog.setToolTip(initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Qt returns the path with forward slashes; callers get the platform's separators.
    // chooseSaveFile leaves its path as Qt gives it.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::optional<QString> QtDialogs::chooseSaveFile(QWidget* owner, const QString& title, const QString& suggested,
                                                 const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(owner, title, suggested, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
