/*
 * Holds a constant of 60 that including sources share as one object.
 */
#pragma once
inline constexpr int page_lines = 60;
