/* Runs a command and writes two figures to OUT, in KiB: its peak resident set
 * size (what `/usr/bin/time -f %M` reports, the pages of mapped files
 * included), and the peak of its anonymous part, the memory that is the
 * program's own (RssAnon): heap, stack, written data. Exits with the
 * command's exit code (127 when it cannot be started, 128 + the signal number
 * when a signal ended it).
 *
 * The anonymous peak is exact, not sampled by time: the command runs traced
 * (ptrace), stopping at every system call, and its anonymous size is read
 * from /proc/PID/smaps_rollup at each stop and at its exit. Anonymous memory
 * grows only by page faults between system calls and shrinks only in system
 * calls (munmap, brk, madvise, mremap, exit), so its largest value is the one
 * read at the stop before some shrink. Where the command cannot be traced the
 * second figure is "-".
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

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* The "Anonymous:" line of /proc/PID/smaps_rollup in KiB, or -1. */
static long anonymous_kib(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", (long)pid);
    FILE* in = fopen(path, "r");
    if (in == NULL) return -1;
    long kib = -1;
    while (fgets(line, sizeof line, in) != NULL) {
        if (strncmp(line, "Anonymous:", 10) == 0) {
            kib = strtol(line + 10, NULL, 10);
            break;
        }
    }
    fclose(in);
    return kib;
}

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
        /* Traced from the exec on; untraced when tracing is refused. */
        ptrace(PTRACE_TRACEME, 0, NULL, NULL);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status;
    struct rusage usage;
    long anon_peak = -1;
    int traced = 0;
    for (;;) {
        if (wait4(pid, &status, 0, &usage) < 0) {
            perror("wait4");
            return 127;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int signal = WSTOPSIG(status);
        int deliver = 0;
        if (!traced && signal == SIGTRAP) {
            /* The stop after the exec: from here on, a stop at every system call and at the
             * exit, and the command killed with this process. */
            traced = ptrace(PTRACE_SETOPTIONS, pid, NULL,
                            (void*)(long)(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXIT |
                                          PTRACE_O_EXITKILL)) == 0;
        } else if (signal == (SIGTRAP | 0x80) ||
                   status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8)) {
            long kib = anonymous_kib(pid);
            if (kib > anon_peak) anon_peak = kib;
        } else {
            deliver = signal;
        }
        if (ptrace(traced ? PTRACE_SYSCALL : PTRACE_CONT, pid, NULL, (void*)(long)deliver) < 0) {
            perror("ptrace");
            kill(pid, SIGKILL);
        }
    }
    if (traced && anon_peak >= 0)
        fprintf(out, "%ld %ld\n", usage.ru_maxrss, anon_peak);
    else
        fprintf(out, "%ld -\n", usage.ru_maxrss);
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 2;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
