#pragma once
// A database failure shown to the user: an error message box with the database's text.
namespace db {
class Error;

void showError(const Error& e);
} // namespace db
