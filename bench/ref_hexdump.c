/* The C floor for the DETAIL listing's code dump: a plain C hex dump in
 * the tool's dump layout, through a 256-entry table of 4-byte "  XX" cells,
 * with 64 KiB reads and a 64 KiB output buffer. It walks an object library
 * once and writes every code area 16 bytes a line behind its address
 * column: the placeholders for the date and time words, the gap after the
 * eighth byte, CR LF line ends, and addresses of two hex digits up to FF,
 * four up to FFFF and as many as they need above. Every dump line is the
 * tool's byte for byte; in place of the DETAIL heading and descriptor line
 * each entry gets a short line with its number and name, and there are no
 * page breaks (one line in 60 on the tool's side).
 *
 * usage: ref_hexdump LIBRARY > dump
 */
#include "ref_io.h"

static struct reader in;
static struct writer out;
static char hex_cells[256][4];

static const char hex_digits[] = "0123456789ABCDEF";

/* Dump address: two hex digits up to FF, four up to FFFF, then as many as
 * it needs, right-aligned in 8. */
static void put_address(int64_t a) {
    char* p = writer_room(&out, 8);
    memset(p, ' ', 8);
    if (a <= 0xFF) {
        p[6] = hex_digits[a >> 4 & 15];
        p[7] = hex_digits[a & 15];
    } else if (a <= 0xFFFF) {
        p[4] = hex_digits[a >> 12 & 15];
        p[5] = hex_digits[a >> 8 & 15];
        p[6] = hex_digits[a >> 4 & 15];
        p[7] = hex_digits[a & 15];
    } else {
        for (int i = 7; a != 0; --i, a >>= 4)
            p[i] = hex_digits[a & 15];
    }
    out.len += 8;
}

/* Writes byte j of a code area (j >= 4) in its place on the dump line:
 * its cell, the gap after the eighth byte, or the line end and the opening
 * of the next line. */
static void put_byte(int64_t j, unsigned char b) {
    char* p = writer_room(&out, 16);
    memcpy(p, hex_cells[b], 4);
    out.len += 4;
    switch (j & 15) {
    case 7:
        memcpy(p + 4, "  ", 2);
        out.len += 2;
        break;
    case 15:
        memcpy(p + 4, "\r\n", 2);
        out.len += 2;
        put_address(j + 1);
        writer_put(&out, "  ", 2);
        break;
    default:
        break;
    }
}

/* Writes a whole line of 16 bytes starting at j (a multiple of 16): the
 * common case, done without per-byte tests. */
static void put_line(int64_t j, const unsigned char* src) {
    char* p = writer_room(&out, 76 + 10);
    for (int k = 0; k < 8; ++k)
        memcpy(p + 4 * k, hex_cells[src[k]], 4);
    memcpy(p + 32, "  ", 2);
    for (int k = 0; k < 8; ++k)
        memcpy(p + 34 + 4 * k, hex_cells[src[8 + k]], 4);
    memcpy(p + 66, "\r\n", 2);
    out.len += 68;
    put_address(j + 16);
    writer_put(&out, "  ", 2);
}

static void dump_code(int64_t code_length) {
    static const char head[] = "    addr    code                              code\r\n";
    static const char first[] = "      00    date    time  ";
    writer_put(&out, head, sizeof head - 1);
    writer_put(&out, first, sizeof first - 1);
    int64_t j = 4;
    while (j < code_length) {
        if (in.pos == in.len && reader_refill(&in) == 0) io_fail("read past end of file");
        /* Format the bytes that are in the window now. */
        size_t avail = in.len - in.pos;
        if ((int64_t)avail > code_length - j) avail = (size_t)(code_length - j);
        const unsigned char* src = in.buf + in.pos;
        const unsigned char* end = src + avail;
        in.pos += avail;
        while (src < end && (j & 15) != 0)
            put_byte(j++, *src++);
        while (end - src >= 16) {
            put_line(j, src);
            j += 16;
            src += 16;
        }
        while (src < end)
            put_byte(j++, *src++);
    }
    writer_put(&out, "\r\n", 2);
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
        if (!read_entry_head(&in, entry_start, &e)) break;
        if (e.code_length < 4) io_fail("damaged entry: code area shorter than 4 bytes");
        /* The code area starts des_length bytes into the entry, SUM
         * entries included. */
        reader_seek(&in, entry_start + e.des_length);

        writer_uint(&out, ++module_nr, 3);
        writer_put(&out, "  ", 2);
        writer_name(&out, e.name);
        writer_put(&out, "\r\n", 2);

        reader_word(&in); /* object date */
        reader_word(&in); /* object time */
        dump_code(e.code_length);
        skip_externals(&in);
    }
    writer_flush(&out);
    return 0;
}
