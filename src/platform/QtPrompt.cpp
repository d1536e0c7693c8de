#include "platform/QtPrompt.h"

#include "platform/ScreenRefresh.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

namespace {
QWidget* owner() {
    return QApplication::activeWindow();
}

QString titleOr(const QString& title) {
    return title.isEmpty() ? QApplication::applicationName() : title;
}

QMessageBox::Icon boxIcon(Prompt::Icon icon) {
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box narrower than its title has the title cut by the window manager ("小…统"): the box
// is made at least as wide as the title drawn in a bold font, its icon and buttons beside it.
void fitTitle(QMessageBox& box) {
    const QString shown = box.windowTitle();
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int titleBarRoom = 4 * metrics.height() + 40;
    const int width = metrics.horizontalAdvance(shown) + titleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Qt's file chooser opens narrow and cuts its size, type and date columns ("Ex…表格",
// "2026/1… 15:53"): it opens wider (within the smallest screen), those columns always fit
// what they show and the name takes the rest. The first chosen path, or empty when the
// chooser was cancelled.
QString runFileDialog(QFileDialog& d) {
    if (const QScreen* screen = owner() ? owner()->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() - QSize(40, 80);
        d.resize(d.sizeHint().expandedTo(QSize(760, 460)).boundedTo(room));
    }
    if (auto* view = d.findChild<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    const Prompt::Waiting waiting;
    const bool chosen = d.exec() == QDialog::Accepted;
    ScreenRefresh::afterClosing(d); // the file's reading or writing may be long
    return chosen ? d.selectedFiles().value(0) : QString();
}

int runBox(const QString& text, const QString& title, Prompt::Icon icon, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton) {
    QMessageBox box(boxIcon(icon), titleOr(title), text, buttons, owner());
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    fitTitle(box);
    const Prompt::Waiting waiting;
    const int answer = box.exec();
    // What the answer starts may be long: the box does not stay drawn meanwhile.
    ScreenRefresh::afterClosing(box);
    return answer;
}
} // namespace

void QtPrompt::message(const QString& text, const QString& title, Icon icon) {
    runBox(text, title, icon, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompt::question(const QString& text, const QString& title, Icon icon) {
    return runBox(text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool QtPrompt::okCancel(const QString& text, const QString& title, Icon icon) {
    return runBox(text, title, icon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

Prompt::Answer QtPrompt::questionCancel(const QString& text, const QString& title, Icon icon) {
    switch (runBox(text, title, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                   QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtPrompt::input(const QString& title, const QString& label, const QString& def) {
    bool ok = false;
    const Waiting waiting;
    const QString value = QInputDialog::getText(owner(), titleOr(title), label, QLineEdit::Normal, def, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString QtPrompt::openFile(const QString& title, const QString& dir, const QString& filter) {
    QFileDialog d(owner(), titleOr(title), dir, filter);
    d.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(d);
}

QString QtPrompt::saveFile(const QString& title, const QString& proposedPath, const QString& filter) {
    QFileDialog d(owner(), titleOr(title), proposedPath, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    return runFileDialog(d);
}

QString QtPrompt::saveFileAs(const QString& title, const QString& proposedPath, const QString& filter,
                             int& filterIndex) {
    const QStringList filters = filter.split(QStringLiteral(";;"));
    QFileDialog d(owner(), titleOr(title), proposedPath, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    if (const QString selected = filters.value(filterIndex - 1); !selected.isEmpty())
        d.selectNameFilter(selected);
    const QString path = runFileDialog(d);
    const qsizetype chosen = filters.indexOf(d.selectedNameFilter());
    if (!path.isEmpty() && chosen >= 0)
        filterIndex = int(chosen) + 1;
    return path;
}

QString QtPrompt::chooseFolder(const QString& title, const QString& dir) {
    QFileDialog d(owner(), titleOr(title), dir);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(d);
}

int QtPrompt::exec(QDialog& dialog, const QString& /*what*/) {
    const Waiting waiting;
    const int result = dialog.exec();
    ScreenRefresh::afterClosing(dialog); // printing after a print dialog may be long
    return result;
}
