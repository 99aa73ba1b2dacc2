/* The C floor for the LOOKUP listing: a plain C walk of the library with
 * 64 KiB reads and a 64 KiB output buffer, one formatted line per module
 * (its number, name and size: descriptor plus code area). It walks the
 * file once, front to back, skipping what a LOOKUP listing skips, and does
 * the least work such a listing can do, so its run time is the yardstick
 * for rizizazi's.
 *
 * usage: ref_walk LIBRARY > listing
 */
#include "ref_io.h"

static struct reader in;
static struct writer out;

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ref_walk LIBRARY\n");
        return 2;
    }
    reader_open(&in, argv[1]);
    uint64_t module_nr = 0;
    for (;;) {
        struct entry_head e;
        if (!read_entry_head(&in, reader_tell(&in), &e)) break;
        if (e.code_length < 4) io_fail("damaged entry: code area shorter than 4 bytes");
        reader_word(&in); /* object date */
        reader_word(&in); /* object time */
        reader_skip(&in, e.code_length - 4);
        skip_externals(&in);

        writer_uint(&out, ++module_nr, 3);
        writer_put(&out, "  ", 2);
        writer_name(&out, e.name);
        writer_uint(&out, (uint64_t)(e.des_length + e.code_length), 8);
        writer_put(&out, "\n", 1);
    }
    writer_flush(&out);
    return 0;
}
