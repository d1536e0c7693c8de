#pragma once
// The update program's one window (fenlock). At its show it closes the running main
// program, then finishes a pending swap of the main executable, repairs a folder
// without one from the local package, or waits for the user: "开始更新" checks,
// downloads, verifies and unpacks the package from the server; "启动软件" starts the
// main program, after unpacking the local package again when the main executable is
// missing or the downloaded package did not unpack. The executable is replaced only while no main program holds its lock;
// data/UpdateOK.ini is written only after a successful swap.
#include "platform/TForm.h"
#include "updater/ExecutableSwap.h"

#include <QUrl>

class HttpTransfer;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class WindowCloseRequests;

class Tform1 : public TForm {
    Q_OBJECT
public:
    Tform1();
    ~Tform1() override;

    QComboBox* ComboBox1; // 下载地址：
    QProgressBar* ProgressBar1;
    QListWidget* ListBox1; // progress lines
    QLabel* Label1;        // 文件大小：
    QLabel* Label2;        // 已下载：
    QLabel* Label3;        // Tips：更新不会丢失数据。
    QLabel* Label4;        // the unpacker needed
    QPushButton* Button1;  // 开始更新
    QPushButton* Button2;  // 启动软件
    QPushButton* Button3;  // 关    闭
    QLabel* Panel1;        // 更新调整中....请稍候... (covers the window)
    QTimer* Timer1;        // 15 s: enables 开始更新 again
    QTimer* Timer2;        // 500 ms: swap retries
    HttpTransfer* IdHTTP1;

    // Runs the show step and shows the window unless the show step ended the program;
    // false when it did.
    bool start();

    void FormShow() override;
    void FormClose() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Timer1Timer();
    void Timer2Timer();

    qint64 GetServerFileSize(const QUrl& url);
    static qint64 GetFileSizeEX(const QString& fileName);
    // Unpacks archive; the new main executable lands in the staging folder.
    bool Jieya(const QString& archive);
    // Writes data/UpdateOK.ini ("更新时间：" and the time of day) unless it exists.
    void WriteUpdateOK();

    // The main executable's path (the setting MainExeName, a bare file name).
    QString mainExe() const { return m_mainExe; }
    // Whether the window has closed (the program ends).
    bool finished() const { return m_finished; }
    int tries() const { return m_tries; }
    qint64 serverSize() const { return m_serverSize; }

    static constexpr int kMaxTries = 100;
    static constexpr qint64 kMissingSize = 22;
    // How long the show step waits for the running programs' answers to its close
    // requests: a program that answers does so at once; one that is hung is left to the
    // retries, so the window shows on time all the same.
    static constexpr int kShowWaitMs = 300;

private:
    void addLine(const QString& text);
    void sendCloseRequests();
    bool verifyLocalPackage();
    bool unpackLocalPackage();
    void finish();
    QString m_mainExe;
    QStringList m_closeTitles;
    QString m_publicKey;
    QString m_unpacker;
    qint64 m_serverSize = 0;
    int m_tries = 0;
    bool m_finished = false;
    bool m_unpackFailed = false; // the downloaded package did not unpack: "启动软件" tries again
    WindowCloseRequests* m_closeRequests;
    ExecutableSwap::Result m_lastSwap = ExecutableSwap::Result::Failed; // of the last retry
};
