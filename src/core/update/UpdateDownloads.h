#pragma once
// The main window's update entries: the status button SpeedButton3 (its caption and
// "tag" property show the state of the program update), the menu entry
// 更新软件主程序 and the toolbar button fenlock, the start-up timer's update steps and
// the flag file data/DownLoadOK.ini.
class QPushButton;
class QString;

namespace UpdateDownloads {
// What the update entries need of the main window, which implements it and hands itself
// in when it runs them.
class MainWindow {
public:
    // The status button SpeedButton3.
    virtual QPushButton* updateStatusButton() = 0;
    // 自动更新 of the settings.
    virtual bool autoUpdate() const = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;

protected:
    ~MainWindow() = default;
};

// The check, download and unpack of the main program's update package; the template
// download window, registered as TUpdateReport, offers it and is reached by that name.
class PackageCheck {
public:
    virtual void checkPackage() = 0;

protected:
    ~PackageCheck() = default;
};

// Writes data/DownLoadOK.ini ("更新时间：" and today, CR LF) unless it exists.
void WriteDownLoadOK();
// SpeedButton3: with tag 1 the update program completes the update (the flag file
// is deleted, the main window closes); with tag 0 the package is checked and
// downloaded (PackageCheck, TUpdateReport.FlatButton4Click).
void SpeedButton3Click(MainWindow& f);
// 更新软件主程序 and the toolbar button fenlock: starts the update program and
// closes the main window.
void N21Click(MainWindow& f);
// The start-up timer's update steps: a downloaded update shows on the button with
// tag 1; with 自动更新 on and a connection, the button's click runs.
void Timer1UpdateSteps(MainWindow& f);
// Starts the update program of the program folder, detached, without arguments.
// False (after a message) when it cannot be started.
bool startUpdater();
} // namespace UpdateDownloads
