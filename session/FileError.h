#pragma once

#include <QString>

#include <stdexcept>

// A file the program could not open or write, with the system's reason in its text.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

    static FileError cannotCreate(const QString& path, const QString& reason);
    static FileError cannotOpen(const QString& path, const QString& reason);
    // A ticker list whose line lineNumber (from 1) holds a control character.
    static FileError controlCharacterInList(const QString& path, qint64 lineNumber, const QString& line);

private:
    QString m_message;
};
