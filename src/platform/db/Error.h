#pragma once
#include <QString>
#include <stdexcept>

namespace db {
// A database error: the statement failed, a value was refused, the file could not
// be opened or read with the key given. what() is the UTF-8 message.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    const QString& message() const { return m_message; }
    int code() const { return m_code; } // SQLite result code, 0 when refused before SQLite ran
private:
    QString m_message;
    int m_code;
};
} // namespace db
