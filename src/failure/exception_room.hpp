#pragma once

// Whether the C++ runtime can throw an exception when memory has run out. The runtime keeps a
// reserve for exception objects, taken from the heap as the process starts, and throws from it
// when the heap has no room left; where the address space was too short to take the reserve,
// an exception thrown for want of memory cannot be made, and the runtime ends the process with
// an abort instead. Nothing has been taken from the heap since that reserve was asked for that
// could have left more room than there is now, so room for a block of the reserve's size now
// means the reserve was had. Asked once, before anything that may throw; false means memory has
// run out at the start.
bool room_for_exceptions();
