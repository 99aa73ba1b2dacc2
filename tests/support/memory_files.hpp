#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/file_backend.hpp"

// A file system held in memory, with the semantics of the host's: positions, sizes, short reads,
// a directory refused, standard input as the empty name. It logs every read and reposition, so a
// test can see how the walk moved through a file. Names match without regard to ASCII case.
class memory_file_system final : public file_system {
  public:
    struct access {
        enum kind_t { read, seek } kind;
        std::int64_t position;
        std::size_t count;
    };

    void add_file(std::string dos_name, std::vector<unsigned char> bytes,
                  file_stamp stamp = {1992, 3, 7, 9, 5, 0});
    void add_directory(std::string dos_name);
    void set_standard_input(std::vector<unsigned char> bytes, bool seekable = false);
    void set_current_dir(std::string dir) { current_dir_ = std::move(dir); }

    std::unique_ptr<file_backend> open(std::string_view dos_name, std::uint16_t& error) override;
    std::string full_path(std::string_view dos_name) override;

    std::vector<access> log;

  private:
    struct entry {
        std::vector<unsigned char> bytes;
        file_stamp stamp;
        bool directory = false;
        bool seekable = true;
    };
    static std::string key_of(std::string_view dos_name);

    std::map<std::string, entry> entries_;
    entry standard_input_{{}, {}, false, false};
    bool has_standard_input_ = false;
    std::string current_dir_ = "/work";
};
