#include "driver/cli/file_jobs.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "failure/stop.hpp"
#include "host/break_flag.hpp"
#include "host/host_context.hpp"
#include "host/thread_wake.hpp"

namespace {
constexpr int status_break = 255;

class text_sink final : public output_sink {
  public:
    explicit text_sink(std::string& text) : text_(text) {}
    std::uint16_t write_all(const char* bytes, std::size_t count) override {
        text_.append(bytes, count);
        return 0;
    }

  private:
    std::string& text_;
};

// One file read into its part, with host files, output and messages of its own.
file_part read_part(const listed_file& listed, bool first, cli_host& io, const cli_options& options,
                    const command_output& whole, std::string room) {
    file_part part;
    part.output = std::make_unique<held_output>(io.output, std::move(room));
    text_sink errors(part.errors);
    host_path_files files(io.files.standard_input());
    files.set_mapping(false);
    no_keys keys;
    cli_host own_io{files, *part.output, keys, errors, false};
    auto host = std::make_unique<host_context>(files, *part.output, keys);
    std::unique_ptr<command_output> output = whole.part(host->out, first);
    file_run run{*host, own_io, options};
    try {
        part.status = output->file(run, listed);
    } catch (const program_stop&) {
        part.status = status_break;
    }
    host->out.flush();
    part.held_failure = host->out.first_failure();
    part.tally = output->tally();
    return part;
}

// What the jobs and the taker share, under one lock.
struct job_board {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::optional<file_part>> parts;
    std::size_t next_to_begin = 0;
    std::size_t next_to_take = 0;
    bool stopping = false;
    bool out_of_memory = false; // a job could not have the memory it needed
    unsigned running = 0;       // jobs that have not returned yet
    // The memory of parts already put out, for the next ones: a part's bytes then land in pages
    // that are in place already.
    std::vector<std::string> rooms;
};

// Ends the jobs' waits for an earlier file, and for the system, until every job has returned: a
// job may be in an open that waits (a FIFO with no writer), which is woken however often the wake
// comes before it waits. What a job reads from then on is never written.
void stop_jobs(job_board& board, std::vector<std::thread>& threads) {
    std::unique_lock<std::mutex> held(board.lock);
    board.stopping = true;
    board.changed.notify_all();
    while (board.running > 0) {
        if (board.changed.wait_for(held, std::chrono::milliseconds(20),
                                   [&] { return board.running == 0; }))
            break;
        for (std::thread& thread : threads)
            interrupt_wait(thread);
    }
}

// Begins files while there are any and the window allows, each read into its part.
void take_files(job_board& board, const std::vector<listed_file>& files, unsigned jobs,
                cli_host& io, const cli_options& options, const command_output& whole) {
    for (;;) {
        std::size_t place;
        std::string room;
        {
            std::unique_lock<std::mutex> held(board.lock);
            board.changed.wait(held, [&] {
                return board.stopping || board.next_to_begin >= files.size() ||
                       board.next_to_begin < board.next_to_take + jobs;
            });
            if (board.stopping || board.next_to_begin >= files.size()) return;
            place = board.next_to_begin++;
            if (!board.rooms.empty()) {
                room = std::move(board.rooms.back());
                board.rooms.pop_back();
            }
        }
        file_part part = read_part(files[place], place == 0, io, options, whole, std::move(room));
        std::lock_guard<std::mutex> held(board.lock);
        board.parts[place] = std::move(part);
        board.changed.notify_all();
    }
}

void run_job(job_board& board, const std::vector<listed_file>& files, unsigned jobs, cli_host& io,
             const cli_options& options, const command_output& whole) {
    struct leaving {
        job_board& board;
        ~leaving() {
            std::lock_guard<std::mutex> held(board.lock);
            --board.running;
            board.changed.notify_all();
        }
    } leave{board};
    try {
        take_files(board, files, jobs, io, options, whole);
    } catch (const std::bad_alloc&) {
        // The run ends as out of memory on the taker's thread, which throws it again there.
        std::lock_guard<std::mutex> held(board.lock);
        board.out_of_memory = true;
        board.stopping = true;
        board.changed.notify_all();
    }
}

// The jobs of a run, stopped and joined however the taker leaves: by its end, or by an exception
// of its own (out of memory), which must not find a thread still joinable.
struct job_crew {
    job_board& board;
    std::vector<std::thread> threads;
    ~job_crew() {
        stop_jobs(board, threads);
        for (std::thread& thread : threads)
            thread.join();
    }
};

// Starts up to `jobs` jobs; a thread the system cannot make means one job fewer.
void start_jobs(job_crew& crew, const std::vector<listed_file>& files, unsigned jobs, cli_host& io,
                const cli_options& options, const command_output& whole) {
    crew.threads.reserve(jobs);
    for (unsigned j = 0; j < jobs; ++j) {
        {
            std::lock_guard<std::mutex> held(crew.board.lock);
            ++crew.board.running;
        }
        // A job that never started never returns: it is not waited for. Memory that runs out
        // as the thread is made ends the run (with the jobs made so far stopped).
        auto not_started = [&] {
            std::lock_guard<std::mutex> held(crew.board.lock);
            --crew.board.running;
        };
        try {
            crew.threads.emplace_back(run_job, std::ref(crew.board), std::cref(files), jobs,
                                      std::ref(io), std::cref(options), std::cref(whole));
        } catch (const std::system_error&) {
            not_started();
            return;
        } catch (...) {
            not_started();
            throw;
        }
    }
}
} // namespace

jobs_end read_files_at_once(const std::vector<listed_file>& files, unsigned jobs, cli_host& io,
                            const cli_options& options, const command_output& whole,
                            const part_taker& take) {
    job_board board;
    board.parts.resize(files.size());
    job_crew crew{board, {}};
    start_jobs(crew, files, jobs, io, options, whole);
    if (crew.threads.empty()) return jobs_end::none_started;
    for (std::size_t place = 0; place < files.size(); ++place) {
        std::optional<file_part> part;
        {
            std::unique_lock<std::mutex> held(board.lock);
            // The wait looks at the break flag now and then: a break ends every job's read.
            while (!board.parts[place] && !board.out_of_memory && !break_requested.load())
                board.changed.wait_for(held, std::chrono::milliseconds(20));
            if (!board.parts[place]) {
                if (board.out_of_memory) throw std::bad_alloc();
                return jobs_end::broken;
            }
            part = std::move(board.parts[place]);
            board.parts[place].reset();
        }
        bool go_on = take(place, *part);
        std::string room = part->output->take_room();
        part.reset();
        std::lock_guard<std::mutex> held(board.lock);
        board.rooms.push_back(std::move(room));
        board.next_to_take = place + 1;
        board.changed.notify_all();
        if (!go_on) break;
    }
    return jobs_end::done;
}
