// A grid's layout restored from data/dbgirdset.ini, fitted to the grid's width, and saved again
// as a window does on show and close.
#include "FuzzSupport.h"

#include "platform/ProgramFolder.h"
#include "platform/grid/DBGridEh.h"
#include "platform/grid/GridLayoutFile.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::ensureApplication();
    ProgramFolder::set(Fuzz::scratchFolder());
    QDir().mkpath(Fuzz::scratchFolder() + QStringLiteral("/data"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile f(GridLayoutFile::defaultPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(Fuzz::bytes(data, size));
    }
    // The purchase list's grid as designed: five columns, the last one hidden, fitted to its width.
    DBGridEh grid;
    grid.setObjectName(QStringLiteral("DBGrideh1"));
    std::vector<GridColumn> columns;
    for (const char* f : {"单号", "日期", "商名", "本次总额", "运费"})
        columns.push_back(GridColumn::make(QString::fromUtf8(f), 80));
    columns.back().visible = false;
    grid.setColumns(columns);
    grid.resize(600, 300);
    grid.setAutoFitColWidths(true);
    grid.restoreLayout(QStringLiteral("Jinhuodan1"));
    const QHeaderView* header = grid.view()->horizontalHeader();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (header->sectionSize(c) < 0)
            std::abort();
    grid.saveLayout(QStringLiteral("Jinhuodan1"));
    return 0;
}
