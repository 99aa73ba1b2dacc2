#pragma once

// The long-option command line as a process: its host, its arguments as UTF-8, its run.
int cli_main(int argc, char** argv);
