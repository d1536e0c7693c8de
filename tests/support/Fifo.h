#pragma once
// A FIFO standing in for the receipt printer's port: made at path with its read end open
// (so the port can be opened for writing), read back without waiting.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class Fifo {
public:
    explicit Fifo(const QString& path) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(m_fd, 0);
    }
    ~Fifo() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    // Everything written so far.
    QByteArray readAll() {
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(m_fd, buf, sizeof buf)) > 0;)
            out.append(buf, n);
        return out;
    }

private:
    int m_fd = -1;
};
