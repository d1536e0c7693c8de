#pragma once
// Qt's print preview, its pages recorded by paintPages() before it shows (within the work's
// time and under a dialog that the user may stop), and not recorded again as it shows.
#include <QPrintPreviewDialog>

namespace report {

class PreviewWindow final : public QPrintPreviewDialog {
public:
    using QPrintPreviewDialog::QPrintPreviewDialog;

    void paintPages();
    void setVisible(bool visible) override;

private:
    bool m_painted = false;
};

} // namespace report
