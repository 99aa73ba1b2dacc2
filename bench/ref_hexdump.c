/* Reference for the DETAIL listing's code dump: walks an object library
 * once and writes every code area as hex, 16 bytes a line behind an
 * address column, in the dump layout of the DETAIL listing (placeholders
 * for the date and time words, a gap after the eighth byte). Bytes are
 * formatted through a 256-entry table of "  XX" strings into a 64 KiB
 * output buffer.
 *
 * usage: ref_hexdump LIBRARY > dump
 */
#include "ref_io.h"

static struct reader in;
static struct writer out;
static char hex_cells[256][4];

static const char hex_digits[] = "0123456789ABCDEF";

/* Dump address: two hex digits up to FF, four above, right-aligned in 8. */
static void put_address(int64_t a) {
    char* p = writer_room(&out, 8);
    memset(p, ' ', 8);
    if (a <= 0xFF) {
        p[6] = hex_digits[a >> 4 & 15];
        p[7] = hex_digits[a & 15];
    } else {
        p[4] = hex_digits[a >> 12 & 15];
        p[5] = hex_digits[a >> 8 & 15];
        p[6] = hex_digits[a >> 4 & 15];
        p[7] = hex_digits[a & 15];
    }
    out.len += 8;
}

static void dump_code(int64_t code_length) {
    static const char head[] = "    addr    code                              code\n";
    static const char first[] = "      00    date    time  ";
    writer_put(&out, head, sizeof head - 1);
    writer_put(&out, first, sizeof first - 1);
    int64_t j = 4;
    while (j < code_length) {
        if (in.pos == in.len && reader_refill(&in) == 0)
            io_fail("read past end of file");
        /* Format the bytes that are in the window now. */
        size_t avail = in.len - in.pos;
        if ((int64_t)avail > code_length - j)
            avail = (size_t)(code_length - j);
        const unsigned char* src = in.buf + in.pos;
        in.pos += avail;
        for (size_t k = 0; k < avail; ++k, ++j) {
            /* A byte, a gap and a line end with the next address at most. */
            char* p = writer_room(&out, 16);
            memcpy(p, hex_cells[src[k]], 4);
            out.len += 4;
            switch (j & 15) {
            case 7:
                p[4] = ' ';
                p[5] = ' ';
                out.len += 2;
                break;
            case 15:
                p[4] = '\n';
                out.len += 1;
                put_address(j + 1);
                writer_put(&out, "  ", 2);
                break;
            default:
                break;
            }
        }
    }
    writer_put(&out, "\n", 1);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ref_hexdump LIBRARY > dump\n");
        return 2;
    }
    for (int b = 0; b < 256; ++b) {
        hex_cells[b][0] = ' ';
        hex_cells[b][1] = ' ';
        hex_cells[b][2] = hex_digits[b >> 4];
        hex_cells[b][3] = hex_digits[b & 15];
    }
    reader_open(&in, argv[1]);
    uint64_t module_nr = 0;
    for (;;) {
        int64_t entry_start = reader_tell(&in);
        struct entry_head e;
        if (!read_entry_head(&in, entry_start, &e))
            break;
        if (e.code_length < 4)
            io_fail("damaged entry: code area shorter than 4 bytes");
        /* The code area starts des_length bytes into the entry, SUM
         * entries included. */
        reader_seek(&in, entry_start + e.des_length);

        writer_uint(&out, ++module_nr, 3);
        writer_put(&out, "  ", 2);
        writer_name(&out, e.name);
        writer_put(&out, "\n", 1);

        reader_word(&in); /* object date */
        reader_word(&in); /* object time */
        dump_code(e.code_length);
        skip_externals(&in);
    }
    writer_flush(&out);
    return 0;
}
