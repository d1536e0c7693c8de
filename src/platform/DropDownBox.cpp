/*
 * Emits droppedDown() ahead of the base call, so directly connected slots finish before the list
 * opens.
 */
#include "platform/DropDownBox.h"

DropDownBox::DropDownBox(QWidget* parent) : QComboBox(parent) {}

void DropDownBox::showPopup() {
    Q_EMIT droppedDown();
    QComboBox::showPopup();
}
