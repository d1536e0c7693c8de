#pragma once
// "新的扫描": scans one paper document into the work file, shows it, and saves it with
// its document number, kind and note as a row of 单据扫描记录表 and an image of its own.
#include "platform/TForm.h"

class ImageView;
class QComboBox;
class QLineEdit;
class QPushButton;

class TAdd_Saomiao : public TForm {
    Q_OBJECT
public:
    TAdd_Saomiao();

    QLineEdit* Edit1;         // 单号：
    QComboBox* ComboBox1;     // 类别：
    QComboBox* ComboBox2;     // 备注：
    ImageView* ImageEnView1;  // the scan, stretched to the preview
    QPushButton* FlatButton1; // 数据源
    QPushButton* FlatButton2; // 扫描
    QPushButton* FlatButton3; // 保存
    QString SourceName;       // the device chosen with 数据源; empty: the first

    // Show step: the two option lists into their boxes, each preset to its first entry.
    void FormShow() override;
    // Closing discards a scan that was not saved.
    void FormClose() override;
    // 数据源: the choice among the scanners SANE finds.
    void FlatButton1Click();
    // 扫描: one scan into the work file, then shown.
    void FlatButton2Click();
    // 保存: the scan as a new row with its own image file.
    void FlatButton3Click();
};
