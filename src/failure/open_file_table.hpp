#pragma once
#include <array>

class raw_file;

// The files opened through the reader, so that a stop can close and name every one still open.
// Slots are numbered 1 to 8.
struct open_file_table {
    std::array<raw_file*, 8> slots{};

    // The first slot holding `file` (nullptr: the first empty slot); 8 when none does.
    int find_slot(const raw_file* file) const {
        for (int slot = 1; slot <= 8; ++slot)
            if (slots[slot - 1] == file) return slot;
        return 8;
    }
    raw_file*& operator[](int slot) { return slots[slot - 1]; }
};
