#pragma once
// A drop-down box that tells when its list is opened, before the list shows (a window
// refreshes what belongs to the chosen entry then).
#include <QComboBox>

class DropDownBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownBox(QWidget* parent = nullptr);
    void showPopup() override;

Q_SIGNALS:
    void droppedDown();
};
