#pragma once
// A report template of one text line, "[品名]/[单价]" and the like, for tests of the
// windows that fill a template's variables.
#include <QByteArray>
#include <QFile>
#include <QString>

// The template's XML.
inline QByteArray oneLineTemplate(const QString& text) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.7">
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="50">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="300">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="300" Height="20" Text="%1"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(text)
        .toUtf8();
}

// Writes it to path; false when the file cannot be written.
inline bool writeOneLineTemplate(const QString& path, const QString& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(oneLineTemplate(text)) > 0;
}
