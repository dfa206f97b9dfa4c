// `qbx registry`: the router's registry entries shown and set.
#pragma once

// argv[1] is "registry"; the exit status of the program.
int cif_registry_main(int argc, char** argv);
