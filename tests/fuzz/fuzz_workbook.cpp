// The Excel import's reading of a workbook: the file opened, its sheet names listed, its first
// and last sheets read as tables, and each row's cells converted as the import converts them
// for a column of every kind (a row whose first cell is empty is skipped, as the import skips it).
#include "FuzzSupport.h"

#include "core/database/ImportValues.h"
#include "core/database/XlsWorkbook.h"
#include "platform/Clock.h"

#include <QFile>
#include <cstdlib>

namespace {
// The import's columns go no further than the widest target table's.
constexpr int kColumns = 40;

void convertRow(const XlsWorkbook::Sheet& sheet, int row) {
    using ColumnTypes::Kind;
    static const ImportValues::Column kinds[] = {{QStringLiteral("文本"), Kind::Text, 20},
                                                 {QStringLiteral("数字"), Kind::Number, 0},
                                                 {QStringLiteral("标志"), Kind::Flag, 0},
                                                 {QStringLiteral("日期"), Kind::Date, 0}};
    for (int c = 0; c < std::min<int>(kColumns, int(sheet.columns.size())); ++c) {
        const QVariant cell = sheet.value(row, c);
        if (ImportValues::isEmpty(cell))
            continue;
        for (const ImportValues::Column& column : kinds) {
            QVariant value;
            QString error;
            const bool taken = ImportValues::convert(cell, column, value, error);
            if (taken != error.isEmpty())
                std::abort(); // a refusal without its message, or a message with a value taken
            // A day number comes in as a canonical date, four-digit year and all.
            const bool dayNumber = cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::LongLong;
            if (taken && column.kind == ColumnTypes::Kind::Date && dayNumber &&
                Clock::canonicalText(value.toString()) != value.toString())
                std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = Fuzz::scratchFolder() + QStringLiteral("/workbook.xls");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(Fuzz::bytes(data, size));
    }
    XlsWorkbook workbook;
    if (!workbook.open(path))
        return 0;
    const QStringList names = workbook.sheetNames();
    if (names.isEmpty())
        return 0; // the import refuses a workbook without a sheet of rows
    for (qsizetype i : {qsizetype(0), names.size() - 1}) {
        XlsWorkbook::Sheet sheet;
        if (!workbook.readSheet(names[i], sheet))
            continue;
        for (int r = 0; r < sheet.rowCount; ++r)
            if (!ImportValues::isEmpty(sheet.value(r, 0)))
                convertRow(sheet, r);
        if (names.size() == 1)
            break;
    }
    return 0;
}
