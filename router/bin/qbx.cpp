// The qbx program: the command program, the command server, the router
// engine and the network daemon are this program entered with different
// arguments ("qbx qbxd" is the network daemon).
extern "C" int qbx_main(int argc, char** argv);

int main(int argc, char** argv) { return qbx_main(argc, argv); }
