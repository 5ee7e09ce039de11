#pragma once

// Wakes the framework's loop when a descriptor has input. The loop sleeps
// in the display driver, which knows nothing of our socket; a thread waits
// on the socket instead and wakes the loop, which then reads the socket
// itself and calls Rearm. The thread touches nothing but the descriptor.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class DescriptorWatcher {
public:
    // `wake` is called on the watching thread.
    DescriptorWatcher(int fd, std::function<void()> wake);
    ~DescriptorWatcher();
    DescriptorWatcher(const DescriptorWatcher&) = delete;
    DescriptorWatcher& operator=(const DescriptorWatcher&) = delete;

    // The loop has read what there was: watch again.
    void Rearm();

private:
    void Watch();

    int m_fd;
    std::function<void()> m_wake;
    int m_stopPipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::condition_variable m_armed;
    bool m_waiting = true;  // the thread watches the descriptor
    bool m_stopping = false;
    std::thread m_thread;
};
