#pragma once
// The main window's update entries: the status button SpeedButton3 (its caption and
// "tag" property show the state of the program update), the menu entry
// 更新软件主程序 and the toolbar button fenlock, the start-up timer's update steps and
// the flag file data/DownLoadOK.ini.
class TForm1;
class QString;

namespace UpdateDownloads {
// Writes data/DownLoadOK.ini ("更新时间：" and today, CR LF) unless it exists.
void WriteDownLoadOK();
// SpeedButton3: with tag 1 the update program completes the update (the flag file
// is deleted, the main window closes); with tag 0 the package is checked and
// downloaded (TUpdateReport.FlatButton4Click).
void SpeedButton3Click(TForm1& f);
// 更新软件主程序 and the toolbar button fenlock: starts the update program and
// closes the main window.
void N21Click(TForm1& f);
// The start-up timer's update steps: a downloaded update shows on the button with
// tag 1; with 自动更新 on and a connection, the button's click runs.
void Timer1UpdateSteps(TForm1& f);
// 更新打印报表格式文件: opens the template download window.
void N37Click();
// Supplies the main window's update entries N21 (and the toolbar button fenlock),
// N401 and SpeedButton3; called once when the windows are registered.
void provideCommands();
// Starts the update program of the program folder, detached, without arguments.
// False (after a message) when it cannot be started.
bool startUpdater();
} // namespace UpdateDownloads
