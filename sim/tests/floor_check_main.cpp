// The program of the floor check (sim/CMakeLists.txt, KYP_FLOOR_CHECK): it
// links one floor of the simulation core whole, with the floors below it,
// so that the link fails on any symbol the floor takes from a higher one.
// It is never run.
int main() { return 0; }
