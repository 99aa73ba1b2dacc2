#pragma once
#include <atomic>
#include <memory>

// Set by the interrupt handler (a signal handler on POSIX, the console's handler thread on
// Windows); the one mutable global of the program. Polled wherever the program may run for long
// or waits, and turned there into the normal stop with code 255. Lock-free, so setting it is safe
// in a signal handler and reading it from another thread is no data race.
//
// 0 while no break is asked for; `break_asked` for a break from the keyboard (an interrupt);
// `break_by_signal + N` for one that signal N asked for while ending_signals took it, which the
// process ends by once the run has cleaned up.
extern std::atomic<int> break_requested;
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int break_asked = 1;
constexpr int break_by_signal = 0x100;

// While a run writes an output file, the signals that would end the process with the file half
// made are taken as breaks instead, so that the run removes its temporary and leaves the old file:
// on POSIX SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (each unless the process was started with it
// ignored), and SIGXFSZ is ignored, so that a write past the file size limit fails as a write
// (EFBIG); on Windows closing the console, logging off and shutting down. The actions there were
// are put back when the object goes.
class ending_signals {
  public:
    ending_signals();
    ~ending_signals();
    ending_signals(const ending_signals&) = delete;
    ending_signals& operator=(const ending_signals&) = delete;
    // Where the break came from one of these signals, ends the process by it with its default
    // action (a shell sees 128+N), once the run has cleaned up; otherwise returns.
    void end_by_signal();
    // For a run whose output is in place: the signals stay taken until the process ends, so one
    // that comes from now on is let go and the run ends with its own status, never as cut.
    void keep_to_the_end();

  private:
    struct saved;
    std::unique_ptr<saved> saved_;
};

// Holds the breaks back on this thread while it lives: a signal that asks for one is delivered
// when it goes. A step that must be whole, and that a break must not follow once it is done (the
// rename of a finished output over its target), looks at the flag once under it and is then done
// or not at all.
class break_hold {
  public:
    break_hold();
    ~break_hold();
    break_hold(const break_hold&) = delete;
    break_hold& operator=(const break_hold&) = delete;
    // Whether a break was asked for before the hold or during it.
    bool broken() const { return break_requested.load() != 0; }

  private:
    // The thread's signal mask before the hold, as the host keeps it.
    alignas(8) unsigned char mask_[128]{};
};
