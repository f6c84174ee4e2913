#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// A listener on 127.0.0.1 that queues one connection and accepts only when told: while its
// queue is full, a further connect is never answered and stays pending.
class QueueingListener {
public:
    QueueingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_fd, 0) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || ::fcntl(m_fd, F_SETFL, O_NONBLOCK) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~QueueingListener()
    {
        for (int fd : m_accepted)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QueueingListener(const QueueingListener&) = delete;
    QueueingListener& operator=(const QueueingListener&) = delete;

    // Takes the queued connection, if there is one.
    bool acceptOne()
    {
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd >= 0)
            m_accepted.push_back(fd);
        return fd >= 0;
    }
    // What has arrived on the connections taken so far.
    QByteArray received() const
    {
        QByteArray bytes;
        for (int fd : m_accepted) {
            char buffer[512];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                bytes.append(buffer, n);
        }
        return bytes;
    }

    uint16_t port = 0;

private:
    int m_fd = -1;
    std::vector<int> m_accepted;
};
