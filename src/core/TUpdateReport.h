#pragma once
// The template download window "更新报表单据文件": downloads every report template
// and, when it is not the current one, the update program; its FlatButton4Click
// checks, downloads and unpacks the main program's update package. The schema
// upgrade and the main window's update button run its routines without showing it.
//
// Every download is checked before it is put in place: a template must read as a
// report template; the update package and the update program must carry a valid
// Ed25519 signature (the server file + ".sig") by the key of the settings. A file
// that fails its check is deleted and counts as a failed download.
#include "core/update/UpdateDownloads.h"
#include "platform/TForm.h"

#include <QUrl>

class HttpTransfer;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TUpdateReport : public TForm, public UpdateDownloads::PackageCheck {
    Q_OBJECT
public:
    TUpdateReport();

    QLabel* Panel1;
    QPlainTextEdit* Memo1;
    QPushButton* FlatButton1; // 开始自动下载
    QPushButton* FlatButton2; // 手动下载官方文件包
    QPushButton* FlatButton4; // 更新主程序
    QPushButton* FlatButton3; // 关  闭
    HttpTransfer* IdHTTP1;

    void FormShow() override;
    void FormClose() override;
    void FlatButton1Click();
    void FlatButton2Click();
    void FlatButton3Click();
    void FlatButton4Click();
    void checkPackage() override { FlatButton4Click(); }

    // How a download is checked before it is put in place.
    enum class Check { Template, Signature };
    // Downloads url into the program folder's folder (empty: the folder itself) as
    // baseName + ext, through baseName + ".part"; memo lines tell the progress. A
    // signed file keeps its signature beside it (final name + ".sig").
    bool DownloadMyFile(const QUrl& url, const QString& baseName, const QString& folder, const QString& ext,
                        Check check);
    // A template into localPath (the schema upgrade's download), checked the same way.
    bool DownloadFile(const QUrl& url, const QString& localPath);
    // The Content-Length of a HEAD request; 0 when it fails.
    qint64 GetFileSize(const QUrl& url);
    // The size of a local file; -1 when it does not exist.
    static qint64 GetFileSizeEX(const QString& fileName);
    // Unpacks the update package; the new main executable lands in target.
    bool Jieya(const QString& archive, const QString& target);

    // Sizes of the server's update package at or below which the server counts as
    // unreachable.
    static constexpr qint64 kMinPackageSize = 77776;

private:
    void addLine(const QString& text);
    bool checkSignature(const QUrl& url, const QString& path, QByteArray* signature);
    bool m_busy = false;
};
