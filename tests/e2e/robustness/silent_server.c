/* A display server that never answers: it listens, takes every connection,
 * and then reads and says nothing until it is ended. On standard output it
 * says "listening" once it can be reached, then "accepted" for each
 * connection, so a test knows when its client has started to wait.
 *
 *   silent_server SOCKET_PATH   a Wayland compositor at that path
 *   silent_server --x11 FIRST   an X server :N for the first free N from
 *                               FIRST (the socket Xlib tries first on Linux,
 *                               the abstract @/tmp/.X11-unix/XN); it says
 *                               "display N" before "listening" */
#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

/* A listening socket at `path`, or at the abstract name `path` with
 * `abstract`; -1 with errno when it cannot be. */
static int Listen(const char* path, int abstract) {
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    size_t length = strlen(path);
    if (length + 1 >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(address.sun_path + (abstract ? 1 : 0), path, length);
    /* An abstract name is exactly as long as given: no terminating zero. */
    socklen_t size = abstract ? (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + length)
                              : (socklen_t)sizeof address;
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    if (bind(listener, (struct sockaddr*)&address, size) != 0 || listen(listener, 16) != 0) {
        int saved = errno;
        close(listener);
        errno = saved;
        return -1;
    }
    return listener;
}

/* The first display number from `first` that no X server has: neither its
 * abstract socket nor its socket file nor its lock file. */
static int ListenAsX(int first, int* number) {
    for (int n = first; n < first + 1000; ++n) {
        char path[64];
        snprintf(path, sizeof path, "/tmp/.X%d-lock", n);
        if (access(path, F_OK) == 0) continue;
        snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", n);
        if (access(path, F_OK) == 0) continue;
        int listener = Listen(path, 1);
        if (listener >= 0) {
            *number = n;
            return listener;
        }
        if (errno != EADDRINUSE) return -1;
    }
    errno = EADDRINUSE;
    return -1;
}

int main(int argc, char** argv) {
    int listener;
    if (argc == 3 && strcmp(argv[1], "--x11") == 0) {
        int number = 0;
        listener = ListenAsX(atoi(argv[2]), &number);
        if (listener >= 0) printf("display %d\n", number);
    } else if (argc == 2 && argv[1][0] != '-') {
        listener = Listen(argv[1], 0);
    } else {
        fprintf(stderr, "usage: %s SOCKET_PATH | --x11 FIRST_DISPLAY\n", argv[0]);
        return 2;
    }
    if (listener < 0) {
        perror("silent_server");
        return 1;
    }
    printf("listening\n");
    fflush(stdout);
    /* Taken, then left alone: the client's requests wait in the socket. */
    for (;;) {
        int client = accept(listener, NULL, NULL);
        if (client < 0) {
            if (errno == EINTR) continue;
            perror("silent_server");
            return 1;
        }
        printf("accepted\n");
        fflush(stdout);
    }
}
