/*
 * Defines a function returning 10, inline so several sources can include it.
 */
#pragma once
inline int digits() {
    return 10;
}
