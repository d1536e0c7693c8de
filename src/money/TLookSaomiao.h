#pragma once
// "查看单据照片": one saved scan's image, zoomed in steps of 10 percent, with its print
// preview and a copy saved elsewhere.
#include "platform/TForm.h"

class ImageView;
class QPushButton;

class TLookSaomiao : public TForm {
    Q_OBJECT
public:
    TLookSaomiao();

    QString FileName;         // the image's bare name in the folder images
    ImageView* ImageEnView1;  // zoom 100: actual size
    QPushButton* FlatButton1; // 放  大
    QPushButton* FlatButton2; // 缩  小
    QPushButton* FlatButton3; // 打印预览
    QPushButton* FlatButton4; // 另存为
    QPushButton* FlatButton5; // 关  闭

    void FormShow() override;
    void FlatButton1Click(); // zoom + 10
    void FlatButton2Click(); // zoom - 10
    void FlatButton3Click(); // the print preview of the image
    // 另存为: the image file copied to the chosen name with ".jpg" appended; an existing
    // file there is replaced only when the user agrees.
    void FlatButton4Click();
    void FlatButton5Click() { close(); }
};
