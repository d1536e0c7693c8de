/*
 * Looks the form up by its registered name; a form of another type also yields nullptr.
 */
#include "core/frames/LotPicker.h"

#include "platform/Forms.h"

LotPicker* LotPicker::registered() {
    return dynamic_cast<LotPicker*>(Forms::byName(QStringLiteral("TSales_SelectPro")));
}
