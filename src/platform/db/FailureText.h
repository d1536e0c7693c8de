#pragma once
// What the program says when SQLite fails: the message of every db::Error made from a
// failed SQLite call.
#include <QString>

namespace db {

// The message of a failed SQLite call with result code code, SQLite's own text and the
// database file (empty when not known). What a user can meet with the file itself gets a
// Chinese sentence saying what happened, and where for the data folder, with SQLite's text
// after it in brackets: "数据文件无法写入（磁盘已满）：/shop/data [database or disk is full]".
// A busy file is "数据库正忙，请稍后重试。" (Busy::waitMessage()); any other failure (a fault
// of a statement) is SQLite's text as it is.
QString failureText(int code, const QString& sqliteText, const QString& file);

// Whether a failed SQLite call's result code is one of the file itself (read-only, full, an I/O
// error, no journal beside it, damaged, no database), the failures failureText words as the
// file's. A busy file is not one: another program holds it, the file is sound.
bool isFileFailure(int code);

} // namespace db
