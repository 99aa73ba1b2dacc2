/* Buffered input and output shared by the two C reference walkers.
 *
 * The reader keeps a 64 KiB window of the file filled with read(2) and
 * hands out words, names and single bytes from it; skips that stay inside
 * the window just move the cursor, longer ones reposition with lseek(2).
 * The writer collects output in a 64 KiB buffer and flushes it with
 * write(2). Any failure, including a read past the end of the file, ends
 * the program with a message on stderr and exit code 100.
 */
#ifndef RIZIZAZI_BENCH_REF_IO_H
#define RIZIZAZI_BENCH_REF_IO_H

#define _POSIX_C_SOURCE 200809L
#define _FILE_OFFSET_BITS 64

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { io_buffer_size = 64 * 1024 };

static void io_fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    exit(100);
}

struct reader {
    int fd;
    int64_t file_size;
    int64_t window_start; /* file offset of buf[0] */
    size_t len;           /* valid bytes in buf */
    size_t pos;           /* cursor inside buf */
    unsigned char buf[io_buffer_size];
};

static void reader_open(struct reader* r, const char* path) {
    struct stat st;
    r->fd = open(path, O_RDONLY);
    if (r->fd < 0 || fstat(r->fd, &st) != 0) {
        perror(path);
        exit(2);
    }
    r->file_size = st.st_size;
    r->window_start = 0;
    r->len = 0;
    r->pos = 0;
}

static int64_t reader_tell(const struct reader* r) {
    return r->window_start + (int64_t)r->pos;
}

/* Keeps the unread tail of the window, moves it to the front and reads
 * behind it. Returns the number of new bytes, 0 at the end of the file. */
static size_t reader_refill(struct reader* r) {
    size_t keep = r->len - r->pos;
    ssize_t got;
    memmove(r->buf, r->buf + r->pos, keep);
    r->window_start += (int64_t)r->pos;
    r->pos = 0;
    r->len = keep;
    do {
        got = read(r->fd, r->buf + keep, sizeof r->buf - keep);
    } while (got < 0 && errno == EINTR);
    if (got < 0) io_fail("read failed");
    r->len += (size_t)got;
    return (size_t)got;
}

/* Makes sure that at least n bytes stand behind the cursor. */
static void reader_need(struct reader* r, size_t n) {
    while (r->len - r->pos < n)
        if (reader_refill(r) == 0) io_fail("read past end of file");
}

/* True when no byte is left behind the cursor. */
static int reader_at_end(struct reader* r) {
    return r->pos == r->len && reader_refill(r) == 0;
}

static unsigned reader_word(struct reader* r) {
    unsigned w;
    reader_need(r, 2);
    w = (unsigned)r->buf[r->pos] << 8 | r->buf[r->pos + 1];
    r->pos += 2;
    return w;
}

static void reader_bytes(struct reader* r, unsigned char* dst, size_t n) {
    reader_need(r, n);
    memcpy(dst, r->buf + r->pos, n);
    r->pos += n;
}

static void reader_seek(struct reader* r, int64_t target) {
    if (target >= r->window_start && target <= r->window_start + (int64_t)r->len) {
        r->pos = (size_t)(target - r->window_start);
        return;
    }
    if (lseek(r->fd, (off_t)target, SEEK_SET) < 0) io_fail("lseek failed");
    r->window_start = target;
    r->len = 0;
    r->pos = 0;
}

static void reader_skip(struct reader* r, int64_t n) {
    int64_t target = reader_tell(r) + n;
    if (target > r->file_size) io_fail("skip past end of file");
    reader_seek(r, target);
}

struct writer {
    size_t len;
    char buf[io_buffer_size];
};

static void writer_flush(struct writer* w) {
    size_t done = 0;
    while (done < w->len) {
        ssize_t put = write(1, w->buf + done, w->len - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) io_fail("write failed");
        done += (size_t)put;
    }
    w->len = 0;
}

/* Guarantees room for n more bytes; callers write into buf directly. */
static char* writer_room(struct writer* w, size_t n) {
    if (sizeof w->buf - w->len < n) writer_flush(w);
    return w->buf + w->len;
}

static void writer_put(struct writer* w, const char* s, size_t n) {
    memcpy(writer_room(w, n), s, n);
    w->len += n;
}

/* Writes v in decimal, right-aligned in width columns. */
static void writer_uint(struct writer* w, uint64_t v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char* out = writer_room(w, (size_t)(n > width ? n : width));
    int pad = width - n;
    for (int i = 0; i < pad; ++i)
        *out++ = ' ';
    for (int i = n - 1; i >= 0; --i)
        *out++ = digits[i];
    w->len += (size_t)(n + (pad > 0 ? pad : 0));
}

/* Writes a 12-byte name field up to its first '#'. */
static void writer_name(struct writer* w, const unsigned char* name) {
    size_t n = 0;
    while (n < 12 && name[n] != '#')
        ++n;
    writer_put(w, (const char*)name, n);
}

/* The fixed descriptor fields that the walkers look at. */
struct entry_head {
    unsigned des_length, pages, pagesize, last, work;
    unsigned char name[12];
    int64_t code_length;
};

/* Reads the descriptor of the entry at entry_start and leaves the cursor at
 * the first byte of its code area. Returns 0 at the end of the library. */
static int read_entry_head(struct reader* r, int64_t entry_start, struct entry_head* e) {
    if (reader_at_end(r)) return 0;
    e->des_length = reader_word(r);
    if (e->des_length == 0 || e->des_length >= 0x8000) return 0;
    e->pages = reader_word(r);
    e->pagesize = reader_word(r);
    e->last = reader_word(r);
    e->work = reader_word(r);
    e->code_length = (int32_t)(((int32_t)e->pages - 1) * (int32_t)e->pagesize + (int32_t)e->last);
    if (e->work == 0) {
        /* SUM entry: no name, the code area follows the first 10 bytes. */
        memset(e->name, '#', sizeof e->name);
        return 1;
    }
    reader_bytes(r, e->name, sizeof e->name);
    reader_seek(r, entry_start + e->des_length);
    return 1;
}

/* Passes over the externals section behind a code area. */
static void skip_externals(struct reader* r) {
    unsigned char name[12];
    unsigned ext_count = reader_word(r);
    for (unsigned i = 0; i < ext_count; ++i) {
        reader_bytes(r, name, sizeof name);
        reader_skip(r, 4 * (int64_t)reader_word(r));
        reader_skip(r, 4 * (int64_t)reader_word(r));
    }
    reader_skip(r, 8 * (int64_t)reader_word(r));
}

#endif
