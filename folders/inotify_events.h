#pragma once
// The events waiting on an inotify descriptor, each handed in turn to each, until none is left.

#include <sys/inotify.h>
#include <unistd.h>

template <class Each>
void ReadEvents(int fd, Each each)
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            each(*event);
        }
    }
}
