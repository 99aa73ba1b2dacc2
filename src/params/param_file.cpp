#include "params/param_store.hpp"

#include "failure/key_service.hpp"
#include "failure/stop.hpp"

namespace {
constexpr std::uint16_t stack_overflow = 202;
constexpr std::uint16_t param_file_missing = 2;
constexpr int end_of_text = 26; // Ctrl-Z

// The next character of the parameter file, or -1 at its end: the physical end, a Ctrl-Z (behind
// which nothing is read), or a failed read, which is not reported. A file may never end (a device,
// a stream) and a read may wait (a terminal, an idle pipe), so every character read is a chance
// for a break to stop the program; a read that a break ended is that break.
int next_char(param_context& ctx) {
    param_store& store = ctx.store;
    if (!store.param_file.is_open() || store.param_file_ended) return -1;
    char c = 0;
    std::size_t got = store.param_file.read(ctx.host, &c, 1);
    poll_break();
    if (ctx.host.pending.take() != 0 || got == 0 || c == end_of_text) {
        store.param_file_ended = true;
        return -1;
    }
    return static_cast<unsigned char>(c);
}
} // namespace

std::string read_token(param_context& ctx) {
    std::string token;
    int c;
    do {
        c = next_char(ctx);
        if (c < 0) return token;
    } while (c <= 32);
    while (c > 32) {
        if (token.size() < max_text) token += static_cast<char>(c);
        c = next_char(ctx);
    }
    return token;
}

void read_param_file(param_context& ctx, std::string_view text) {
    param_store& store = ctx.store;
    std::string name(text.substr(text.find('-') + 1));
    if (store.depth == max_param_file_depth)
        raise_fault(stack_overflow, fault_place::param_file_nesting);
    if (store.param_file.is_open()) {
        store.param_file.close(ctx.host);
        ctx.host.pending.take();
    }
    store.param_file.open(ctx.host, name);
    // An open can wait (a FIFO with no writer yet); a break ends that wait and the program.
    poll_break();
    if (ctx.host.pending.take() != 0) {
        console_output& out = ctx.host.out;
        out.put("!!  Paramin file ");
        out.put_file_text(name);
        out.line("  not found.");
        stop_program(param_file_missing);
    }
    store.param_file_open = true;
    store.param_file_ended = false;
    ++store.depth;
    for (std::string token = read_token(ctx); !token.empty(); token = read_token(ctx))
        classify_param(ctx, token);
    --store.depth;
    if (store.param_file.is_open()) {
        store.param_file.close(ctx.host);
        ctx.host.pending.take();
    }
    store.param_file_open = false;
}
