/* Writes large object libraries for the benchmarks.
 *
 *   make_big_library lookup OUT.p22 OUT.a [N [SEED]]
 *       N module entries (default 100000, about 120 MB): PROGRAM, PROCEDURE
 *       and FUNCTION descriptors with 0 to 6 parameters, names of 1 to 12
 *       characters, code areas of 64 to 4095 bytes spread evenly over the
 *       powers of two, 0 to 8 externals and 0 to 3 trailing records each.
 *       OUT.a is a Unix ar archive with one member per entry holding that
 *       entry's bytes, so archive tools can be timed on the same amount of
 *       data and the same number of members.
 *   make_big_library detail OUT.p22 TOTAL_CODE_MB
 *       Entries of about 60000 code bytes whose code areas add up to
 *       exactly TOTAL_CODE_MB MiB, no externals.
 *   make_big_library empty OUT.p22
 *       A zero-length library.
 *
 * The same arguments always give the same bytes (splitmix64 seeded from
 * SEED; the detail library uses a fixed seed). A line on stderr tells the
 * number of modules and bytes written.
 */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { page_size = 512, max_entry = 80 * 1024 };

static uint64_t rng_state;

static uint64_t next_random(void) {
    uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/* A number from 0 to n - 1. */
static unsigned below(unsigned n) {
    return (unsigned)(((next_random() >> 32) * n) >> 32);
}

/* A number from lo to hi inclusive. */
static unsigned between(unsigned lo, unsigned hi) {
    return lo + below(hi - lo + 1);
}

/* The entry being built; every entry fits. */
static unsigned char entry[max_entry];
static size_t entry_len;

static void put_word(unsigned w) {
    entry[entry_len++] = (unsigned char)(w >> 8);
    entry[entry_len++] = (unsigned char)w;
}

static void put_byte(unsigned b) {
    entry[entry_len++] = (unsigned char)b;
}

static void put_random_bytes(size_t n) {
    while (n >= 8) {
        uint64_t r = next_random();
        memcpy(entry + entry_len, &r, 8);
        entry_len += 8;
        n -= 8;
    }
    if (n > 0) {
        uint64_t r = next_random();
        memcpy(entry + entry_len, &r, n);
        entry_len += n;
    }
}

/* A name of 1 to 12 characters, padded with '#'. */
static void put_name(void) {
    static const char first[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char rest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    unsigned len = between(1, 12);
    put_byte((unsigned char)first[below(sizeof first - 1)]);
    for (unsigned i = 1; i < 12; ++i)
        put_byte(i < len ? (unsigned char)rest[below(sizeof rest - 1)] : '#');
}

static unsigned random_date(void) {
    return between(80, 99) << 9 | between(1, 12) << 5 | between(1, 28);
}

/* A time word with the time mark 10 that a valid object time carries. */
static unsigned random_time(void) {
    return 10u << 11 | between(0, 23) << 6 | between(0, 59);
}

/* A parameter code of kind 0..7 and class 1..11. */
static unsigned random_param_code(void) {
    unsigned kind = below(8), cls = between(1, 11);
    return kind < 4 ? cls * 4 + kind : 100 + cls * 4 + (kind - 4);
}

/* Builds one complete entry in `entry`: descriptor, code area of
 * code_length bytes and the externals section. */
static void build_entry(unsigned code_length, unsigned max_externals) {
    unsigned nparams = below(7);
    unsigned pages = (code_length - 1) / page_size + 1;
    unsigned last = code_length - (pages - 1) * page_size;
    entry_len = 0;

    put_word(44 + 4 * nparams); /* des_length */
    put_word(pages);
    put_word(page_size);
    put_word(last);
    put_word(between(1, 3)); /* work: PROGRAM, PROCEDURE or FUNCTION */
    put_name();
    put_word(below(65536));       /* entry_aux */
    put_word(below(code_length)); /* entry */
    put_word(below(65536));       /* except_aux */
    put_word(below(code_length)); /* except */
    put_word(below(65536));       /* appetit */
    put_word(below(4096));        /* offset */
    put_word(random_date());      /* source date */
    put_word(random_time());      /* source time */
    put_byte(between(1, 9));      /* version */
    put_byte(below(100));
    put_byte(between(1, 5) << 5 | below(32)); /* compiler id, release */
    put_byte(below(256));
    put_word(nparams);
    for (unsigned i = 0; i < nparams; ++i) {
        put_word(random_param_code());
        put_word(between(1, 256));
    }

    put_word(random_date()); /* object date */
    put_word(random_time()); /* object time */
    put_random_bytes(code_length - 4);

    unsigned ext_count = below(max_externals + 1);
    put_word(ext_count);
    for (unsigned i = 0; i < ext_count; ++i) {
        unsigned ext_nparams = below(4), ext_uses = between(1, 5);
        put_name();
        put_word(ext_nparams);
        put_random_bytes(4 * (size_t)ext_nparams);
        put_word(ext_uses);
        put_random_bytes(4 * (size_t)ext_uses);
    }
    unsigned tail_count = max_externals > 0 ? below(4) : 0;
    put_word(tail_count);
    put_random_bytes(8 * (size_t)tail_count);
}

static FILE* create(const char* path) {
    FILE* f = fopen(path, "wb");
    if (f == NULL) {
        fprintf(stderr, "make_big_library: %s: %s\n", path, strerror(errno));
        exit(1);
    }
    setvbuf(f, NULL, _IOFBF, 1 << 20);
    return f;
}

static void write_or_die(FILE* f, const void* data, size_t n, const char* path) {
    if (n > 0 && fwrite(data, 1, n, f) != n) {
        fprintf(stderr, "make_big_library: %s: write failed: %s\n", path, strerror(errno));
        exit(1);
    }
}

static void close_or_die(FILE* f, const char* path) {
    if (fclose(f) != 0) {
        fprintf(stderr, "make_big_library: %s: %s\n", path, strerror(errno));
        exit(1);
    }
}

/* Appends one member to an ar archive: the 60-byte header with a GNU-style
 * name ("m<number>.o/"), the data, and a newline pad to an even offset. */
static void put_ar_member(FILE* f, unsigned long nr, const unsigned char* data, size_t n,
                          const char* path) {
    char name[32], header[61];
    snprintf(name, sizeof name, "m%lu.o/", nr);
    int len = snprintf(header, sizeof header, "%-16.16s%-12s%-6s%-6s%-8s%-10zu`\n", name, "0", "0",
                       "0", "644", n);
    if (len != 60) {
        fprintf(stderr, "make_big_library: member %lu does not fit an ar header\n", nr);
        exit(1);
    }
    write_or_die(f, header, 60, path);
    write_or_die(f, data, n, path);
    if (n % 2 != 0) write_or_die(f, "\n", 1, path);
}

static unsigned long parse_number(const char* text, const char* what) {
    char* end;
    errno = 0;
    unsigned long v = strtoul(text, &end, 10);
    if (errno != 0 || *text == '\0' || *end != '\0') {
        fprintf(stderr, "make_big_library: bad %s: %s\n", what, text);
        exit(2);
    }
    return v;
}

static int make_lookup(const char* lib_path, const char* ar_path, unsigned long n,
                       unsigned long seed) {
    FILE* lib = create(lib_path);
    FILE* ar = create(ar_path);
    uint64_t total = 0;
    rng_state = seed;
    write_or_die(ar, "!<arch>\n", 8, ar_path);
    for (unsigned long i = 0; i < n; ++i) {
        /* Code lengths spread evenly over 64..127, 128..255, ..., 2048..4095. */
        unsigned base = 64u << below(6);
        build_entry(base + below(base), 8);
        write_or_die(lib, entry, entry_len, lib_path);
        put_ar_member(ar, i + 1, entry, entry_len, ar_path);
        total += entry_len;
    }
    close_or_die(lib, lib_path);
    close_or_die(ar, ar_path);
    fprintf(stderr, "make_big_library: %lu modules, %llu bytes\n", n, (unsigned long long)total);
    return 0;
}

static int make_detail(const char* lib_path, unsigned long total_mb) {
    FILE* lib = create(lib_path);
    uint64_t remaining = (uint64_t)total_mb << 20, total = 0;
    unsigned long modules = 0;
    rng_state = 7410;
    while (remaining > 0) {
        uint64_t len = between(59000, 61000);
        /* The last entry takes the rest instead of leaving a sliver. */
        if (remaining < len + 64) len = remaining;
        build_entry((unsigned)len, 0);
        write_or_die(lib, entry, entry_len, lib_path);
        remaining -= len;
        total += entry_len;
        ++modules;
    }
    close_or_die(lib, lib_path);
    fprintf(stderr, "make_big_library: %lu modules, %llu bytes\n", modules,
            (unsigned long long)total);
    return 0;
}

static int usage(void) {
    fprintf(stderr, "usage: make_big_library lookup OUT.p22 OUT.a [N [SEED]]\n"
                    "       make_big_library detail OUT.p22 TOTAL_CODE_MB\n"
                    "       make_big_library empty OUT.p22\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 6 && strcmp(argv[1], "lookup") == 0) {
        unsigned long n = argc > 4 ? parse_number(argv[4], "module count") : 100000;
        unsigned long seed = argc > 5 ? parse_number(argv[5], "seed") : 1;
        return make_lookup(argv[2], argv[3], n, seed);
    }
    if (argc == 4 && strcmp(argv[1], "detail") == 0) {
        unsigned long mb = parse_number(argv[3], "size");
        if (mb == 0 || mb > 1900) {
            fprintf(stderr, "make_big_library: TOTAL_CODE_MB must be 1 to 1900\n");
            return 2;
        }
        return make_detail(argv[2], mb);
    }
    if (argc == 3 && strcmp(argv[1], "empty") == 0) {
        close_or_die(create(argv[2]), argv[2]);
        return 0;
    }
    return usage();
}
