#pragma once
// Scanned paper documents: their image files in the folder images under the program
// folder, the work file of a new scan, the names saved scans get, and the scan itself.
#include "platform/Scanner.h"

#include <QDate>
#include <QString>

class LoginState;
namespace db {
class Query;
}

namespace ScanDocuments {

// <program folder>/images and its work file temp.jpg.
QString imagesFolder();
QString workFile();
// The path of a saved scan's file in images; empty when name is not a bare file name
// (a folder part or "..": such a name from the database is never opened or deleted).
QString imagePath(const QString& name);

// "yyyy-m-d-n.jpg": the day without leading zeros, then n.
QString fileName(const QDate& day, qint64 n);
// The name a scan saved on day gets: n starts at the number of rows of 单据扫描记录表 and
// grows until no row of the table and no file in images holds the name, so a name
// freed by a deletion never makes a new row point at another scan's image. Runs on q.
QString freeFileName(db::Query& q, const QDate& day);

// What a scan into the work file came to.
enum class Outcome {
    Scanned,  // the work file holds the new image
    NoDevice, // SANE found no scanner
    Failed,   // opening, setting or reading failed; the work file is as it was
};
// The scan of the new-scan window: the folder images made when missing; the device
// named preferred when SANE offers it, else the first; line art at 100 dpi across and
// down; the area 0, 70, 450, 400 (pixels at that resolution); the image saved as a
// black-and-white JPEG of quality 90 over the work file. detail gets SANE's or the file's error text.
Outcome scanToWorkFile(const QString& preferred, QString* detail = nullptr);
// The settings scanToWorkFile uses.
Scanner::Settings scanSettings();

// Saves the scan in the work file as a new row of 单据扫描记录表 (单号, 类别, 备注 and the
// free file name of today) with its copy of the image, logging "新的扫描", in one
// transaction; then the work file is deleted. Returns the new file name; the empty text
// (and nothing done) when the work file is missing or empty. Throws on failure, with
// neither the row nor the copy left behind.
QString saveWorkFile(LoginState& f, const QString& danhao, const QString& leibie, const QString& beizhu);
// Deletes the image file of a saved scan; a name that is not bare deletes nothing.
void deleteImage(const QString& name);

} // namespace ScanDocuments
