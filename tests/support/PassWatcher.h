#pragma once
// A window behind a long operation's dialog that watches the event passes the work makes:
// it counts its paints (asking for another after each, so that every pass paints it once),
// notes at each paint whether the dialog was up and the modal widget (input reaches no
// other window) and whether a timer started with it had run, and runs atPaint. On a
// connection, the SQL function passes() answers the paints so far, so that each row a
// statement writes notes which pass it came after.
#include "platform/Progress.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <sqlite3.h>

class PassWatcher : public QWidget {
public:
    explicit PassWatcher(db::Connection& c) {
        resize(200, 100);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
        sqlite3_create_function(
            c.handle(), "passes", 0, SQLITE_UTF8, this,
            [](sqlite3_context* ctx, int, sqlite3_value**) {
                sqlite3_result_int(ctx, static_cast<PassWatcher*>(sqlite3_user_data(ctx))->paints);
            },
            nullptr, nullptr);
    }

    int paints = 0;
    int fired = 0;
    bool blockedAtEveryPaint = true; // from the first paint with the dialog up
    bool timerRanDuringWork = false;
    QTimer timer;
    std::function<void()> atPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!Progress::running())
            return;
        ++paints;
        const QProgressDialog* d = Progress::dialog();
        blockedAtEveryPaint = blockedAtEveryPaint && d && d->isVisible() && QApplication::activeModalWidget() == d;
        timerRanDuringWork = timerRanDuringWork || fired > 0;
        if (atPaint)
            atPaint();
        update();
    }
};
