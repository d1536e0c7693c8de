// The files a report writes under a name the user gives (a PDF exported from the preview or
// saved, a print to a PDF file, an RTF document) are written beside that name and take it only
// once every byte of them is on disk. A disk that fills midway leaves the file that had the
// name as it was and no part of the new one, and the preview says it could not write the
// file; the parts that exports killed midway left in a folder go at the next export there,
// but never one that a running export still writes.
#include "platform/report/Report.h"
#include "support/PromptFixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace report;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The text pdftotext reads from a PDF; empty when it reads none (a file cut short).
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The disk fills once a file this process writes holds bytes: a write beyond fails (EFBIG,
// its signal ignored), as on a full disk, while this lives.
class DiskFullAt {
public:
    explicit DiskFullAt(qint64 bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit bound = m_before;
        bound.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &bound);
    }
    ~DiskFullAt() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    DiskFullAt(const DiskFullAt&) = delete;
    DiskFullAt& operator=(const DiskFullAt&) = delete;

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

// The fixture's prompt in its place while it lives, which also acts in the dialogs it runs:
// onExec is handed each dialog before it is answered (a click on a preview's toolbar, a file
// named in the print dialog). At its end every call matched its script.
class ActingPrompt : public ScriptedPrompt {
public:
    using Act = std::function<void(QDialog& dialog, const QString& what)>;
    explicit ActingPrompt(Act onExec = {}) : m_onExec(std::move(onExec)), m_replaced(Prompt::install(this)) {}
    ~ActingPrompt() override {
        Prompt::install(m_replaced);
        EXPECT_TRUE(unexpected().isEmpty()) << unexpected().join(u'\n').toStdString();
        EXPECT_EQ(remaining(), 0) << "scripted prompt steps left unused";
    }
    int exec(QDialog& dialog, const QString& what) override {
        if (m_onExec)
            m_onExec(dialog, what);
        return ScriptedPrompt::exec(dialog, what);
    }

private:
    Act m_onExec;
    Prompt* m_replaced;
};

// A click on the preview's toolbar action named action.
ActingPrompt::Act click(const QString& action) {
    return [action](QDialog& dialog, const QString& what) {
        if (what == u"预览")
            for (QAction* a : dialog.findChildren<QAction*>())
                if (a->text() == action)
                    a->trigger();
    };
}

class ReportFilesTest : public PromptFixture {
protected:
    void SetUp() override {
        PromptFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // 300 rows of Chinese text: a PDF of some hundred KB with its font.
        ASSERT_TRUE(report.loadFromXml(QByteArrayLiteral(
            R"(<TfrxReport><TfrxReportPage PaperWidth="100" PaperHeight="100"><TfrxMasterData Name="M" Height="8" )"
            R"(RowCount="300"><TfrxMemoView Width="300" Height="8" Text="第[Line#]行 矿泉水 面包"/></TfrxMasterData>)"
            R"(</TfrxReportPage></TfrxReport>)")));
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    Report report;
};

} // namespace

// Each way a report writes a file, first whole, then with the disk full partway: the file
// written before stays byte for byte and nothing else is left in its folder. The preview's
// exports and a print to a file from a print dialog say so with the message of a file that
// cannot be written, a save and a print on a given printer by their result.
TEST_F(ReportFilesTest, AFileCutByAFullDiskLeavesTheFileBefore) {
    // Writes path one way; full: the disk fills on the way, and the message is expected.
    using Write = std::function<bool(Report&, const QString& path, bool full)>;
    auto unwritten = [](ScriptedPrompt& p, const QString& path, bool full) {
        if (full)
            p.expectMessage(QStringLiteral("无法写入文件：") + path);
    };
    auto fromPreview = [&](const char* action, const char* title) -> Write {
        return [=](Report& r, const QString& path, bool full) {
            ActingPrompt p(click(QString::fromUtf8(action)));
            p.answerSaveFile(path, QString::fromUtf8(title));
            unwritten(p, path, full);
            p.answerExec(QDialog::Rejected, QStringLiteral("预览"));
            r.preview();
            return p.messages().isEmpty();
        };
    };
    struct Way {
        const char* name;
        const char* file;
        Write write;
    };
    const Way ways[] = {
        {"导出PDF", "报表.pdf", fromPreview("导出PDF", "导出PDF文档")},
        {"savePdf", "报表.pdf", [](Report& r, const QString& path, bool) { return r.savePdf(path); }},
        {"a print to a file from the print dialog", "打印.pdf",
         [&](Report& r, const QString& path, bool full) {
             ActingPrompt p([&](QDialog& dialog, const QString& what) {
                 if (what == u"打印")
                     static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(path);
             });
             p.answerExec(QDialog::Accepted, QStringLiteral("打印"));
             unwritten(p, path, full);
             return r.print(Report::PrintDialog::Always);
         }},
        {"a print to a file", "打印.pdf",
         [](Report& r, const QString& path, bool) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFileName(path);
             return r.print(printer) && printer.outputFileName() == path;
         }},
        {"导出RTF", "报表.doc", fromPreview("导出RTF", "导出RTF文档")},
        {"exportRtf", "报表.doc",
         [&](Report& r, const QString& path, bool full) {
             ActingPrompt p;
             p.answerSaveFile(path, QStringLiteral("导出RTF文档"));
             unwritten(p, path, full);
             return r.exportRtf(QStringLiteral("报表.doc"));
         }},
        {"saveRtf", "报表.doc", [](Report& r, const QString& path, bool) { return r.saveRtf(path); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString path = file(QString::fromUtf8(way.file));
        ASSERT_TRUE(way.write(report, path, false));
        const QByteArray whole = readAll(path);
        ASSERT_GT(whole.size(), 16384);
        EXPECT_EQ(files(), QStringList{QFileInfo(path).fileName()});
        if (path.endsWith(u".pdf")) {
            EXPECT_TRUE(pdfText(path).contains(QStringLiteral("第300行")));
        }

        const QByteArray before("the file before");
        write(path, before);
        {
            DiskFullAt full(whole.size() / 2);
            EXPECT_FALSE(way.write(report, path, true));
        }
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(files(), QStringList{QFileInfo(path).fileName()});
        QFile::remove(path);
    }
}

// What exports killed midway left in the folder goes at the next export there: a hidden
// ".<name>.part" of any name that begins as a PDF does, or holds nothing yet. A part that a
// running export holds stays (its lock, here taken as another program's export takes it),
// until it is free; so do a hidden ".part" that holds no PDF and the folder's other files.
TEST_F(ReportFilesTest, PartsLeftByKilledExportsGoAtTheNextExport) {
    write(file(QStringLiteral(".销售单XS0001.pdf.part")), "%PDF-1.4\n%\xE2\xE3\n1 0 obj");
    write(file(QStringLiteral(".报表.pdf.part")), {});
    write(file(QStringLiteral(".held.pdf.part")), "%PDF-1.4\n");
    write(file(QStringLiteral(".notes.part")), "not a PDF");
    write(file(QStringLiteral("shown.pdf.part")), "%PDF-1.4\n");
    write(file(QStringLiteral("报表.pdf")), "before");
    const int held = ::open(QFile::encodeName(file(QStringLiteral(".held.pdf.part"))).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(report.savePdf(file(QStringLiteral("报表.pdf"))));
    const QStringList kept = {QStringLiteral(".notes.part"), QStringLiteral("shown.pdf.part"),
                              QStringLiteral("报表.pdf")};
    QStringList left = files();
    left.sort();
    QStringList expected = kept + QStringList{QStringLiteral(".held.pdf.part")};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(readAll(file(QStringLiteral("报表.pdf"))).startsWith("%PDF-"));

    ::close(held);
    ASSERT_TRUE(report.savePdf(file(QStringLiteral("报表.pdf"))));
    left = files();
    left.sort();
    expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}
