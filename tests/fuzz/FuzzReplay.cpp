// The replay program of a fuzz target: feeds every file of the folders (or the files) it is given to
// the target's entry point, in name order, and fails when a folder holds no input. A crash, a
// sanitizer report or a hang fails the test that runs it. A file whose name ends in .gen stands
// for an input too large to keep: it is fed as generated (generated()).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input a .gen file stands for: its bytes, each "{{repeat N}}TEXT{{end}}" written out as
// TEXT N times, "{{i}}" in it counting from 0.
QByteArray generated(const QByteArray& recipe) {
    const QByteArray open("{{repeat "), close("}}"), end("{{end}}");
    QByteArray out;
    qsizetype at = 0;
    for (qsizetype start; (start = recipe.indexOf(open, at)) >= 0;) {
        const qsizetype count = start + open.size();
        const qsizetype body = recipe.indexOf(close, count) + close.size();
        const qsizetype stop = recipe.indexOf(end, body);
        if (body < close.size() || stop < 0)
            break;
        out += recipe.mid(at, start - at);
        const long long n = recipe.mid(count, body - close.size() - count).trimmed().toLongLong();
        const QByteArray text = recipe.mid(body, stop - body);
        for (long long k = 0; k < n; ++k)
            out += QByteArray(text).replace("{{i}}", QByteArray::number(k));
        at = stop + end.size();
    }
    return out + recipe.mid(at);
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo arg(QString::fromLocal8Bit(argv[i]));
        QStringList files;
        if (arg.isDir()) {
            const QDir dir(arg.filePath());
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                files << dir.filePath(name);
        } else {
            files << arg.filePath();
        }
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray input = path.endsWith(QLatin1String(".gen")) ? generated(f.readAll()) : f.readAll();
            std::fprintf(stderr, "%s (%lld bytes)\n", qPrintable(path), static_cast<long long>(input.size()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
            ++inputs;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}
