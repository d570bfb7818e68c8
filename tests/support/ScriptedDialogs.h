/*
 * Replaces the program's dialogs and its opening of links with versions that show nothing. A test
 * queues replies before it runs the code, then reads the public lists to see what was asked or
 * opened. Messages, folders and save files have separate queues, so their replies can be set
 * independently of each other.
 */
#pragma once

#include "Dialogs.h"
#include "ShellOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <deque>

// Answers the program's questions from a script and keeps what was asked.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        MessageIcon icon;
        QString text;
        MessageButtons buttons;
    };

    MessageAnswer message(QWidget* owner, MessageIcon icon, const QString& text, MessageButtons buttons) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& prompt,
                                        const QString& initialFolder) override;
    // The next path queued with setNextSaveFile, else Cancel.
    std::optional<QString> chooseSaveFile(QWidget* owner, const QString& title, const QString& suggested,
                                          const QString& filter) override;

    // Replies go by position and not by the question's text: an unexpected extra message takes the
    // reply meant for the next one.
    void setNextAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    // std::nullopt stands for Cancel.
    void setNextFolder(const std::optional<QString>& folder)
    {
        // The flag keeps Cancel apart from a chosen folder whose path is empty.
        m_folders.push_back({folder.has_value(), folder.value_or(QString())});
    }

    void setNextSaveFile(const QString& path) { m_saveFiles.push_back(path); }

    QList<Shown> shown;
    struct FolderAsk {
        QString title, prompt, initialFolder;
    };
    QList<FolderAsk> folderAsks;
    QStringList texts() const;

private:
    std::deque<MessageAnswer> m_answers;
    std::deque<std::pair<bool, QString>> m_folders; // chosen?, folder
    std::deque<QString> m_saveFiles;
};

// Keeps every address it is asked to open, in order, and reports success without starting
// anything.
class RecordingShell : public ShellOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};
