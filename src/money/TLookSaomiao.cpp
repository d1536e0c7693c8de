/*
 * Displays one scanned image and offers zooming, a print preview and saving a copy. Whoever opens
 * the window has to set FileName, from which the copy's source path is found. The copy is made
 * from the stored file and not from the view, so the zoom has no effect on it.
 */
#include "money/TLookSaomiao.h"

#include "money/ScanDocuments.h"
#include "platform/ImageView.h"
#include "platform/Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

TLookSaomiao::TLookSaomiao() {
    setObjectName(QStringLiteral("LookSaomiao"));
    setWindowTitle(QStringLiteral("查看单据照片"));
    ImageEnView1 = new ImageView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    // Holds the addresses of the pointer members so that the loop can fill them. The order gives
    // both the place in the row and the object names, FlatButton1 to FlatButton5.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&FlatButton1, "放  大"}, {&FlatButton2, "缩  小"}, {&FlatButton3, "打印预览"},
        {&FlatButton4, "另存为"}, {&FlatButton5, "关  闭"},
    };
    auto* row = new QHBoxLayout;
    int n = 0;
    for (const auto& [button, caption] : buttons) {
        *button = new QPushButton(QString::fromUtf8(caption), this);
        (*button)->setObjectName(QStringLiteral("FlatButton%1").arg(++n));
        row->addWidget(*button);
    }
    // The gap goes in at index 3, behind the first three buttons, and pushes 另存为 and 关  闭 to the
    // right.
    row->insertStretch(3);
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });
    connect(FlatButton4, &QPushButton::clicked, this, [this] { FlatButton4Click(); });
    connect(FlatButton5, &QPushButton::clicked, this, [this] { FlatButton5Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImageEnView1, 1);
    layout->addLayout(row);
    resize(760, 600);
}

void TLookSaomiao::FormShow() {
    ImageEnView1->setEnabled(true);
}

void TLookSaomiao::FlatButton1Click() {
    ImageEnView1->setZoom(ImageEnView1->zoom() + 10);
}

void TLookSaomiao::FlatButton2Click() {
    ImageEnView1->setZoom(ImageEnView1->zoom() - 10);
}

void TLookSaomiao::FlatButton3Click() {
    ImageEnView1->printPreview(QStringLiteral("打印预览"));
}

void TLookSaomiao::FlatButton4Click() {
    // An empty path means there is no image to copy, and the handler ends without asking for a
    // name.
    const QString source = ScanDocuments::imagePath(FileName);
    if (source.isEmpty())
        return;
    const QString chosen =
        Prompt::current().saveFile(QStringLiteral("另存为"), FileName, QStringLiteral("*.jpg (*.jpg)"));
    if (chosen.isEmpty())
        return;
    // The ending is added to whatever was chosen, "a" becoming "a.jpg", so the overwrite question
    // must test this final name.
    const QString target = chosen + QStringLiteral(".jpg");
    if (QFileInfo::exists(target) &&
        !Prompt::current().question(QStringLiteral("文件已经存在，要覆盖它吗?"), QStringLiteral("提示")))
        return;
    // Written beside the target and put in its place only when complete, so a failing
    // copy leaves an old file as it was.
    QFile in(source);
    QSaveFile out(target);
    // The || chain stops at the first failure, so commit() is reached only when both files opened
    // and the bytes written equal the source's size; a short read or write thus never replaces the
    // target.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() ||
        !out.commit()) {
        // An error of the source is reported first, otherwise that of the target.
        const QString error = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        out.cancelWriting();
        Prompt::current().message(error, {}, Prompt::Icon::Error);
    }
}
