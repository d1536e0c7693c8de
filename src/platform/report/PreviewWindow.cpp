#include "platform/report/PreviewWindow.h"

#include <QPrintPreviewWidget>

namespace report {

void PreviewWindow::paintPages() {
    if (auto* widget = findChild<QPrintPreviewWidget*>()) {
        widget->updatePreview();
        m_painted = true;
    }
}

void PreviewWindow::setVisible(bool visible) {
    if (visible && m_painted)
        QDialog::setVisible(visible); // Qt's preview dialog would record every page again
    else
        QPrintPreviewDialog::setVisible(visible);
}

} // namespace report
