/*
 * Records each message and folder question, then replies from the front of a queue, so replies are
 * used in the order in which the test set them. An empty queue never blocks: messages get a
 * default and choosers report Cancel.
 */
#include "ScriptedDialogs.h"

MessageAnswer ScriptedDialogs::message(QWidget*, MessageIcon icon, const QString& text, MessageButtons buttons)
{
    shown.append({icon, text, buttons});
    if (!m_answers.empty()) {
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // Without a scripted reply, any question that offers more than Ok is declined.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

std::optional<QString> ScriptedDialogs::chooseFolder(QWidget*, const QString& title, const QString& prompt,
                                                     const QString& initialFolder)
{
    folderAsks.append({title, prompt, initialFolder});
    if (m_folders.empty())
        return std::nullopt;
    // This is a copy, so it stays valid after pop_front.
    const auto [chosen, folder] = m_folders.front();
    m_folders.pop_front();
    if (!chosen)
        return std::nullopt;
    return folder;
}

std::optional<QString> ScriptedDialogs::chooseSaveFile(QWidget*, const QString&, const QString&, const QString&)
{
    if (m_saveFiles.empty())
        return std::nullopt;
    const QString path = m_saveFiles.front();
    m_saveFiles.pop_front();
    return path;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList all;
    for (const Shown& s : shown)
        all.append(s.text);
    return all;
}
