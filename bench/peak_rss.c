/* Runs a command and writes its peak resident set size in KiB to OUT, like
 * `/usr/bin/time -f %M -o OUT`, for machines without GNU time. Exits with
 * the command's exit code (127 when it cannot be started, 128 + the signal
 * number when a signal ended it).
 *
 * The command is started with fork() from this small process: Linux carries
 * the resident high-water mark of the process image that calls exec over
 * into the new program's, so a parent with a large image (an interpreter)
 * would report its own size instead of the command's.
 *
 * usage: peak_rss OUT COMMAND [ARG...]
 */
#define _POSIX_C_SOURCE 200809L
#define _DEFAULT_SOURCE

#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: peak_rss OUT COMMAND [ARG...]\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (out == NULL) {
        perror(argv[1]);
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 127;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) {
        perror("wait4");
        return 127;
    }
    fprintf(out, "%ld\n", usage.ru_maxrss);
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 2;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
