#pragma once
// A report template of bands that hold many small memos, for the tests and the benchmark of
// bands and pages of many objects. Each band is given as its element with its attributes
// ("TfrxReportTitle Height=\"20\"", "TfrxMasterData Height=\"20\" RowCount=\"5\"") and the
// memos it holds; an empty element puts them on the page itself. The memos read "a0", "a1" ...
// in each band.
#include <QByteArray>
#include <utility>
#include <vector>

inline QByteArray memosTemplate(const std::vector<std::pair<QByteArray, int>>& bands,
                                const QByteArray& pageAttributes = {}) {
    QByteArray out = "<TfrxReport><TfrxReportPage " + pageAttributes + ">";
    for (const auto& [element, memos] : bands) {
        if (!element.isEmpty())
            out += "<" + element + ">";
        for (int i = 0; i < memos; ++i)
            out +=
                R"(<TfrxMemoView Left="8" Top="2" Width="40" Height="16" Text="a)" + QByteArray::number(i) + R"("/>)";
        if (!element.isEmpty())
            out += "</" + element.left(element.indexOf(' ')) + ">";
    }
    return out + "</TfrxReportPage></TfrxReport>";
}
