/* A compositor that never answers: it listens on the Unix socket PATH, so
 * clients connect and send, and then reads and says nothing until it is
 * ended. */
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s SOCKET_PATH\n", argv[0]);
        return 2;
    }
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (strlen(argv[1]) >= sizeof address.sun_path) {
        fprintf(stderr, "silent_compositor: the path is too long for a socket\n");
        return 2;
    }
    strcpy(address.sun_path, argv[1]);
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(listener, 16) != 0) {
        perror("silent_compositor");
        return 1;
    }
    /* Taken, then left alone: the client's requests wait in the socket. */
    for (;;) {
        int client = accept(listener, NULL, NULL);
        if (client < 0) pause();
    }
}
