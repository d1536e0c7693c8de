#pragma once
// The grid export behind the windows' "导出" buttons: a save dialog with five
// formats (Excel 97-2003 workbook, text, CSV, HTML page, RTF document); every row
// of the grid, as shown, with the column titles and the footer row.
#include <QByteArray>
#include <QString>

class DBGridEh;
struct GridSheet;

namespace GridExport {

// Filter indexes of the dialog, 1-based.
enum class Format { Xls = 1, Txt, Csv, Htm, Rtf };

// The dialog's filter list, in index order, separated by ";;".
QString dialogFilter();
// The file name extension a format expects ("xls", "txt", ...).
QString extension(Format format);

// The file's bytes; an empty result and the reason in error when the rows do not fit.
QByteArray render(const GridSheet& sheet, Format format, const QString& title, QString* error = nullptr);
// Writes the grid's rows to path; false with the reason in error.
bool writeFile(const DBGridEh& grid, Format format, const QString& path, QString* error = nullptr);

// The whole export: asks for the file (proposing proposedName), writes nothing when
// the dialog is cancelled or the name's extension is not the chosen filter's, else
// writes the file and says "导出操作完毕" (or why it could not be written).
// True when a file was written.
bool exportGrid(const DBGridEh& grid, const QString& proposedName);

} // namespace GridExport
