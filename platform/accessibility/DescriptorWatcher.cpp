/*
 * One thread per watcher waits until armed, then polls the descriptor together with the read end
 * of a stop pipe, disarms itself and calls wake; the loop calls Rearm once it has read. The
 * destructor sets the stop flag, signals the condition variable and writes one byte to the pipe,
 * so the thread leaves whether it is waiting to be armed or blocked in poll.
 */
#include "platform/accessibility/DescriptorWatcher.h"

#include <poll.h>
#include <unistd.h>

DescriptorWatcher::DescriptorWatcher(int fd, std::function<void()> wake) : m_fd(fd), m_wake(std::move(wake)) {
    // Without a pipe, both ends stay -1 and poll watches only the descriptor.
    if (pipe(m_stopPipe) != 0) m_stopPipe[0] = m_stopPipe[1] = -1;
    m_thread = std::thread(&DescriptorWatcher::Watch, this);
}

DescriptorWatcher::~DescriptorWatcher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_armed.notify_all();
    if (m_stopPipe[1] >= 0) {
        const char stop = 1;
        (void)!write(m_stopPipe[1], &stop, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_stopPipe)
        if (fd >= 0) close(fd);
}

void DescriptorWatcher::Rearm() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting = true;
    }
    m_armed.notify_all();
}

void DescriptorWatcher::Watch() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_armed.wait(lock, [this] { return m_waiting || m_stopping; });
            if (m_stopping) return;
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, loops again without waking.
        if (poll(fds, m_stopPipe[0] >= 0 ? 2 : 1, -1) < 0) continue;
        if (fds[1].revents) return;
        // A closed socket stays readable: one wake, then the loop decides.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Disarming before calling wake means a Rearm that the wake leads to cannot be
            // overwritten by a later reset.
            m_waiting = false;
        }
        m_wake();
    }
}
