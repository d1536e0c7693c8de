/*
 * Puts an arrow action inside a line edit and runs the callback on its click; the box is the
 * connection's context, so destroying it ends the connection.
 */
#include "core/frames/CodeBoxButton.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

namespace CodeBoxButton {

QAction* add(QLineEdit* codeBox, std::function<void()> quickEntry) {
    QAction* button =
        codeBox->addAction(codeBox->style()->standardIcon(QStyle::SP_ArrowRight), QLineEdit::TrailingPosition);
    QObject::connect(button, &QAction::triggered, codeBox, std::move(quickEntry));
    return button;
}

} // namespace CodeBoxButton
