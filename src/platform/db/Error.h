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

// SQLITE_BUSY: another program holds the file (its transaction, or readers a commit waits for).
inline constexpr int BusyCode = 5;

// The file stayed busy beyond the connection's busy limit. Every wait for another
// program ends so with the message "数据库正忙，请稍后重试。"; a write run by
// Transaction::run throws Busy, with nothing written: a document's message, or within a long
// operation one that names the operation (gaveUpMessage).
inline bool isBusy(const Error& e) {
    return (e.code() & 0xff) == BusyCode;
}

class Busy : public Error {
public:
    Busy() : Error(writeMessage(), BusyCode) {}
    explicit Busy(const QString& message) : Error(message, BusyCode) {}
    // "数据库正忙，本单未保存，请稍后重试。"
    static QString writeMessage() { return QStringLiteral("数据库正忙，本单未保存，请稍后重试。"); }
    // "数据库正忙，请稍后重试。": a read or a single statement that waited in vain.
    static QString waitMessage() { return QStringLiteral("数据库正忙，请稍后重试。"); }
    // "数据库正忙：另一个程序一直在使用数据文件，“全部重新编号”没有完成，数据没有任何改变。请稍后重试。":
    // a long operation that waited for another program in vain, all of it rolled back.
    static QString gaveUpMessage(const QString& operation) {
        return QStringLiteral("数据库正忙：另一个程序一直在使用数据文件，“%1”没有完成，数据没有任何改变。请稍后重试。")
            .arg(operation);
    }
};
} // namespace db
