/*
 * Shows a database error's text through the current Prompt, with the error icon.
 */
#include "platform/db/ShowError.h"

#include "platform/Prompt.h"
#include "platform/db/Error.h"

namespace db {
void showError(const Error& e) {
    Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
}
} // namespace db
