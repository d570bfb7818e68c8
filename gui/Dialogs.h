#pragma once

#include <QString>

#include <optional>

class QWidget;

enum class MessageIcon { Warning, Information, Confirmation, Error };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Every modal question and notice of the program goes through here, so that tests
// can answer them and read what was asked.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message(QWidget* owner, MessageIcon icon, const QString& text, MessageButtons buttons) = 0;
    // The chosen folder's full path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& prompt,
                                                const QString& initialFolder) = 0;
    // The path to save a file as, or nothing when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(QWidget* owner, const QString& title, const QString& suggested,
                                                  const QString& filter) = 0;
};

// Real message boxes and the desktop's folder dialog.
class QtDialogs : public Dialogs {
public:
    MessageAnswer message(QWidget* owner, MessageIcon icon, const QString& text, MessageButtons buttons) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& prompt,
                                        const QString& initialFolder) override;
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& title, const QString& suggested,
                                          const QString& filter) override;
};
