/*
 * Lets the user pick a scanner, scan a page, look at it and save it with its number, kind and
 * note. The buttons share two things: SourceName, set by the device choice and read by the scan,
 * and the work file, written by the scan and consumed by the save. The preview only displays that
 * file; saving reads the disk and not the preview. Closing the window removes whatever is left in
 * the work file.
 */
#include "money/TAdd_Saomiao.h"

#include "core/LoginState.h"
#include "core/RecordFields.h"
#include "money/ScanDocuments.h"
#include "platform/ImageView.h"
#include "platform/Prompt.h"
#include "platform/db/Error.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNoDevice = QStringLiteral("没有发现扫描设备!");

QComboBox* optionBox(QWidget* parent, const char* name) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEditable(true);
    // Text typed by the user is used as it stands but does not join the box's list.
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

void fill(QComboBox* box, const QString& list) {
    QStringList values;
    try {
        values = RecordFields::optionValues(list);
    } catch (const db::Error& e) {
        // A failed read is reported and leaves values empty, so the window still opens and the box
        // can be typed into.
        Prompt::current().message(e.message(), {}, Prompt::Icon::Error);
    }
    box->clear();
    box->addItems(values);
    // value(0) gives an empty text for an empty list, where at(0) would be out of range.
    box->setEditText(values.value(0));
}

} // namespace

TAdd_Saomiao::TAdd_Saomiao() {
    setObjectName(QStringLiteral("Add_Saomiao"));
    setWindowTitle(QStringLiteral("新的扫描"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = optionBox(this, "ComboBox1");
    ComboBox2 = optionBox(this, "ComboBox2");
    ImageEnView1 = new ImageView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    ImageEnView1->setStretch(true);
    FlatButton1 = new QPushButton(QStringLiteral("数据源"), this);
    FlatButton2 = new QPushButton(QStringLiteral("扫描"), this);
    FlatButton3 = new QPushButton(QStringLiteral("保存"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    FlatButton3->setObjectName(QStringLiteral("FlatButton3"));
    connect(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connect(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connect(FlatButton3, &QPushButton::clicked, this, [this] { FlatButton3Click(); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("单号："), Edit1);
    fields->addRow(QStringLiteral("类别："), ComboBox1);
    fields->addRow(QStringLiteral("备注："), ComboBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FlatButton1);
    buttons->addStretch();
    buttons->addWidget(FlatButton2);
    buttons->addWidget(FlatButton3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(ImageEnView1, 1);
    layout->addLayout(buttons);
    resize(460, 520);
}

void TAdd_Saomiao::FormShow() {
    fill(ComboBox1, QStringLiteral("扫描类别设定"));
    fill(ComboBox2, QStringLiteral("扫描备注设定"));
}

void TAdd_Saomiao::FormClose() {
    // After a successful save the file is already gone and this does nothing.
    QFile::remove(ScanDocuments::workFile());
    ImageEnView1->clear();
}

void TAdd_Saomiao::FlatButton1Click() {
    std::vector<Scanner::Device> devices;
    try {
        // An error while listing leaves devices empty and so ends in the same message as finding
        // no scanner.
        devices = Scanner::devices();
    } catch (const Scanner::Error&) {
    }
    if (devices.empty()) {
        Prompt::current().message(kNoDevice);
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("数据源"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("SourceList"));
    for (const Scanner::Device& d : devices) {
        // simplified() removes the gaps an empty vendor or model leaves: no vendor, model "M1" and
        // name "dev0" show as "M1 (dev0)".
        auto* item =
            new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name).simplified(), list);
        // The label is meant for reading; the exact device name is kept beside it because the scan
        // compares it with the names the scanner list returns.
        item->setData(Qt::UserRole, d.name);
        if (d.name == SourceName)
            list->setCurrentItem(item);
    }
    // Nothing is selected when SourceName is empty or its device is absent. The first row is then
    // preset, the same device scanToWorkFile would fall back to.
    if (!list->currentItem())
        list->setCurrentRow(0);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(box);
    // Cancelling keeps the earlier choice.
    if (Prompt::current().exec(dialog, QStringLiteral("数据源")) == QDialog::Accepted && list->currentItem())
        SourceName = list->currentItem()->data(Qt::UserRole).toString();
}

void TAdd_Saomiao::FlatButton2Click() {
    QString detail;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScanDocuments::Outcome outcome = ScanDocuments::scanToWorkFile(SourceName, &detail);
    // Restored before any message is shown, so the user does not answer it under a wait cursor.
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case ScanDocuments::Outcome::NoDevice:
        Prompt::current().message(kNoDevice);
        return;
    case ScanDocuments::Outcome::Failed:
        qWarning("TAdd_Saomiao: scan failed: %s", qPrintable(detail));
        Prompt::current().message(QStringLiteral("扫描出错了"));
        return;
    case ScanDocuments::Outcome::Scanned:
        break;
    }
    // QFileInfo reports size 0 for a missing file too, so both cases stop here before the preview
    // tries to load it.
    if (QFileInfo(ScanDocuments::workFile()).size() == 0) {
        Prompt::current().message(QStringLiteral("文件大小为0，扫描失败了!"));
        return;
    }
    QString error;
    if (!ImageEnView1->loadFile(ScanDocuments::workFile(), &error))
        Prompt::current().message(error, {}, Prompt::Icon::Error);
}

void TAdd_Saomiao::FlatButton3Click() {
    QString name;
    try {
        name = ScanDocuments::saveWorkFile(*LoginState::current(), Edit1->text(), ComboBox1->currentText(),
                                           ComboBox2->currentText());
    } catch (const std::exception& e) {
        Prompt::current().message(QString::fromUtf8(e.what()), {}, Prompt::Icon::Error);
        return;
    }
    // An empty name means there was no work file to save. Since a successful save deletes it,
    // pressing the button twice saves one row and then asks for a new scan.
    if (name.isEmpty()) {
        Prompt::current().message(QStringLiteral("请先扫描单据!"));
        return;
    }
    Prompt::current().message(QStringLiteral("操作成功!"));
}
