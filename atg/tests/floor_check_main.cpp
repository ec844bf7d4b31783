// The program of the generator's floor check (atg/CMakeLists.txt): it links
// one floor of the generator whole, with the floors below it and the
// simulation core, so that the link fails on any symbol the floor takes
// from a higher one. It is never run.
int main() { return 0; }
