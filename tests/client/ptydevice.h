#pragma once
// A pseudo-terminal standing in for the pole display: the client writes to
// its device end, the test reads what came through at the other end.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

class PtyDevice {
public:
    PtyDevice()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_device = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~PtyDevice()
    {
        if (m_master >= 0)
            close(m_master);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    bool ok() const { return !m_device.isEmpty(); }
    QString device() const { return m_device; }

    // Everything that arrived until nothing more came for quietMs.
    QByteArray Read(int quietMs = 150)
    {
        QByteArray out;
        for (;;) {
            pollfd p { m_master, POLLIN, 0 };
            if (poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
                break;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, int(n));
        }
        return out;
    }

private:
    int m_master = -1;
    QString m_device;
};
