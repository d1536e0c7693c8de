/*
 * Adds to ListWindow what scanned documents need: notes edited in the grid, a viewer for the image
 * and a deletion that also covers the image file. The design tells the base class which columns,
 * loads and rights to use. Notes wraps the list's query ADOQuery1 and is the grid's data source,
 * while the handlers read the current row from ADOQuery1 itself. Image paths and file deletion go
 * through ScanDocuments, since the table holds only file names.
 */
#include "money/TSaoMiaoForm.h"

#include "core/LoginState.h"
#include "core/RightsTree.h"
#include "core/database/ColumnTypes.h"
#include "money/ScanDocuments.h"
#include "money/TAdd_Saomiao.h"
#include "money/TLookSaomiao.h"
#include "platform/Forms.h"
#include "platform/ImageView.h"
#include "platform/Prompt.h"
#include "platform/db/Query.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/EditableQuerySource.h"

#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kTable = QStringLiteral("单据扫描记录表");

ListWindow::Design design() {
    ListWindow::Design d;
    d.table = kTable;
    d.title = QStringLiteral("单据扫描记录");
    d.printTitle = QStringLiteral("单 据 扫 描 记 录");
    d.openLogText = QStringLiteral("显示单据扫描记录");
    const std::pair<const char*, int> columns[] = {{"编号", 50},  {"类别", 100},   {"单号", 100},
                                                   {"备注", 200}, {"文件名", 140}, {"时间", 130}};
    for (const auto& [field, width] : columns) {
        GridColumn c = GridColumn::make(QString::fromUtf8(field), width);
        c.readOnly = c.fieldName != QStringLiteral("备注");
        d.columns.push_back(c);
    }
    d.loads = {{QStringLiteral("FlatButton7"), QStringLiteral("所有数据"), ListWindow::Range::All, QString()},
               {QStringLiteral("FlatButton6"), QStringLiteral("本月数据"), ListWindow::Range::Month, QString()}};
    d.initialLoad = 0;
    d.searchColumns = {QStringLiteral("编号"), QStringLiteral("类别"), QStringLiteral("单号"), QStringLiteral("备注"),
                       QStringLiteral("时间")};
    d.keyColumn = QStringLiteral("编号");
    // Custom, because a deletion also concerns the image file; deleteCurrent does the work.
    d.deletion = ListWindow::Deletion::Custom;
    d.deleteRight = RightsTree::ScanAdmin;
    return d;
}

} // namespace

TSaoMiaoForm::TSaoMiaoForm() : ListWindow(design()) {
    setObjectName(QStringLiteral("SaoMiaoForm"));
    resize(860, 560);
    ToolButton3->setEnabled(true);
    // The index is the position in the design's loads: 0 is 所有数据 and 1 is 本月数据. Reordering the
    // loads would swap the two members.
    FlatButton7 = loadButton(0);
    FlatButton6 = loadButton(1);
    FlatButton1 = addButton("FlatButton1", QStringLiteral("查看扫描原件"), [this] { FlatButton1Click(); });
    // No footer row; the notes are typed into the grid and written as they are left.
    DBGrideh1->clearFooters();
    // Rows are written back by their 编号. The list of editable fields stays empty until FormShow,
    // which reads the column kinds from the database.
    Notes = new EditableQuerySource(ADOQuery1, kTable, QStringLiteral("编号"), {}, this);
    DBGrideh1->setDataSource(Notes);
    DBGrideh1->setReadOnly(false);
    DBGrideh1->setDoubleClickEdits(false);
}

// The field kinds are set before the base class shows the list, so 备注 is already known as the
// editable field by then.
void TSaoMiaoForm::FormShow() {
    Notes->setFields(ColumnTypes::fieldKinds(main().connection(), kTable, {QStringLiteral("备注")}));
    ListWindow::FormShow();
}

void TSaoMiaoForm::ToolButton3Click() {
    Forms::get<TAdd_Saomiao>()->open();
}

// The steps are handed over as lambdas that hold id and file by reference, so they may run only
// until this method returns. file carries the result of write over to committed.
void TSaoMiaoForm::deleteCurrent() {
    if (!hasCurrentRow())
        return;
    const QVariant id = ADOQuery1->value(QStringLiteral("编号"));
    QString file; // the image to delete once the row is gone
    Operation op;
    op.right = listDesign().deleteRight;
    op.ask = [&] {
        return Prompt::current().question(listDesign().deleteQuestion, QStringLiteral("提示"), Prompt::Icon::Question);
    };
    op.write = [&](db::Query& q, QString&) {
        // The name has to be read before the DELETE, as it is gone with the row afterwards.
        q.Open(QStringLiteral("SELECT 文件名 FROM 单据扫描记录表 WHERE 编号 = :id"), {{"id", id}});
        const QString name = q.IsEmpty() ? QString() : q.asString(QStringLiteral("文件名"));
        // Deleted before the count, so the row does not count itself. If two rows name one image,
        // the first deletion counts 1 and keeps the file; the second counts 0 and lets it go.
        q.ExecSQL(QStringLiteral("DELETE FROM 单据扫描记录表 WHERE 编号 = :id"), {{"id", id}});
        // An image another row still names stays.
        q.Open(QStringLiteral("SELECT count(*) FROM 单据扫描记录表 WHERE 文件名 = :name"), {{"name", name}});
        // Set by every run of the writes: the one that commits decides.
        file = !name.isEmpty() && q.value(0, 0).toLongLong() == 0 ? name : QString();
        q.Close();
        return true;
    };
    op.log = [&] { return QStringLiteral("删除扫描记录，编号：") + id.toString(); };
    op.reload = Reload::KeepRow;
    // Deleting a file can't be rolled back, so it waits for the commit. file is empty when there
    // is no image to delete.
    op.committed = [&] { ScanDocuments::deleteImage(file); };
    op.done = QStringLiteral("操作完毕!");
    runOperation(op);
}

void TSaoMiaoForm::FlatButton1Click() {
    if (!hasCurrentRow())
        return;
    const QString name = ADOQuery1->asString(QStringLiteral("文件名"));
    const QString path = ScanDocuments::imagePath(name);
    // A row can outlive its file, so the disk is checked at each view; isFile also turns down a
    // folder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Prompt::current().message(QStringLiteral("文件不存在!"));
        return;
    }
    auto* viewer = Forms::get<TLookSaomiao>();
    viewer->FileName = name;
    QString error;
    // Loaded before the viewer is opened, so an unreadable image brings up its error text and no
    // window.
    if (!viewer->ImageEnView1->loadFile(path, &error)) {
        Prompt::current().message(error, {}, Prompt::Icon::Error);
        return;
    }
    viewer->open();
}
